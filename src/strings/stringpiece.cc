/*
 * Out-of-line StringPiece members: copying into a string, the fatal size report, byte equality and
 * stream output.
 */
#include "strings/stringpiece.h"

#include "logging/decoder_logger.h"

void StringPiece::CopyToString(std::string* target) const {
  target->resize(length_);
  // The length test keeps memcpy away from a null ptr_ when the piece is empty.
  if (length_ > 0) memcpy(&(*target)[0], ptr_, length_);
}

void StringPiece::LogFatalSizeTooBig(size_t size, const char* details) {
  LOG(FATAL) << "size too big: " << size << " details: " << details;
  abort();  // Not reached: the fatal line exits.
}

bool operator==(StringPiece a, StringPiece b) {
  return a.size() == b.size() &&
         (a.size() == 0 || memcmp(a.data(), b.data(), a.size()) == 0);
}

std::ostream& operator<<(std::ostream& out, StringPiece piece) {
  if (!piece.empty()) out.write(piece.data(), piece.size());
  return out;
}
