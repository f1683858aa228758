/*
 * Implements Host inside the test process: every resource lives in a reference-counted table
 * (resources_), backed by local file system, URL and audio objects. Asynchronous calls go through
 * FinishAsync, which runs the work at once and posts its result to the main loop as a
 * PendingCompletion. The page side (loading a module, creating and destroying instances, sending
 * messages in and collecting messages out, pumping audio) is driven by tests. Faults queued with
 * AddFault are consumed call by call through TakeFault, and interfaces can be withdrawn with
 * SetInterfaceOffered. Construction installs the host through SetHost; destruction stops audio,
 * destroys instances, shuts the module down, drops resources and uninstalls it.
 */
#include "qx/in_process_host.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "qx/local_files.h"
#include "qx/local_url.h"

namespace qx {
namespace {

// HasInterface matches names against this list, unless the name was put into missing_interfaces_.
const char* const kOfferedInterfaces[] = {
    QXB_CORE_INTERFACE,
    QXB_MESSAGING_INTERFACE,
    QXB_FILESYSTEM_INTERFACE,
    QXB_FILEREF_INTERFACE_1_1,
    QXB_FILEREF_INTERFACE_1_0,
    QXB_FILEIO_INTERFACE_1_1,
    QXB_FILEIO_INTERFACE_1_0,
    QXB_URLLOADER_INTERFACE,
    QXB_URLREQUESTINFO_INTERFACE,
    QXB_URLRESPONSEINFO_INTERFACE,
    QXB_AUDIO_INTERFACE,
    QXB_AUDIOCONFIG_INTERFACE_1_1,
    QXB_AUDIOCONFIG_INTERFACE_1_0,
};

// Only these two rates are accepted; otherwise configuration creation and frame count
// recommendation return 0.
bool IsSupportedRate(QX_AudioSampleRate rate) {
  return rate == QX_AUDIOSAMPLERATE_44100 || rate == QX_AUDIOSAMPLERATE_48000;
}

// A completion on its way to the main loop. One that is dropped without
// running (the host shut down first) abandons its callback.
class PendingCompletion {
 public:
  // Held through a shared_ptr by the posted task, so it is destroyed when the main loop runs the
  // task or discards it.
  PendingCompletion(const CompletionCallback& callback, int32_t result,
                    std::function<void()> after)
      : callback_(callback), result_(result), after_(std::move(after)) {}
  // A completion discarded without running, e.g. by host shutdown, abandons its callback instead
  // of running it.
  ~PendingCompletion() {
    if (!ran_) callback_.Abandon();
  }
  // after_ runs before the callback, so an operation slot released by EndOperation is already free
  // when the callback starts the next operation.
  void Run() {
    ran_ = true;
    if (after_) after_();
    callback_.Run(result_);
  }

 private:
  const CompletionCallback callback_;
  const int32_t result_;
  const std::function<void()> after_;
  bool ran_ = false;
};

}  // namespace

InProcessHost::InProcessHost(const Options& options)
    : options_(options),
      sink_(options.wav_path),
      missing_interfaces_(options.missing_interfaces) {
  // Only one host may exist at a time, because GetHost serves a single current host.
  if (GetHost() != nullptr) {
    fprintf(stderr, "InProcessHost: another host exists already\n");
    abort();
  }
  SetHost(this);
}

// Order matters: audio stops first, instances go before the module is shut down, and resources are
// dropped last, just before the host is uninstalled.
InProcessHost::~InProcessHost() {
  // No audio callback may reach the module while it goes away.
  for (const std::shared_ptr<AudioStream>& stream :
       resources_.All<AudioStream>()) {
    stream->Stop();
  }
  std::map<QX_Instance, std::unique_ptr<Instance>> instances;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is swapped out under the lock and cleared outside it, because instance destructors
    // may call back into the host (IsLiveInstance, ReleaseResource), which takes mutex_ again.
    instances.swap(instances_);
  }
  instances.clear();
  if (module_ != nullptr) {
    module_->InternalShutdown();
    module_.reset();
  }
  DestroyResources();
  sink_.Finish();
  SetHost(nullptr);
}

void InProcessHost::DestroyResources() {
  // The table hands back its objects, and they are destroyed here when the vector is cleared,
  // outside the table's lock.
  std::vector<std::shared_ptr<HostResource>> objects = resources_.Clear();
  objects.clear();
}

