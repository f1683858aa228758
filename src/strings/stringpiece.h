// A non-owning view of characters with a signed 32-bit length.

#ifndef STRINGS_STRINGPIECE_H_
#define STRINGS_STRINGPIECE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

class StringPiece {
 public:
  StringPiece() : ptr_(nullptr), length_(0) {}
  StringPiece(const char* str)  // NOLINT(runtime/explicit)
      : ptr_(str), length_(str == nullptr ? 0 : CheckedSize(strlen(str))) {}
  StringPiece(const std::string& str)  // NOLINT(runtime/explicit)
      : ptr_(str.data()), length_(CheckedSize(str.size())) {}
  StringPiece(const char* data, int32_t length) : ptr_(data), length_(length) {}

  const char* data() const { return ptr_; }
  int32_t size() const { return length_; }
  int32_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* begin() const { return ptr_; }
  const char* end() const { return ptr_ + length_; }
  char operator[](int32_t i) const { return ptr_[i]; }

  std::string ToString() const {
    return empty() ? std::string() : std::string(ptr_, length_);
  }
  // Makes `target` an exact copy of the piece.
  void CopyToString(std::string* target) const;

  // Writes "FATAL: size too big: <size> details: <details>" and exits with
  // status 1.
  [[noreturn]] static void LogFatalSizeTooBig(size_t size, const char* details);

 private:
  static int32_t CheckedSize(size_t size) {
    if (size > static_cast<size_t>(INT32_MAX)) {
      LogFatalSizeTooBig(size, "size_t to int conversion");
    }
    return static_cast<int32_t>(size);
  }

  const char* ptr_;
  int32_t length_;
};

bool operator==(StringPiece a, StringPiece b);
inline bool operator!=(StringPiece a, StringPiece b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, StringPiece piece);

#endif  // STRINGS_STRINGPIECE_H_
