// Module and instance lifetime, messaging, calls on the main thread,
// interfaces, resources and completion callbacks of the in-process host.

#include "qx/host.h"

#include <thread>

#include "gtest/gtest.h"
#include "qx/completion_callback.h"
#include "qx/file_system.h"
#include "qx/in_process_host.h"
#include "qx/module.h"
#include "qx/qx_test_util.h"

namespace qx {
namespace {

using testing_util::Completion;
using testing_util::CreateRecordingModule;
using testing_util::HostTest;
using testing_util::RecordingInstance;

// Each test starts a host with default options; instance() casts the host's object for instance_,
// so it relies on the fixture's module creating RecordingInstance objects.
class InProcessHostTest : public HostTest {
 protected:
  void SetUp() override { StartHost(InProcessHost::Options()); }
  RecordingInstance* instance() {
    return static_cast<RecordingInstance*>(host_->GetInstance(instance_));
  }
};

TEST_F(InProcessHostTest, ModuleAndInstances) {
  EXPECT_NE(Module::Get(), nullptr);
  // The fixture has already loaded a module, and LoadModule refuses while module_ is set.
  EXPECT_FALSE(host_->LoadModule(&CreateRecordingModule)) << "loaded twice";
  // The recording instance keeps each attribute as "name=value", which the check below compares
  // against.
  QX_Instance second = host_->CreateInstance({{"src", "tts.qx"}});
  ASSERT_NE(second, 0);
  EXPECT_NE(second, instance_);
  auto* object = static_cast<RecordingInstance*>(host_->GetInstance(second));
  EXPECT_EQ(object->attributes, std::vector<std::string>{"src=tts.qx"});
  host_->DestroyInstance(second);
  // Once destroyed, the id is no longer live, so GetInstance returns null and creating a resource
  // for it yields a null wrapper.
  EXPECT_EQ(host_->GetInstance(second), nullptr);
  // Resources are refused for an instance that is gone.
  EXPECT_TRUE(
      FileSystem(InstanceHandle(second), QX_FILESYSTEMTYPE_LOCALTEMPORARY)
          .is_null());
}

TEST_F(InProcessHostTest, PageMessagesBothWays) {
  // SendMessageToInstance only posts a task to the main loop, so nothing is delivered before
  // RunUntilIdle.
  host_->SendMessageToInstance(instance_, Var("status"));
  host_->SendMessageToInstance(instance_, Var(7));
  EXPECT_TRUE(instance()->received.empty()) << "delivered by the main loop";
  host_->RunUntilIdle();
  ASSERT_EQ(instance()->received.size(), 2u);
  EXPECT_EQ(instance()->received[0], Var("status"));
  EXPECT_TRUE(instance()->received[1].is_int());
  EXPECT_TRUE(instance()->handled_on_main_thread);

  std::vector<std::string> heard;
  // The listener is called synchronously inside PostMessage on the posting thread, including the
  // worker below.
  host_->set_page_listener([&](QX_Instance, const Var& message) {
    heard.push_back(message.AsString());
  });
  instance()->PostMessage(Var("idle"));
  EXPECT_EQ(host_->posts_off_main_thread(), 0);
  // A post from a thread other than the main loop's increments posts_off_main_thread.
  std::thread worker([&] { instance()->PostMessage(Var("busy")); });
  worker.join();
  EXPECT_EQ(host_->posts_off_main_thread(), 1);
  std::vector<InProcessHost::PageMessage> sent = host_->TakeMessagesToPage();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].instance, instance_);
  EXPECT_EQ(sent[0].message, Var("idle"));
  EXPECT_EQ(heard, (std::vector<std::string>{"idle", "busy"}));
  // TakeMessagesToPage swaps the queue out, so a second call finds it empty.
  EXPECT_TRUE(host_->TakeMessagesToPage().empty());
}

TEST_F(InProcessHostTest, CallOnMainThreadFromAnyThread) {
  Core* core = Module::Get()->core();
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(core->IsMainThread());
  Completion now;
  Completion later;
  // Both calls come from a worker thread: the 0 ms one runs during RunUntilIdle, while the 500 ms
  // one is still waiting then and needs RunUntil.
  std::thread worker([&] {
    EXPECT_FALSE(core->IsMainThread());
    core->CallOnMainThread(0, now.Callback(), 5);
    core->CallOnMainThread(500, later.Callback(), 6);
  });
  worker.join();
  host_->RunUntilIdle();
  EXPECT_EQ(now.runs, 1);
  EXPECT_EQ(now.result, 5);
  EXPECT_TRUE(now.on_main_thread);
  EXPECT_EQ(later.runs, 0);
  EXPECT_TRUE(host_->RunUntil([&] { return later.runs == 1; }, 2000));
  EXPECT_EQ(later.result, 6);
}

