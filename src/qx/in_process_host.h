// The host of this machine: runs a module inside the current process.
//
//   qx::InProcessHost::Options options;
//   options.file_system_root = "/tmp/cache";
//   qx::InProcessHost host(options);        // this thread is the main thread
//   host.LoadModule(&CreateMyModule);
//   QX_Instance instance = host.CreateInstance();
//   host.SendMessageToInstance(instance, qx::Var("startService"));
//   host.RunUntil([&] { return !host.PeekMessagesToPage().empty(); }, 1000);
//
// The main thread is the thread that made the host; its event loop runs
// only inside the Run* calls. Completions, page messages and calls on the
// main thread are tasks of that loop. The local file systems are one
// directory of this machine; the URL loader serves "file:" URLs and plain
// paths; the audio stream captures, plays in real time or is pumped by the
// caller (AudioMode). Fault knobs make chosen host calls fail.

#ifndef QX_IN_PROCESS_HOST_H_
#define QX_IN_PROCESS_HOST_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qx/audio_stream.h"
#include "qx/host.h"
#include "qx/instance.h"
#include "qx/main_loop.h"
#include "qx/module.h"
#include "qx/resource_table.h"

namespace qx {

// The host calls that the fault knobs can make fail.
enum class HostCall {
  kCallOnMainThread,
  kPostMessage,
  kCreateFileSystem,
  kOpenFileSystem,
  kCreateFileRef,
  kGetFileRefParent,
  kMakeDirectory,
  kDeleteFileRef,
  kCreateFileIO,
  kOpenFileIO,
  kQueryFileIO,
  kReadFileIO,
  kWriteFileIO,
  kCreateURLRequestInfo,
  kSetURLRequestProperty,
  kCreateURLLoader,
  kOpenURLLoader,
  kReadURLResponseBody,
  kGetURLResponseInfo,
  kRecommendSampleFrameCount,
  kCreateAudioConfig,
  kCreateAudio,
  kStartPlayback,
  kStopPlayback,
};

// Makes calls of one kind fail. What failing means depends on the call: a
// create call returns a null resource, a call with a bool result returns
// false, RecommendSampleFrameCount returns 0, PostMessage drops the message,
// CallOnMainThread runs its callback with `result` instead of its own, and
// an asynchronous call either returns `result` at once (`at_once`; its
// callback never runs) or completes with it, without doing its work.
struct HostFault {
  HostCall call;
  int32_t result = QX_ERROR_FAILED;
  bool at_once = false;
  int skip = 0;   // calls that pass before the first failure
  int times = 1;  // calls that fail, -1 for every one
};

class InProcessHost : public Host {
 public:
  struct Options {
    // The directory that holds both local file system types. Empty makes
    // opening a file system fail with QX_ERROR_NOACCESS.
    std::string file_system_root;
    // The directory (a path or a "file:" URL) that relative URLs and paths
    // are resolved against; empty is the current directory.
    std::string url_base;
    // Positive: at most this many body bytes per read, as from a network.
    int32_t url_read_piece_bytes = 0;
    // An optional callback whose result is known at once is not run and the
    // result is returned; false delivers it through the callback.
    bool complete_optional_at_once = true;

    AudioMode audio_mode = AudioMode::kCapture;
    // kCapture: keep blocks of pure silence too.
    bool capture_silence = false;
    // Also write the audio played to this WAV file.
    std::string wav_path;
    // The frame count RecommendSampleFrameCount answers (clamped to the
    // stream limits); 0 answers the requested count.
    uint32_t recommended_frames = 0;

    // Interfaces the host does not offer.
    std::set<std::string> missing_interfaces;
  };

  struct PageMessage {
    QX_Instance instance;
    Var message;
  };

  explicit InProcessHost(const Options& options);
  ~InProcessHost() override;

  InProcessHost(const InProcessHost&) = delete;
  InProcessHost& operator=(const InProcessHost&) = delete;

  // Module and instances (main thread).

  // Makes the module and runs its Init; false when either fails or a
  // module is loaded already.
  bool LoadModule(ModuleFactory factory);
  // Makes an instance and runs its Init with the attributes; 0 on failure.
  QX_Instance CreateInstance(
      const std::vector<std::pair<std::string, std::string>>& attributes = {});
  // Destroys the instance object.
  void DestroyInstance(QX_Instance instance);
  Instance* GetInstance(QX_Instance instance);

  // The page's side.

  // Queues a message for the instance's HandleMessage on the main thread.
  void SendMessageToInstance(QX_Instance instance, const Var& message);
  // Messages the module sent to the page, oldest first; Take empties.
  std::vector<PageMessage> TakeMessagesToPage();
  std::vector<PageMessage> PeekMessagesToPage() const;
  // Also called for every message sent to the page, on the sending thread.
  void set_page_listener(std::function<void(QX_Instance, const Var&)> listener);
  // Messages the module sent from a thread other than the main thread.
  int posts_off_main_thread() const { return posts_off_main_thread_; }

  // The main loop (see MainLoop; main thread only).
  MainLoop* main_loop() { return &main_loop_; }
  int RunUntilIdle() { return main_loop_.RunUntilIdle(); }
  bool RunUntil(const std::function<bool()>& done, int64_t timeout_ms) {
    return main_loop_.RunUntil(done, timeout_ms);
  }
  void RunFor(int64_t ms) { main_loop_.RunFor(ms); }
  void Run() { main_loop_.Run(); }
  void Quit() { main_loop_.Quit(); }

  // Audio.