// Module and instances.

bool InProcessHost::LoadModule(ModuleFactory factory) {
  // A second module or a null factory is refused; a module whose InternalInit fails is shut down
  // and dropped, so a later load can try again.
  if (module_ != nullptr || factory == nullptr) return false;
  module_.reset(factory());
  if (module_ == nullptr) return false;
  if (!module_->InternalInit()) {
    module_->InternalShutdown();
    module_.reset();
    return false;
  }
  return true;
}

QX_Instance InProcessHost::CreateInstance(
    const std::vector<std::pair<std::string, std::string>>& attributes) {
  if (module_ == nullptr) return 0;
  QX_Instance id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Ids come from a counter, so a destroyed id is never handed out again.
    id = next_instance_++;
    // Reserved so that resources made inside the constructor and Init see a
    // live instance.
    instances_[id] = nullptr;
  }
  std::unique_ptr<Instance> instance(module_->CreateInstance(id));
  // These pointers point into the caller's strings and are only valid while Init runs.
  std::vector<const char*> names;
  std::vector<const char*> values;
  for (const auto& attribute : attributes) {
    names.push_back(attribute.first.c_str());
    values.push_back(attribute.second.c_str());
  }
  bool ok = instance != nullptr &&
            instance->Init(static_cast<uint32_t>(attributes.size()),
                           names.data(), values.data());
  // On a null instance or a failed Init, the reservation is removed and 0 is returned.
  if (!ok) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      instances_.erase(id);
    }
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  instances_[id] = std::move(instance);
  return id;
}

void InProcessHost::DestroyInstance(QX_Instance instance) {
  std::unique_ptr<Instance> object;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = instances_.find(instance);
    if (it == instances_.end()) return;
    // The object is moved out under the lock and destroyed at return after the lock is released,
    // for the same reason as in the destructor; an unknown id is ignored.
    object = std::move(it->second);
    instances_.erase(it);
  }
}

Instance* InProcessHost::GetInstance(QX_Instance instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = instances_.find(instance);
  return it == instances_.end() ? nullptr : it->second.get();
}

bool InProcessHost::IsLiveInstance(QX_Instance instance) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return instances_.count(instance) != 0;
}

// The page's side.

void InProcessHost::SendMessageToInstance(QX_Instance instance,
                                          const Var& message) {
  // The message is copied into the task and the instance is looked up only when it runs, so a
  // message for an instance destroyed in between is dropped.
  main_loop_.Post([this, instance, message] {
    Instance* object = GetInstance(instance);
    if (object != nullptr) object->HandleMessage(message);
  });
}

std::vector<InProcessHost::PageMessage> InProcessHost::TakeMessagesToPage() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PageMessage> messages;
  messages.swap(page_messages_);
  return messages;
}

std::vector<InProcessHost::PageMessage> InProcessHost::PeekMessagesToPage()
    const {
  std::lock_guard<std::mutex> lock(mutex_);
  return page_messages_;
}

void InProcessHost::set_page_listener(
    std::function<void(QX_Instance, const Var&)> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Stored behind a shared_ptr so that PostMessage can take a copy under the lock and call it
  // outside, even while the listener is being replaced.
  page_listener_ =
      std::make_shared<std::function<void(QX_Instance, const Var&)>>(
          std::move(listener));
}

// Audio.

bool InProcessHost::PumpAudio(void* buffer, uint32_t bytes) {
  // Only the first playing stream found is pumped; false when none is playing.
  for (const std::shared_ptr<AudioStream>& stream :
       resources_.All<AudioStream>()) {
    if (stream->playing()) return stream->Pump(buffer, bytes);
  }
  return false;
}

bool InProcessHost::PumpAudioFrames(uint32_t frames,
                                    std::vector<int16_t>* samples) {
  // Two 16-bit samples per frame: 512 frames give 1024 zeroed samples and a 2048-byte pump.
  samples->assign(static_cast<size_t>(frames) * 2, 0);
  return PumpAudio(samples->data(), frames * 4);
}

int InProcessHost::playing_audio_streams() const {
  int count = 0;
  for (const std::shared_ptr<AudioStream>& stream :
       resources_.All<AudioStream>()) {
    if (stream->playing()) ++count;
  }
  return count;
}

// Faults and interfaces.

void InProcessHost::AddFault(const HostFault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(fault);
}

void InProcessHost::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

