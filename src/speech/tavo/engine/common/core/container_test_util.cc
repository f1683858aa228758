/*
 * Two test helpers. LogCapture routes the singleton Logger's callback into a list of lines. The
 * list can be queried for error messages with a leading bracketed tag removed. ScratchFile names a
 * per-process file under the test temp directory and deletes it on destruction.
 */
#include "speech/tavo/engine/common/core/container_test_util.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace speech {
namespace tavo {
namespace testing_util {

// Only one capture can be active at a time. A second LogCapture takes over, and destroying either
// one clears the callback.
LogCapture* LogCapture::active_ = nullptr;

LogCapture::LogCapture() {
  active_ = this;
  Logger::Instance().SetCallback(&LogCapture::Record);
}

LogCapture::~LogCapture() {
  Logger::Instance().SetCallback(nullptr);
  active_ = nullptr;
}

void LogCapture::Record(LogLevel level, const char* /*component*/,
                        const char* message) {
  // Messages logged after the capture is gone are dropped rather than recorded through a dangling
  // pointer.
  if (active_ != nullptr) active_->lines_.push_back({level, message});
}

std::vector<std::string> LogCapture::errors() const {
  std::vector<std::string> result;
  for (const Line& line : lines_) {
    if (line.level != LogLevel::Error) continue;
    std::string text = line.message;
    // A message like "[tag] text" becomes "text". A '[' with no following "] " leaves the message
    // unchanged.
    if (!text.empty() && text[0] == '[') {
      size_t end = text.find("] ");
      if (end != std::string::npos) text = text.substr(end + 2);
    }
    result.push_back(text);
  }
  return result;
}

bool LogCapture::HasError(const std::string& message) const {
  for (const std::string& error : errors()) {
    if (error == message) return true;
  }
  return false;
}

ScratchFile::ScratchFile(const std::string& name) {
  const char* dir = getenv("TEST_TMPDIR");
  if (dir == nullptr) dir = getenv("TMPDIR");
  if (dir == nullptr) dir = "/tmp";
  // The process id keeps test processes that run in parallel from sharing a file with the same
  // name.
  path_ = std::string(dir) + "/tavo_" + std::to_string(getpid()) + "_" + name;
}

ScratchFile::~ScratchFile() { remove(path_.c_str()); }

void ScratchFile::Write(const std::string& bytes) const {
  // trunc replaces any earlier contents, so Read returns exactly the last bytes written.
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), bytes.size());
}

std::string ScratchFile::Read() const {
  std::ifstream in(path_, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