  // kPumped: runs the callback of the playing stream once with the caller's
  // buffer (any size); false when no stream is playing.
  bool PumpAudio(void* buffer, uint32_t bytes);
  // kPumped: pumps one block of `frames` stereo frames into `samples`.
  bool PumpAudioFrames(uint32_t frames, std::vector<int16_t>* samples);
  // The interleaved stereo samples kept since the last call.
  std::vector<int16_t> TakeCapturedAudio() { return sink_.Take(); }
  int64_t captured_frames() const { return sink_.frames(); }
  // Completes the WAV file (the destructor does too); true when written.
  bool FinishAudioCapture() { return sink_.Finish(); }
  int playing_audio_streams() const;

  // Faults and interfaces.
  void AddFault(const HostFault& fault);
  void ClearFaults();
  void SetInterfaceOffered(const std::string& name, bool offered);

  // Live resources (for tests of resource lifetime).
  size_t resource_count() const { return resources_.size(); }

  // Host.
  bool HasInterface(const char* name) override;
  void AddRefResource(QX_Resource resource) override;
  void ReleaseResource(QX_Resource resource) override;
  bool IsMainThread() override;
  void CallOnMainThread(int32_t delay_ms, const CompletionCallback& callback,
                        int32_t result) override;
  void PostMessage(QX_Instance instance, const Var& message) override;
  QX_Resource CreateFileSystem(QX_Instance instance,
                               QX_FileSystemType type) override;
  int32_t OpenFileSystem(QX_Resource file_system, int64_t expected_size,
                         const CompletionCallback& callback) override;
  QX_Resource CreateFileRef(QX_Resource file_system, const char* path) override;
  Var GetFileRefName(QX_Resource file_ref) override;
  Var GetFileRefPath(QX_Resource file_ref) override;
  QX_Resource GetFileRefParent(QX_Resource file_ref) override;
  int32_t MakeDirectory(QX_Resource file_ref, int32_t flags,
                        const CompletionCallback& callback) override;
  int32_t DeleteFileRef(QX_Resource file_ref,
                        const CompletionCallback& callback) override;
  QX_Resource CreateFileIO(QX_Instance instance) override;
  int32_t OpenFileIO(QX_Resource file_io, QX_Resource file_ref,
                     int32_t open_flags,
                     const CompletionCallback& callback) override;
  int32_t QueryFileIO(QX_Resource file_io, QX_FileInfo* info,
                      const CompletionCallback& callback) override;
  int32_t ReadFileIO(QX_Resource file_io, int64_t offset, char* buffer,
                     int32_t bytes,
                     const CompletionCallback& callback) override;
  int32_t WriteFileIO(QX_Resource file_io, int64_t offset, const char* buffer,
                      int32_t bytes,
                      const CompletionCallback& callback) override;
  void CloseFileIO(QX_Resource file_io) override;
  QX_Resource CreateURLRequestInfo(QX_Instance instance) override;
  bool SetURLRequestProperty(QX_Resource request,
                             QX_URLRequestProperty property,
                             const Var& value) override;
  QX_Resource CreateURLLoader(QX_Instance instance) override;
  int32_t OpenURLLoader(QX_Resource loader, QX_Resource request,
                        const CompletionCallback& callback) override;
  int32_t ReadURLResponseBody(QX_Resource loader, void* buffer, int32_t bytes,
                              const CompletionCallback& callback) override;
  bool GetURLDownloadProgress(QX_Resource loader, int64_t* bytes_received,
                              int64_t* total_bytes) override;
  QX_Resource GetURLResponseInfo(QX_Resource loader) override;
  Var GetURLResponseProperty(QX_Resource response,
                             QX_URLResponseProperty property) override;
  void CloseURLLoader(QX_Resource loader) override;
  uint32_t RecommendSampleFrameCount(QX_Instance instance,
                                     QX_AudioSampleRate sample_rate,
                                     uint32_t requested_frames) override;
  QX_Resource CreateAudioConfig(QX_Instance instance,
                                QX_AudioSampleRate sample_rate,
                                uint32_t sample_frame_count) override;
  QX_AudioSampleRate GetAudioConfigSampleRate(QX_Resource config) override;
  uint32_t GetAudioConfigSampleFrameCount(QX_Resource config) override;
  QX_Resource CreateAudio(QX_Instance instance, QX_Resource config,
                          QX_AudioCallback callback, void* user_data) override;
  bool StartPlayback(QX_Resource audio) override;
  bool StopPlayback(QX_Resource audio) override;

 private:
  // True (and the fault in *fault) when this call is to fail.
  bool TakeFault(HostCall call, HostFault* fault);
  bool IsLiveInstance(QX_Instance instance) const;
  // Runs the callback on the main loop with the result, after `after`.
  void PostCompletion(const CompletionCallback& callback, int32_t result,
                      std::function<void()> after);
  // The common path of an asynchronous call whose checks have passed: a
  // fault, or the work now and its result through the callback (or at once
  // for an optional callback, when allowed). `after` runs before the
  // callback, or at once when there is no callback.
  int32_t FinishAsync(HostCall call, const CompletionCallback& callback,
                      const std::function<int32_t()>& work,
                      std::function<void()> after);
  void DestroyResources();

  const Options options_;
  MainLoop main_loop_;
  ResourceTable resources_;
  AudioSink sink_;

  mutable std::mutex mutex_;  // guards the members below
  std::vector<HostFault> faults_;
  std::set<std::string> missing_interfaces_;
  std::map<QX_Instance, std::unique_ptr<Instance>> instances_;
  QX_Instance next_instance_ = 1;
  std::vector<PageMessage> page_messages_;
  std::shared_ptr<std::function<void(QX_Instance, const Var&)>> page_listener_;

  std::unique_ptr<Module> module_;
  std::atomic<int> posts_off_main_thread_{0};
};

}  // namespace qx

#endif  // QX_IN_PROCESS_HOST_H_