void InProcessHost::SetInterfaceOffered(const std::string& name, bool offered) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (offered) {
    missing_interfaces_.erase(name);
  } else {
    missing_interfaces_.insert(name);
  }
}

// Only the first fault queued for this call counts. Its skip lets calls pass first, and times > 0
// counts down and removes it at zero, while times <= 0 keeps it. With skip 1 and times 2, the
// first call passes, the next two fail, and the fourth passes.
bool InProcessHost::TakeFault(HostCall call, HostFault* fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->call != call) continue;
    if (it->skip > 0) {
      --it->skip;
      return false;
    }
    *fault = *it;
    if (it->times > 0 && --it->times == 0) faults_.erase(it);
    return true;
  }
  return false;
}

// Completions.

void InProcessHost::PostCompletion(const CompletionCallback& callback,
                                   int32_t result,
                                   std::function<void()> after) {
  auto pending =
      std::make_shared<PendingCompletion>(callback, result, std::move(after));
  main_loop_.Post([pending] { pending->Run(); });
}

int32_t InProcessHost::FinishAsync(HostCall call,
                                   const CompletionCallback& callback,
                                   const std::function<int32_t()>& work,
                                   std::function<void()> after) {
  // Only a null callback leads here; after still runs so that the operation slot reserved by the
  // caller is released.
  if (callback.is_null()) {
    // Blocking calls are not offered: every call needs its callback.
    if (after) after();
    return QX_ERROR_BADARGUMENT;
  }
  HostFault fault;
  if (TakeFault(call, &fault)) {
    // A fault cannot hand the callback the pending code itself, so that code becomes
    // QX_ERROR_FAILED.
    int32_t result = fault.result == QX_OK_COMPLETIONPENDING ? QX_ERROR_FAILED
                                                             : fault.result;
    // An at_once fault returns its result directly: the work never runs and the callback is not
    // called.
    if (fault.at_once) {
      if (after) after();
      return result;
    }
    PostCompletion(callback, result, std::move(after));
    return QX_OK_COMPLETIONPENDING;
  }
  // The work runs synchronously now; only its result is delivered later through the main loop.
  int32_t result = work();
  // With complete_optional_at_once, an optional callback gets its result as the return value and
  // is not run, in keeping with the rule that only a pending return runs the callback.
  if (callback.is_optional() && options_.complete_optional_at_once) {
    if (after) after();
    return result;
  }
  PostCompletion(callback, result, std::move(after));
  return QX_OK_COMPLETIONPENDING;
}

// Host: core, resources, messaging.

bool InProcessHost::HasInterface(const char* name) {
  // A null name is never offered; withdrawn names are checked before the offered list.
  if (name == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (missing_interfaces_.count(name) != 0) return false;
  for (const char* offered : kOfferedInterfaces) {
    if (std::string(offered) == name) return true;
  }
  return false;
}

void InProcessHost::AddRefResource(QX_Resource resource) {
  resources_.AddRef(resource);
}

void InProcessHost::ReleaseResource(QX_Resource resource) {
  // The object, when this was its last reference, is destroyed here,
  // outside the table's lock.
  std::shared_ptr<HostResource> object = resources_.Release(resource);
}

bool InProcessHost::IsMainThread() { return main_loop_.IsMainThread(); }

// A fault only replaces the result: the callback is still posted, after delay_ms.
void InProcessHost::CallOnMainThread(int32_t delay_ms,
                                     const CompletionCallback& callback,
                                     int32_t result) {
  HostFault fault;
  if (TakeFault(HostCall::kCallOnMainThread, &fault)) result = fault.result;
  auto pending = std::make_shared<PendingCompletion>(callback, result, nullptr);
  main_loop_.Post([pending] { pending->Run(); }, delay_ms);
}

void InProcessHost::PostMessage(QX_Instance instance, const Var& message) {
  HostFault fault;
  // A fault or a dead instance drops the message without any report.
  if (TakeFault(HostCall::kPostMessage, &fault)) return;
  if (!IsLiveInstance(instance)) return;
  // Only counted; the post is still accepted.
  if (!main_loop_.IsMainThread()) ++posts_off_main_thread_;
  std::shared_ptr<std::function<void(QX_Instance, const Var&)>> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    page_messages_.push_back(PageMessage{instance, message});
    listener = page_listener_;
  }
  // The listener runs outside mutex_, on the calling thread.
  if (listener != nullptr && *listener) (*listener)(instance, message);
}

