/*
 * Helpers for host tests. A recording module and instance keep the attributes and messages they
 * receive, and a temporary directory is removed with all its contents when destroyed. A Completion
 * records a callback's result, its run count and whether it ran on the main thread.
 * HostTest::Await drives one asynchronous call to its end on the main loop and checks the callback
 * contract. An immediate result must not also run the callback, and a pending one must run it
 * exactly once on the main thread.
 */
#include "qx/qx_test_util.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "qx/host.h"

namespace qx {
namespace testing_util {

bool RecordingInstance::Init(uint32_t argc, const char* argn[],
                             const char* argv[]) {
  for (uint32_t i = 0; i < argc; ++i) {
    attributes.push_back(std::string(argn[i]) + "=" + argv[i]);
  }
  return true;
}

void RecordingInstance::HandleMessage(const Var& message) {
  if (!GetHost()->IsMainThread()) handled_on_main_thread = false;
  received.push_back(message);
}

Module* CreateRecordingModule() { return new RecordingModule; }

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr ? base : "/tmp") + "/qx_test_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // If mkdtemp fails, path_ stays empty and the destructor deletes nothing.
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

}  // namespace

TempDir::~TempDir() {
  if (!path_.empty()) {
    // FTW_DEPTH visits a directory's contents before the directory, so each directory is empty by
    // the time remove reaches it. FTW_PHYS removes symbolic links themselves instead of following
    // them.
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
}

void TempDir::WriteFile(const std::string& name,
                        const std::string& bytes) const {
  // Every parent of the name is created first: "a/b/c" makes "a" and then "a/b". mkdir's failure
  // on an existing directory is ignored.
  for (size_t slash = name.find('/'); slash != std::string::npos;
       slash = name.find('/', slash + 1)) {
    mkdir((path_ + "/" + name.substr(0, slash)).c_str(), 0777);
  }
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
}

std::string TempDir::ReadFile(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::Exists(const std::string& name) const {
  struct stat info;
  return stat((path_ + "/" + name).c_str(), &info) == 0;
}

namespace {

void RecordCompletion(void* user_data, int32_t result) {
  Completion* completion = static_cast<Completion*>(user_data);
  if (!GetHost()->IsMainThread()) completion->on_main_thread = false;
  completion->result = result;
  ++completion->runs;
}

}  // namespace

CompletionCallback Completion::Callback(int32_t flags) {
  return CompletionCallback(&RecordCompletion, this, flags);
}

void HostTest::StartHost(const InProcessHost::Options& options) {
  host_.reset(new InProcessHost(options));
  ASSERT_TRUE(host_->LoadModule(&CreateRecordingModule));
  instance_ = host_->CreateInstance();
  ASSERT_NE(instance_, 0);
}

void HostTest::TearDown() { host_.reset(); }

int32_t HostTest::Await(
    const std::function<int32_t(const CompletionCallback&)>& call) {
  Completion completion;
  int32_t immediate = call(completion.Callback());
  // Pending tasks are run before the check, so a callback wrongly queued alongside an immediate
  // result gets the chance to run and be counted.
  if (immediate != QX_OK_COMPLETIONPENDING) {
    host_->RunUntilIdle();
    EXPECT_EQ(completion.runs, 0) << "a final result also ran the callback";
    return immediate;
  }
  EXPECT_TRUE(host_->RunUntil([&] { return completion.runs > 0; }, 5000));
  // Tasks left after the callback are run, so a second run of the same callback would show up in
  // the count.
  host_->RunUntilIdle();
  EXPECT_EQ(completion.runs, 1);
  EXPECT_TRUE(completion.on_main_thread);
  return completion.result;
}

}  // namespace testing_util
}  // namespace qx
