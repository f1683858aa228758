// Helpers of the plug-in's tests: temporary directories, digests, and a host
// with a module loaded.

#ifndef SPEECH_TAVO_BRIVO_NORIX_PLUGIN_TEST_UTIL_H_
#define SPEECH_TAVO_BRIVO_NORIX_PLUGIN_TEST_UTIL_H_

#include <string>

namespace speech_tavo_brivo_norix {
namespace testing_util {

// A fresh directory under the temporary directory, removed with everything
// in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` (relative), making its directories.
  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  void Remove(const std::string& name) const;

 private:
  std::string path_;
};

// The MD5 digest of `bytes` as 32 lower-case hexadecimal digits.
std::string Md5Hex(const std::string& bytes);

// `size` bytes that differ from file to file (seeded by `seed`).
std::string Bytes(size_t size, int seed);

}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_PLUGIN_TEST_UTIL_H_