// Host: file systems and files.

QX_Resource InProcessHost::CreateFileSystem(QX_Instance instance,
                                            QX_FileSystemType type) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateFileSystem, &fault)) return 0;
  if (!IsLiveInstance(instance)) return 0;
  // Only the two local types are accepted; any other gives 0.
  if (type != QX_FILESYSTEMTYPE_LOCALPERSISTENT &&
      type != QX_FILESYSTEMTYPE_LOCALTEMPORARY) {
    return 0;
  }
  return resources_.Add(
      std::make_shared<LocalFileSystem>(type, options_.file_system_root));
}

int32_t InProcessHost::OpenFileSystem(QX_Resource file_system,
                                      int64_t expected_size,
                                      const CompletionCallback& callback) {
  std::shared_ptr<LocalFileSystem> fs =
      resources_.Get<LocalFileSystem>(file_system);
  if (fs == nullptr) return QX_ERROR_BADRESOURCE;
  if (expected_size < 0) return QX_ERROR_BADARGUMENT;
  int32_t check = fs->BeginOpen();
  if (check != QX_OK) return check;
  // result stays QX_ERROR_ABORTED unless the work runs. after runs on every path, so it undoes
  // BeginOpen when a fault or a null callback skipped the work.
  auto result = std::make_shared<int32_t>(QX_ERROR_ABORTED);
  return FinishAsync(
      HostCall::kOpenFileSystem, callback,
      [fs, result] { return *result = fs->FinishOpen(); },
      [fs, result] {
        // A fault skipped the work: the file system may be opened again.
        if (*result == QX_ERROR_ABORTED) fs->FinishOpenAborted();
      });
}

QX_Resource InProcessHost::CreateFileRef(QX_Resource file_system,
                                         const char* path) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateFileRef, &fault)) return 0;
  std::shared_ptr<LocalFileSystem> fs =
      resources_.Get<LocalFileSystem>(file_system);
  std::string normalized;
  // A null or unknown file system, a null path, or one NormalizeFileSystemPath rejects gives 0;
  // otherwise the ref keeps the normalized path and a reference to its file system.
  if (fs == nullptr || path == nullptr ||
      !NormalizeFileSystemPath(path, &normalized)) {
    return 0;
  }
  return resources_.Add(std::make_shared<LocalFileRef>(fs, normalized));
}

Var InProcessHost::GetFileRefName(QX_Resource file_ref) {
  std::shared_ptr<LocalFileRef> ref = resources_.Get<LocalFileRef>(file_ref);
  if (ref == nullptr) return Var();
  return Var(FileSystemBaseName(ref->path()));
}

Var InProcessHost::GetFileRefPath(QX_Resource file_ref) {
  std::shared_ptr<LocalFileRef> ref = resources_.Get<LocalFileRef>(file_ref);
  if (ref == nullptr) return Var();
  return Var(ref->path());
}

QX_Resource InProcessHost::GetFileRefParent(QX_Resource file_ref) {
  HostFault fault;
  if (TakeFault(HostCall::kGetFileRefParent, &fault)) return 0;
  std::shared_ptr<LocalFileRef> ref = resources_.Get<LocalFileRef>(file_ref);
  if (ref == nullptr) return 0;
  // Each call adds a new handle that shares the file system of the child.
  return resources_.Add(std::make_shared<LocalFileRef>(
      ref->file_system(), ParentFileSystemPath(ref->path())));
}

int32_t InProcessHost::MakeDirectory(QX_Resource file_ref, int32_t flags,
                                     const CompletionCallback& callback) {
  std::shared_ptr<LocalFileRef> ref = resources_.Get<LocalFileRef>(file_ref);
  if (ref == nullptr) return QX_ERROR_BADRESOURCE;
  const int32_t known =
      QX_MAKEDIRECTORYFLAG_WITH_ANCESTORS | QX_MAKEDIRECTORYFLAG_EXCLUSIVE;
  // Any bit beyond the two known flags is rejected; 0 is accepted.
  if ((flags & ~known) != 0) return QX_ERROR_BADARGUMENT;
  return FinishAsync(
      HostCall::kMakeDirectory, callback,
      [ref, flags] { return ref->MakeDirectory(flags); }, nullptr);
}

