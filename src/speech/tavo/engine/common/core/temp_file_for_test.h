// Test helper: a uniquely named file in the test temporary directory, holding
// the given bytes, removed when the object goes away.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_TEMP_FILE_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_TEMP_FILE_FOR_TEST_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {

class TempFile {
 public:
  explicit TempFile(const std::string& contents) {
    std::string pattern = testing::TempDir() + "tavo_XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    EXPECT_GE(fd, 0) << pattern;
    path_ = pattern;
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, contents.data(), contents.size()),
                static_cast<ssize_t>(contents.size()));
      close(fd);
    }
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

  // What the file holds now.
  std::string Read() const {
    std::string contents;
    FILE* file = fopen(path_.c_str(), "rb");
    if (file == nullptr) return contents;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
      contents.append(buffer, n);
    }
    fclose(file);
    return contents;
  }

 private:
  std::string path_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_TEMP_FILE_FOR_TEST_H_