TEST_F(InProcessHostTest, FaultKnobsOnCoreAndMessaging) {
  // A CallOnMainThread fault replaces the result but still runs the callback; a PostMessage fault
  // drops the message silently.
  host_->AddFault({HostCall::kCallOnMainThread, QX_ERROR_ABORTED});
  host_->AddFault({HostCall::kPostMessage});
  Completion first;
  Completion second;
  Module::Get()->core()->CallOnMainThread(0, first.Callback(), 1);
  Module::Get()->core()->CallOnMainThread(0, second.Callback(), 2);
  host_->RunUntilIdle();
  EXPECT_EQ(first.result, QX_ERROR_ABORTED) << "runs, with the fault";
  EXPECT_EQ(second.result, 2) << "one call fails by default";
  instance()->PostMessage(Var("dropped"));
  instance()->PostMessage(Var("kept"));
  std::vector<InProcessHost::PageMessage> sent = host_->TakeMessagesToPage();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, Var("kept"));
}

TEST_F(InProcessHostTest, MissingInterfaces) {
  EXPECT_TRUE(Module::Get()->HasInterface(QXB_FILESYSTEM_INTERFACE));
  // Withdrawing an interface makes the wrappers refuse: the file system comes back null and core()
  // returns null until it is offered again.
  host_->SetInterfaceOffered(QXB_FILESYSTEM_INTERFACE, false);
  host_->SetInterfaceOffered(QXB_CORE_INTERFACE, false);
  EXPECT_TRUE(
      FileSystem(instance(), QX_FILESYSTEMTYPE_LOCALTEMPORARY).is_null());
  EXPECT_EQ(Module::Get()->core(), nullptr);
  host_->SetInterfaceOffered(QXB_FILESYSTEM_INTERFACE, true);
  EXPECT_FALSE(
      FileSystem(instance(), QX_FILESYSTEMTYPE_LOCALTEMPORARY).is_null());
}

TEST_F(InProcessHostTest, ResourcesLiveWhileReferenced) {
  EXPECT_EQ(host_->resource_count(), 0u);
  {
    // Copying and moving the wrapper share one handle, so the table holds one resource until the
    // last wrapper leaves the scope.
    FileSystem fs(instance(), QX_FILESYSTEMTYPE_LOCALTEMPORARY);
    FileSystem copy = fs;
    FileSystem moved = std::move(copy);
    EXPECT_EQ(moved.qx_resource(), fs.qx_resource());
    EXPECT_EQ(host_->resource_count(), 1u);
  }
  EXPECT_EQ(host_->resource_count(), 0u);
}

class Target {
 public:
  void OnDone(int32_t result, int index) {
    // Encodes both arguments, e.g. result 2 with index 3 gives 203.
    results.push_back(result * 100 + index);
  }
  std::vector<int> results;
};

TEST_F(InProcessHostTest, CallbackFactoryBindsAndCancels) {
  Target target;
  CompletionCallbackFactory<Target> factory(&target);
  Core* core = Module::Get()->core();
  core->CallOnMainThread(0, factory.NewCallback(&Target::OnDone, 3), 2);
  host_->RunUntilIdle();
  EXPECT_EQ(target.results, std::vector<int>{203});

  core->CallOnMainThread(0, factory.NewCallback(&Target::OnDone, 4), 1);
  // Cancelling before the main loop runs keeps OnDone from being called.
  factory.CancelAll();
  host_->RunUntilIdle();
  EXPECT_EQ(target.results, std::vector<int>{203}) << "cancelled";

  // A callback given back at once, or one still queued when the host goes,
  // is released without running (the leak checker sees to the release).
  CompletionCallbackFactory<Target> live(&target);
  FileSystem null_fs;
  // A null file system fails at once with QX_ERROR_BADRESOURCE, so its callback never runs.
  EXPECT_EQ(null_fs.Open(0, live.NewCallback(&Target::OnDone, 5)),
            QX_ERROR_BADRESOURCE);
  core->CallOnMainThread(1000, live.NewCallback(&Target::OnDone, 6), 0);
  // The 1000 ms callback is still queued here; destroying the host drops it, and its
  // PendingCompletion abandons it.
  host_.reset();
  EXPECT_EQ(target.results, std::vector<int>{203});
}

}  // namespace
}  // namespace qx