int32_t InProcessHost::DeleteFileRef(QX_Resource file_ref,
                                     const CompletionCallback& callback) {
  std::shared_ptr<LocalFileRef> ref = resources_.Get<LocalFileRef>(file_ref);
  if (ref == nullptr) return QX_ERROR_BADRESOURCE;
  return FinishAsync(
      HostCall::kDeleteFileRef, callback, [ref] { return ref->Delete(); },
      nullptr);
}

QX_Resource InProcessHost::CreateFileIO(QX_Instance instance) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateFileIO, &fault)) return 0;
  if (!IsLiveInstance(instance)) return 0;
  return resources_.Add(std::make_shared<LocalFileIO>());
}

int32_t InProcessHost::OpenFileIO(QX_Resource file_io, QX_Resource file_ref,
                                  int32_t open_flags,
                                  const CompletionCallback& callback) {
  std::shared_ptr<LocalFileIO> io = resources_.Get<LocalFileIO>(file_io);
  std::shared_ptr<LocalFileRef> ref = resources_.Get<LocalFileRef>(file_ref);
  if (io == nullptr || ref == nullptr) return QX_ERROR_BADRESOURCE;
  int32_t check = io->CheckOpen(open_flags);
  if (check != QX_OK) return check;
  // One operation at a time per file: the slot is taken here and released by EndOperation on every
  // FinishAsync path. A posted completion releases it only when it runs, so a second call before
  // then gets QX_ERROR_INPROGRESS.
  if (!io->BeginOperation()) return QX_ERROR_INPROGRESS;
  return FinishAsync(
      HostCall::kOpenFileIO, callback,
      [io, ref, open_flags] { return io->Open(*ref, open_flags); },
      [io] { io->EndOperation(); });
}

int32_t InProcessHost::QueryFileIO(QX_Resource file_io, QX_FileInfo* info,
                                   const CompletionCallback& callback) {
  std::shared_ptr<LocalFileIO> io = resources_.Get<LocalFileIO>(file_io);
  if (io == nullptr) return QX_ERROR_BADRESOURCE;
  if (info == nullptr) return QX_ERROR_BADARGUMENT;
  int32_t check = io->CheckQuery();
  if (check != QX_OK) return check;
  if (!io->BeginOperation()) return QX_ERROR_INPROGRESS;
  return FinishAsync(
      HostCall::kQueryFileIO, callback, [io, info] { return io->Query(info); },
      [io] { io->EndOperation(); });
}

int32_t InProcessHost::ReadFileIO(QX_Resource file_io, int64_t offset,
                                  char* buffer, int32_t bytes,
                                  const CompletionCallback& callback) {
  std::shared_ptr<LocalFileIO> io = resources_.Get<LocalFileIO>(file_io);
  if (io == nullptr) return QX_ERROR_BADRESOURCE;
  // A null buffer is accepted only together with zero bytes.
  if (offset < 0 || bytes < 0 || (buffer == nullptr && bytes > 0)) {
    return QX_ERROR_BADARGUMENT;
  }
  int32_t check = io->CheckRead();
  if (check != QX_OK) return check;
  if (!io->BeginOperation()) return QX_ERROR_INPROGRESS;
  // The buffer is captured as a pointer; the read fills it while FinishAsync is still running.
  return FinishAsync(
      HostCall::kReadFileIO, callback,
      [io, offset, buffer, bytes] { return io->Read(offset, buffer, bytes); },
      [io] { io->EndOperation(); });
}

int32_t InProcessHost::WriteFileIO(QX_Resource file_io, int64_t offset,
                                   const char* buffer, int32_t bytes,
                                   const CompletionCallback& callback) {
  std::shared_ptr<LocalFileIO> io = resources_.Get<LocalFileIO>(file_io);
  if (io == nullptr) return QX_ERROR_BADRESOURCE;
  if (offset < 0 || bytes < 0 || (buffer == nullptr && bytes > 0)) {
    return QX_ERROR_BADARGUMENT;
  }
  int32_t check = io->CheckWrite();
  if (check != QX_OK) return check;
  if (!io->BeginOperation()) return QX_ERROR_INPROGRESS;
  return FinishAsync(
      HostCall::kWriteFileIO, callback,
      [io, offset, buffer, bytes] { return io->Write(offset, buffer, bytes); },
      [io] { io->EndOperation(); });
}

