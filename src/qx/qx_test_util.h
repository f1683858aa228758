// Helpers of the host layer's tests: a module whose instances record the
// messages they get, a temporary directory, and a recorder of completions.

#ifndef QX_QX_TEST_UTIL_H_
#define QX_QX_TEST_UTIL_H_

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "qx/completion_callback.h"
#include "qx/in_process_host.h"
#include "qx/instance.h"
#include "qx/module.h"

namespace qx {
namespace testing_util {

class RecordingInstance : public Instance {
 public:
  explicit RecordingInstance(QX_Instance instance) : Instance(instance) {}
  bool Init(uint32_t argc, const char* argn[], const char* argv[]) override;
  void HandleMessage(const Var& message) override;

  std::vector<std::string> attributes;
  std::vector<Var> received;
  bool handled_on_main_thread = true;
};

class RecordingModule : public Module {
 public:
  Instance* CreateInstance(QX_Instance instance) override {
    return new RecordingInstance(instance);
  }
};

Module* CreateRecordingModule();

// A directory under the system's temporary directory, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes a file (relative to the directory, its directories made as
  // needed) with the bytes.
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
};

// Counts the runs of a completion callback and keeps the last result.
struct Completion {
  std::atomic<int> runs{0};
  std::atomic<int32_t> result{0};
  std::atomic<bool> on_main_thread{true};

  CompletionCallback Callback(int32_t flags = CompletionCallback::kRequired);
};

// A host with the recording module loaded and one instance.
class HostTest : public ::testing::Test {
 protected:
  void StartHost(const InProcessHost::Options& options);
  void TearDown() override;

  // Runs `call` with a fresh callback; when it returns
  // QX_OK_COMPLETIONPENDING, runs the main loop until the callback has run
  // (once) and returns the callback's result; otherwise checks that the
  // callback never runs and returns the immediate result.
  int32_t Await(const std::function<int32_t(const CompletionCallback&)>& call);

  std::unique_ptr<InProcessHost> host_;
  QX_Instance instance_ = 0;
};

}  // namespace testing_util
}  // namespace qx

#endif  // QX_QX_TEST_UTIL_H_
