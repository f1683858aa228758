// The plug-in module and its instances: the module's front door.
//
// The host makes one NorixTtsModule per process and one NorixTtsInstance per
// embedding in a page. An instance receives string messages from the page,
// splits each into a command and its arguments (page_message.h), carries the
// command out on its controller (NorixTtsPlugin), its data-file loader and
// its synthesis service, and answers with "idle", "busy", "loading" or
// "error". Commands:
//
//   startService[:chunk frames]      load what is queued, then start
//   speak:rate:pitch:volume:id:text:lower-case text
//   stop, status, stopService, closeAudioChannel
//   addDataFile:url:path:md5:size    a file cached in the host's file system
//   addMemoryFile:url:path:md5:size  a file fetched into memory only
//   removeDataFile:path              delete a cached file
//   setProjectFileAndPrefix:project file:path prefix
//
// Everything runs on the host's main thread except PostMessage, which any
// thread may call: off the main thread it hands the message to the main
// thread first. Bad input (wrong argument counts, numbers that do not parse,
// unsafe paths) gets a printed line and "error"; nothing ends the process.

#ifndef SPEECH_TAVO_BRIVO_NORIX_NORIX_TTS_INSTANCE_H_
#define SPEECH_TAVO_BRIVO_NORIX_NORIX_TTS_INSTANCE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "qx/completion_callback.h"
#include "qx/instance.h"
#include "qx/module.h"
#include "qx/var.h"
#include "speech/tavo/brivo_norix/norix_tts_plugin.h"

namespace speech_tavo_brivo_norix {

class NorixTtsModule : public qx::Module {
 public:
  qx::Instance* CreateInstance(QX_Instance instance) override;
};

// What the host calls to make the module.
qx::Module* CreateNorixTtsModule();

class NorixTtsInstance : public qx::Instance {
 public:
  NorixTtsInstance(QX_Instance instance, qx::Module* module);
  ~NorixTtsInstance() override;

  bool Init(uint32_t argc, const char* argn[], const char* argv[]) override;
  void HandleMessage(const qx::Var& message) override;
  void PostMessage(const qx::Var& message) override;

  NorixTtsPlugin* plugin() { return &plugin_; }

 private:
  typedef std::vector<std::string> Args;

  void StartService(const Args& args);
  void Speak(const Args& args);
  void Stop(const Args& args);
  void Status(const Args& args);
  void StopService(const Args& args);
  void AddDataFile(const Args& args);
  void RemoveDataFile(const Args& args);
  void AddMemoryFile(const Args& args);
  void SetProjectFileAndPrefix(const Args& args);
  void CloseAudioChannel(const Args& args);
  void AddFile(int32_t kind, const char* name, const Args& args);

  // Sends a message that was posted off the main thread.
  void SendPendingReply(int32_t result, qx::Var message);

  qx::Module* const module_;
  // Declared before plugin_: the controller's last events may still be made
  // into callbacks while it shuts down.
  qx::CompletionCallbackFactory<NorixTtsInstance> callback_factory_;
  NorixTtsPlugin plugin_;
};

}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_NORIX_TTS_INSTANCE_H_