void InProcessHost::CloseFileIO(QX_Resource file_io) {
  std::shared_ptr<LocalFileIO> io = resources_.Get<LocalFileIO>(file_io);
  // An unknown handle is ignored.
  if (io != nullptr) io->Close();
}

// Host: URL loading.

QX_Resource InProcessHost::CreateURLRequestInfo(QX_Instance instance) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateURLRequestInfo, &fault)) return 0;
  if (!IsLiveInstance(instance)) return 0;
  return resources_.Add(std::make_shared<LocalURLRequest>());
}

bool InProcessHost::SetURLRequestProperty(QX_Resource request,
                                          QX_URLRequestProperty property,
                                          const Var& value) {
  HostFault fault;
  if (TakeFault(HostCall::kSetURLRequestProperty, &fault)) return false;
  std::shared_ptr<LocalURLRequest> object =
      resources_.Get<LocalURLRequest>(request);
  return object != nullptr && object->SetProperty(property, value);
}

QX_Resource InProcessHost::CreateURLLoader(QX_Instance instance) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateURLLoader, &fault)) return 0;
  if (!IsLiveInstance(instance)) return 0;
  return resources_.Add(std::make_shared<LocalURLLoader>(options_.url_base));
}

int32_t InProcessHost::OpenURLLoader(QX_Resource loader, QX_Resource request,
                                     const CompletionCallback& callback) {
  std::shared_ptr<LocalURLLoader> object =
      resources_.Get<LocalURLLoader>(loader);
  std::shared_ptr<LocalURLRequest> info =
      resources_.Get<LocalURLRequest>(request);
  if (object == nullptr || info == nullptr) return QX_ERROR_BADRESOURCE;
  int32_t check = object->CheckOpen();
  if (check != QX_OK) return check;
  if (!object->BeginOperation()) return QX_ERROR_INPROGRESS;
  // The properties are copied now, so later changes to the request do not affect this load.
  LocalURLRequest::Properties properties = info->properties();
  return FinishAsync(
      HostCall::kOpenURLLoader, callback,
      [object, properties] { return object->Open(properties); },
      [object] { object->EndOperation(); });
}

int32_t InProcessHost::ReadURLResponseBody(QX_Resource loader, void* buffer,
                                           int32_t bytes,
                                           const CompletionCallback& callback) {
  std::shared_ptr<LocalURLLoader> object =
      resources_.Get<LocalURLLoader>(loader);
  if (object == nullptr) return QX_ERROR_BADRESOURCE;
  // Unlike file reads, URL body reads reject zero bytes.
  if (buffer == nullptr || bytes <= 0) return QX_ERROR_BADARGUMENT;
  int32_t check = object->CheckRead();
  if (check != QX_OK) return check;
  if (!object->BeginOperation()) return QX_ERROR_INPROGRESS;
  const int32_t piece = options_.url_read_piece_bytes;
  return FinishAsync(
      HostCall::kReadURLResponseBody, callback,
      [object, buffer, bytes, piece] {
        return object->Read(buffer, bytes, piece);
      },
      [object] { object->EndOperation(); });
}

bool InProcessHost::GetURLDownloadProgress(QX_Resource loader,
                                           int64_t* bytes_received,
                                           int64_t* total_bytes) {
  std::shared_ptr<LocalURLLoader> object =
      resources_.Get<LocalURLLoader>(loader);
  return object != nullptr &&
         object->GetDownloadProgress(bytes_received, total_bytes);
}

QX_Resource InProcessHost::GetURLResponseInfo(QX_Resource loader) {
  HostFault fault;
  if (TakeFault(HostCall::kGetURLResponseInfo, &fault)) return 0;
  std::shared_ptr<LocalURLLoader> object =
      resources_.Get<LocalURLLoader>(loader);
  if (object == nullptr) return 0;
  // 0 while the loader has no response yet; otherwise each call adds a new handle for the
  // response.
  std::shared_ptr<LocalURLResponse> response = object->response();
  if (response == nullptr) return 0;
  return resources_.Add(response);
}

Var InProcessHost::GetURLResponseProperty(QX_Resource response,
                                          QX_URLResponseProperty property) {
  std::shared_ptr<LocalURLResponse> object =
      resources_.Get<LocalURLResponse>(response);
  if (object == nullptr) return Var();
  return object->GetProperty(property);
}

