/*
 * Writes and reads the tagged text skeleton of a voice file. Writers go through WriteString, and
 * WriteAlignedString pads the front of a block so its byte count is a multiple of 4;
 * WriteTextSection formats a number and emits one padded tag/value/tag block. Readers work on
 * tokens and lines from file_utils. ExpectOpenTag and ExpectCloseTag log and fail on a mismatch,
 * and ReadTextSection collects lines until the close tag before the numeric forms parse them.
 * Nothing here keeps state between calls: the only state is the resource's position.
 */
#include "speech/tavo/engine/hmm/core/io_section_tags.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {

std::string MakeOpenTag(const std::string& name) { return "<" + name + ">"; }

std::string MakeCloseTag(const std::string& name) {
  return MakeOpenTag("/" + name);
}

bool WriteString(FileResource* file, const std::string& text) {
  // An empty text succeeds without calling write.
  if (text.empty()) return true;
  const int64_t n = static_cast<int64_t>(text.size());
  // Writes n items of 1 byte, so a short write shows up as a count below n.
  return file->write(text.data(), 1, n) == n;
}

bool WriteAlignedString(FileResource* file, const std::string& text) {
  // Padding is 3 to 6 spaces, chosen so the padding, text and LF together fill a multiple of 4.
  // For example, "<DSP>" is 5 bytes, so the padding is 3 + 3 = 6 and the line is 12 bytes.
  const size_t padding = 3 + (4 - text.size() % 4) % 4;
  return WriteString(file, std::string(padding, ' ') + text + "\n");
}

bool WriteTextSection(FileResource* file, const std::string& name,
                      const std::string& value) {
  // Only the first line of the block is padded; the alignment covers the whole block.
  // "<COMPRESSION>", "0" and "</COMPRESSION>" joined by LFs come to 30 bytes, so the block gets 5
  // spaces and takes 36 bytes.
  return WriteAlignedString(
      file, MakeOpenTag(name) + "\n" + value + "\n" + MakeCloseTag(name));
}

bool WriteTextSection(FileResource* file, const std::string& name,
                      unsigned int value) {
  char buffer[1000];
  snprintf(buffer, sizeof(buffer), "%u", value);
  return WriteTextSection(file, name, std::string(buffer));
}

bool WriteTextSection(FileResource* file, const std::string& name,
                      float value) {
  char buffer[1000];
  // Fixed point with three decimals, so 0.4567 is written as "0.457".
  snprintf(buffer, sizeof(buffer), "%.*f", 3, value);
  return WriteTextSection(file, name, std::string(buffer));
}

bool ExpectOpenTag(FileResource* file, const std::string& name) {
  // The token is consumed even when it does not match.
  if (file_utils::GetToken(file) == MakeOpenTag(name)) return true;
  TAVO_ERROR("Opening tag \"%s\" not found", name.c_str());
  return false;
}

bool ExpectCloseTag(FileResource* file, const std::string& name) {
  if (file_utils::GetToken(file) == MakeCloseTag(name)) return true;
  TAVO_ERROR("Closing tag \"%s\" not found", name.c_str());
  return false;
}

bool ReadTextSection(FileResource* file, const std::string& name,
                     std::string* value) {
  if (!ExpectOpenTag(file, name)) return false;
  const std::string close_tag = MakeCloseTag(name);
  // The first getline returns what is left of the open tag's line. Because no LF is added while
  // the value is empty, that remainder and any blank lines before the first text vanish, while
  // blank lines later in the value are kept.
  value->clear();
  for (;;) {
    const std::string line = file_utils::getline(file);
    // The close tag is checked before end of data, so a close tag on the last line without an LF
    // still ends the section successfully.
    if (line == close_tag) return true;
    if (file->eof()) {
      TAVO_ERROR("Closing tag \"%s\" not found", name.c_str());
      return false;
    }
    if (!value->empty()) value->push_back('\n');
    value->append(line);
  }
}

unsigned int ParseUnsigned(const std::string& text) {
  // strtoul reads the leading digits only, so "17abc" gives 17 and "abc" gives 0. "-1" wraps to
  // the largest value.
  return static_cast<unsigned int>(strtoul(text.c_str(), nullptr, 10));
}

float ParseFloat(const std::string& text) {
  return static_cast<float>(strtod(text.c_str(), nullptr));
}

bool ReadTextSection(FileResource* file, const std::string& name,
                     unsigned int* value) {
  std::string text;
  if (!ReadTextSection(file, name, &text)) return false;
  *value = ParseUnsigned(text);
  return true;
}

bool ReadTextSection(FileResource* file, const std::string& name,
                     float* value) {
  std::string text;
  if (!ReadTextSection(file, name, &text)) return false;
  *value = ParseFloat(text);
  return true;
}

int64_t BytesLeft(FileResource* file) {
  // Clamped so a position past the end gives 0, not a negative count.
  const int64_t left = file->length() - file->Tell();
  return left > 0 ? left : 0;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
