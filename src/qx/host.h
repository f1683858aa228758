// The host a module runs in: the plug-in platform's side of the interface.
//
// Module code never calls a Host directly; it uses the qx wrapper classes
// (Module, Instance, Core, FileSystem, FileRef, FileIO, URLRequestInfo,
// URLLoader, URLResponseInfo, AudioConfig, Audio), which reach the current
// host through GetHost(). A host implementation (InProcessHost on this
// machine) installs itself with SetHost for as long as it exists.
//
// Resources are reference counted handles. The wrappers hold one reference
// each; a create call returns the first reference.
//
// Asynchronous calls follow the rule of completion_callback.h: the callback
// runs exactly once, on the main thread, if and only if the call returned
// QX_OK_COMPLETIONPENDING. Buffers passed to reads must stay valid until the
// callback has run.

#ifndef QX_HOST_H_
#define QX_HOST_H_

#include <cstdint>

#include "qx/completion_callback.h"
#include "qx/qx_types.h"
#include "qx/var.h"

namespace qx {

class Host {
 public:
  virtual ~Host() = default;

  // True when the host offers the interface, named with its version
  // (QXB_CORE_INTERFACE, ...).
  virtual bool HasInterface(const char* name) = 0;

  virtual void AddRefResource(QX_Resource resource) = 0;
  virtual void ReleaseResource(QX_Resource resource) = 0;

  // Core.
  virtual bool IsMainThread() = 0;
  // Runs the callback on the main thread after at least `delay_ms`, with
  // `result`. Callable from any thread; the callback always runs.
  virtual void CallOnMainThread(int32_t delay_ms,
                                const CompletionCallback& callback,
                                int32_t result) = 0;

  // Messaging: sends a value to the page script of the instance.
  virtual void PostMessage(QX_Instance instance, const Var& message) = 0;

  // File systems.
  virtual QX_Resource CreateFileSystem(QX_Instance instance,
                                       QX_FileSystemType type) = 0;
  virtual int32_t OpenFileSystem(QX_Resource file_system, int64_t expected_size,
                                 const CompletionCallback& callback) = 0;

  // File references: absolute paths inside a file system ("/a/b.dat").
  virtual QX_Resource CreateFileRef(QX_Resource file_system,
                                    const char* path) = 0;
  virtual Var GetFileRefName(QX_Resource file_ref) = 0;
  virtual Var GetFileRefPath(QX_Resource file_ref) = 0;
  virtual QX_Resource GetFileRefParent(QX_Resource file_ref) = 0;
  virtual int32_t MakeDirectory(QX_Resource file_ref, int32_t flags,
                                const CompletionCallback& callback) = 0;
  virtual int32_t DeleteFileRef(QX_Resource file_ref,
                                const CompletionCallback& callback) = 0;

  // File I/O.
  virtual QX_Resource CreateFileIO(QX_Instance instance) = 0;
  virtual int32_t OpenFileIO(QX_Resource file_io, QX_Resource file_ref,
                             int32_t open_flags,
                             const CompletionCallback& callback) = 0;
  virtual int32_t QueryFileIO(QX_Resource file_io, QX_FileInfo* info,
                              const CompletionCallback& callback) = 0;
  virtual int32_t ReadFileIO(QX_Resource file_io, int64_t offset, char* buffer,
                             int32_t bytes,
                             const CompletionCallback& callback) = 0;
  virtual int32_t WriteFileIO(QX_Resource file_io, int64_t offset,
                              const char* buffer, int32_t bytes,
                              const CompletionCallback& callback) = 0;
  virtual void CloseFileIO(QX_Resource file_io) = 0;

  // URL requests, loaders and responses.
  virtual QX_Resource CreateURLRequestInfo(QX_Instance instance) = 0;
  virtual bool SetURLRequestProperty(QX_Resource request,
                                     QX_URLRequestProperty property,
                                     const Var& value) = 0;
  virtual QX_Resource CreateURLLoader(QX_Instance instance) = 0;
  virtual int32_t OpenURLLoader(QX_Resource loader, QX_Resource request,
                                const CompletionCallback& callback) = 0;
  virtual int32_t ReadURLResponseBody(QX_Resource loader, void* buffer,
                                      int32_t bytes,
                                      const CompletionCallback& callback) = 0;
  virtual bool GetURLDownloadProgress(QX_Resource loader,
                                      int64_t* bytes_received,
                                      int64_t* total_bytes) = 0;
  virtual QX_Resource GetURLResponseInfo(QX_Resource loader) = 0;
  virtual Var GetURLResponseProperty(QX_Resource response,
                                     QX_URLResponseProperty property) = 0;
  virtual void CloseURLLoader(QX_Resource loader) = 0;

  // Audio. `instance` 0 asks in the manner of the older configuration
  // interface, which knows no instance.
  virtual uint32_t RecommendSampleFrameCount(QX_Instance instance,
                                             QX_AudioSampleRate sample_rate,
                                             uint32_t requested_frames) = 0;
  virtual QX_Resource CreateAudioConfig(QX_Instance instance,
                                        QX_AudioSampleRate sample_rate,
                                        uint32_t sample_frame_count) = 0;
  virtual QX_AudioSampleRate GetAudioConfigSampleRate(QX_Resource config) = 0;
  virtual uint32_t GetAudioConfigSampleFrameCount(QX_Resource config) = 0;
  virtual QX_Resource CreateAudio(QX_Instance instance, QX_Resource config,
                                  QX_AudioCallback callback,
                                  void* user_data) = 0;
  virtual bool StartPlayback(QX_Resource audio) = 0;
  // Once this returns, the audio callback is not running and will not run
  // until playback starts again (unless called from the callback itself).
  virtual bool StopPlayback(QX_Resource audio) = 0;
};

// The current host, or null when none exists.
Host* GetHost();
// Installs (or, with null, removes) the current host.
void SetHost(Host* host);

}  // namespace qx

#endif  // QX_HOST_H_