void InProcessHost::CloseURLLoader(QX_Resource loader) {
  std::shared_ptr<LocalURLLoader> object =
      resources_.Get<LocalURLLoader>(loader);
  if (object != nullptr) object->Close();
}

// Host: audio.

uint32_t InProcessHost::RecommendSampleFrameCount(
    QX_Instance instance, QX_AudioSampleRate sample_rate,
    uint32_t requested_frames) {
  HostFault fault;
  if (TakeFault(HostCall::kRecommendSampleFrameCount, &fault)) return 0;
  // Instance 0 is accepted for the older configuration interface, which has no instance.
  if (instance != 0 && !IsLiveInstance(instance)) return 0;
  if (!IsSupportedRate(sample_rate)) return 0;
  // A nonzero recommended_frames option overrides the request; the value is then clamped, e.g. a
  // request below QX_AUDIO_MIN_SAMPLE_FRAME_COUNT comes back as that minimum.
  uint32_t frames = options_.recommended_frames != 0
                        ? options_.recommended_frames
                        : requested_frames;
  if (frames < QX_AUDIO_MIN_SAMPLE_FRAME_COUNT) {
    frames = QX_AUDIO_MIN_SAMPLE_FRAME_COUNT;
  }
  if (frames > QX_AUDIO_MAX_SAMPLE_FRAME_COUNT) {
    frames = QX_AUDIO_MAX_SAMPLE_FRAME_COUNT;
  }
  return frames;
}

QX_Resource InProcessHost::CreateAudioConfig(QX_Instance instance,
                                             QX_AudioSampleRate sample_rate,
                                             uint32_t sample_frame_count) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateAudioConfig, &fault)) return 0;
  if (!IsLiveInstance(instance) || !IsSupportedRate(sample_rate)) return 0;
  // Unlike the recommendation, an out-of-range count is rejected rather than clamped.
  if (sample_frame_count < QX_AUDIO_MIN_SAMPLE_FRAME_COUNT ||
      sample_frame_count > QX_AUDIO_MAX_SAMPLE_FRAME_COUNT) {
    return 0;
  }
  return resources_.Add(
      std::make_shared<AudioConfigResource>(sample_rate, sample_frame_count));
}

QX_AudioSampleRate InProcessHost::GetAudioConfigSampleRate(QX_Resource config) {
  std::shared_ptr<AudioConfigResource> object =
      resources_.Get<AudioConfigResource>(config);
  return object == nullptr ? QX_AUDIOSAMPLERATE_NONE : object->sample_rate();
}

uint32_t InProcessHost::GetAudioConfigSampleFrameCount(QX_Resource config) {
  std::shared_ptr<AudioConfigResource> object =
      resources_.Get<AudioConfigResource>(config);
  return object == nullptr ? 0 : object->frames();
}

QX_Resource InProcessHost::CreateAudio(QX_Instance instance, QX_Resource config,
                                       QX_AudioCallback callback,
                                       void* user_data) {
  HostFault fault;
  if (TakeFault(HostCall::kCreateAudio, &fault)) return 0;
  std::shared_ptr<AudioConfigResource> object =
      resources_.Get<AudioConfigResource>(config);
  if (!IsLiveInstance(instance) || object == nullptr || callback == nullptr) {
    return 0;
  }
  // The settings take the rate and frame count from the config when the stream is created, and
  // every stream writes to the host's one sink.
  AudioStream::Settings settings;
  settings.callback = callback;
  settings.user_data = user_data;
  settings.sample_rate = object->sample_rate();
  settings.frames = object->frames();
  settings.mode = options_.audio_mode;
  settings.capture_silence = options_.capture_silence;
  settings.sink = &sink_;
  return resources_.Add(std::make_shared<AudioStream>(settings));
}

bool InProcessHost::StartPlayback(QX_Resource audio) {
  HostFault fault;
  if (TakeFault(HostCall::kStartPlayback, &fault)) return false;
  std::shared_ptr<AudioStream> stream = resources_.Get<AudioStream>(audio);
  return stream != nullptr && stream->Start();
}

bool InProcessHost::StopPlayback(QX_Resource audio) {
  HostFault fault;
  if (TakeFault(HostCall::kStopPlayback, &fault)) return false;
  std::shared_ptr<AudioStream> stream = resources_.Get<AudioStream>(audio);
  // Stopping audio that is not in the table, or of another type, returns false.
  return stream != nullptr && stream->Stop();
}

}  // namespace qx
