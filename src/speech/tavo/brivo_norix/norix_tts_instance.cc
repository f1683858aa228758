/*
 * Turns string messages from the page into calls on the controller, its data-file loader and its
 * synthesis service. HandleMessage splits each message, finds the command name in a fixed table
 * and calls the matching handler with the remaining fields. Each handler checks the argument count
 * and any numbers, then acts and answers through plugin_.Reply. StartService either begins loading
 * queued files, answering "loading" and marking a start as wanted, or starts the service at once.
 * PostMessage sends from the main thread directly and defers any other caller to the main thread
 * through callback_factory_, which the destructor cancels only after the controller has shut down.
 */
#include "speech/tavo/brivo_norix/norix_tts_instance.h"

#include <limits>
#include <memory>
#include <utility>

#include "speech/client/synthesis_service/utterance.h"
#include "speech/tavo/brivo_norix/page_message.h"
#include "speech/tavo/brivo_norix/plugin_print.h"

namespace speech_tavo_brivo_norix {

using speech_client_synthesis_service::ServiceStatus;
using speech_client_synthesis_service::TtsService;
using speech_client_synthesis_service::Utterance;
using speech_client_synthesis_service::UtteranceSettings;

namespace {

// Narrows a finite page number to single precision. A value beyond the float
// range (the page may send 1e308) has no float of its own, and converting it
// is undefined; it becomes an infinity of its sign, which the service
// refuses like any other value outside 0 to 1.
float NarrowToFloat(double value) {
  // Every float converts exactly to double, so the comparisons are exact. For example, 1e308 is
  // above about 3.4e38 and yields +infinity, while kMax itself converts unchanged.
  const double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

// Each embedding gets its own instance, bound to this module; PostMessage later asks the module
// for the core.
qx::Instance* NorixTtsModule::CreateInstance(QX_Instance instance) {
  return new NorixTtsInstance(instance, this);
}

qx::Module* CreateNorixTtsModule() { return new NorixTtsModule; }

NorixTtsInstance::NorixTtsInstance(QX_Instance instance, qx::Module* module)
    : qx::Instance(instance),
      module_(module),
      callback_factory_(this),
      plugin_(this) {}

NorixTtsInstance::~NorixTtsInstance() {
  // The service's threads may post until it has stopped; stop it while this
  // object is whole.
  plugin_.Shutdown();
  // This cancels every callback the factory made, including any made while the controller shut
  // down, so no deferred SendPendingReply runs on a destroyed instance.
  callback_factory_.CancelAll();
}

bool NorixTtsInstance::Init(uint32_t /*argc*/, const char* /*argn*/[],
                            const char* /*argv*/[]) {
  PluginPrint("NorixTtsPlugin::Init");
  return true;
}

void NorixTtsInstance::PostMessage(const qx::Var& message) {
  // With no module or no core there is no way to reach the main thread, so the message is posted
  // directly.
  qx::Core* core = module_ == nullptr ? nullptr : module_->core();
  if (core == nullptr || core->IsMainThread()) {
    qx::Instance::PostMessage(message);
    return;
  }
  // On the main thread SendPendingReply calls PostMessage again, and this time it takes the direct
  // branch.
  core->CallOnMainThread(0, callback_factory_.NewCallback(
                                &NorixTtsInstance::SendPendingReply, message));
}

void NorixTtsInstance::SendPendingReply(int32_t /*result*/, qx::Var message) {
  PostMessage(message);
}

void NorixTtsInstance::HandleMessage(const qx::Var& message) {
  // Non-string messages are dropped without any reply.
  if (!message.is_string()) return;
  PluginPrint("NorixTtsInstance::HandleMessage: '%s'",
              message.AsString().c_str());
  const PageMessage parsed = SplitPageMessage(message.AsString());
  typedef void (NorixTtsInstance::*Handler)(const Args&);
  static const struct {
    const char* name;
    Handler handler;
  } kCommands[] = {
      {"startService", &NorixTtsInstance::StartService},
      {"speak", &NorixTtsInstance::Speak},
      {"stop", &NorixTtsInstance::Stop},
      {"status", &NorixTtsInstance::Status},
      {"stopService", &NorixTtsInstance::StopService},
      {"addDataFile", &NorixTtsInstance::AddDataFile},
      {"removeDataFile", &NorixTtsInstance::RemoveDataFile},
      {"addMemoryFile", &NorixTtsInstance::AddMemoryFile},
      {"setProjectFileAndPrefix", &NorixTtsInstance::SetProjectFileAndPrefix},
      {"closeAudioChannel", &NorixTtsInstance::CloseAudioChannel},
  };
  // The search is a linear scan over ten names and is case-sensitive, so "Status" is unknown and
  // gets "error".
  for (const auto& command : kCommands) {
    if (parsed.command == command.name) {
      (this->*command.handler)(parsed.args);
      return;
    }
  }
  // An unknown command gets "error" too, so that a page waiting for an
  // answer is not left hanging.
  PluginPrint("NorixTtsInstance::HandleMessage no method");
  plugin_.Reply("error");
}

void NorixTtsInstance::StartService(const Args& args) {
  PluginPrint("NorixTtsPlugin::StartService");
  // A single argument sets the chunk size before any start, within 64 to 65535. "63" and "65536"
  // leave the current size unchanged, and so does "12x", because the parse fails.
  if (args.size() == 1) {
    int32_t frames;
    if (ParseInt32(args[0], &frames) && frames >= 64 && frames <= 65535) {
      PluginPrint("Setting chunk size to %d.", frames);
      plugin_.set_chunk_size(frames);
    } else {
      PluginPrint(
          "Ignoring chunk size '%s': it must be a number from 64 to "
          "65535.",
          args[0].c_str());
    }
  } else if (!args.empty()) {
    PluginPrint("Ignoring %d arguments to StartService.",
                static_cast<int>(args.size()));
  }
  PluginPrint("Start");
  TtsDataFileLoader* loader = plugin_.loader();
  // A start during a load does not begin a second load. It only marks the start as wanted and
  // answers "loading" again.
  if (loader->loading()) {
    PluginPrint("Still loading; the service starts when loading is done.");
    plugin_.set_start_requested(true);
    plugin_.Reply("loading");
    return;
  }
  // A load runs when the controller was never set up or when files were queued since the last one.
  // If the load cannot begin, the answer is "error" at once; otherwise the start is left pending
  // behind the load.
  if (!plugin_.initialized() || loader->has_unloaded_files()) {
    if (!loader->StartLoading()) {
      plugin_.Reply("error");
      return;
    }
    PluginPrint("OK, waiting for filesystem to open");
    if (!plugin_.initialized()) {
      PluginPrint("Won't start yet, because not initialized.");
    }
    plugin_.set_start_requested(true);
    plugin_.Reply("loading");
    return;
  }
  // Everything is loaded, so the pending flag is cleared and the service's own start result
  // becomes the reply.
  plugin_.set_start_requested(false);
  plugin_.Reply(plugin_.service()->StartService() ? "idle" : "error");
}

void NorixTtsInstance::Speak(const Args& args) {
  PluginPrint("Speak args=%d", static_cast<int>(args.size()));
  // The six fields are rate, pitch, volume, id, text and lower-case text. A wrong count gets the
  // same "error" as an uninitialized controller.
  if (!plugin_.initialized() || args.size() != 6) {
    PluginPrint("Can't speak, because not initialized.");
    plugin_.Reply("error");
    return;
  }
  double rate, pitch, volume;
  int32_t id;
  // NaN, infinities and text are refused, and the id must be a 32-bit integer, so "1.5" fails.
  if (!ParseFiniteDouble(args[0], &rate) ||
      !ParseFiniteDouble(args[1], &pitch) ||
      !ParseFiniteDouble(args[2], &volume) || !ParseInt32(args[3], &id)) {
    PluginPrint(
        "Can't speak: rate, pitch and volume must be numbers and the "
        "utterance id an integer.");
    plugin_.Reply("error");
    return;
  }
  TtsService* service = plugin_.service();
  if (!service->running()) {
    PluginPrint("Can't speak, because the service is not running.");
    plugin_.Reply("error");
    return;
  }
  const std::string& text = args[4];

  // The listener pointers are taken before the callback moves into settings->completion. After the
  // move, callback is null, and the settings object owns the listener the pointers refer to.
  std::unique_ptr<UtteranceCallback> callback(
      new UtteranceCallback(&plugin_, id));
  std::unique_ptr<UtteranceSettings> settings(new UtteranceSettings);
  settings->timepoint_listener = callback.get();
  settings->failure_listener = callback.get();
  settings->completion = std::move(callback);
  settings->reserved = 0;
  // The page's numbers are rescaled. Rate 0.5 becomes 0.25, pitch 1 becomes 1 × 0.25 + 0.25 = 0.5,
  // and volume 1 stays 1.0.
  settings->rate = NarrowToFloat(rate * 0.5);
  settings->pitch = NarrowToFloat(pitch * 0.25 + 0.25);
  settings->volume = NarrowToFloat(volume);
  std::unique_ptr<Utterance> utterance(new Utterance);
  utterance->text = text;
  // The lower-case copy goes with its own utterance: a later "speak" must
  // not change how a queued one is lower-cased.
  utterance->lowercase_text = args[5];
  utterance->has_lowercase_text = true;
  utterance->voice_index = 0;
  utterance->settings = std::move(settings);
  plugin_.set_utterance_id(id);
  // The utterance is moved into the call whether or not the service accepts it. Only an accepted
  // one answers "busy".
  if (!service->Speak(std::move(utterance))) {
    PluginPrint("Can't speak, because the service is not running.");
    plugin_.Reply("error");
    return;
  }
  plugin_.Reply("busy");
}

// Stop, StopService and CloseAudioChannel send no reply, and each tolerates a missing service.
void NorixTtsInstance::Stop(const Args& /*args*/) {
  TtsService* service = plugin_.service();
  if (service != nullptr) service->Stop();
}

void NorixTtsInstance::Status(const Args& /*args*/) {
  TtsService* service = plugin_.service();
  // A missing service counts as stopped, and a stopped service answers "error" rather than a
  // status word of its own.
  const ServiceStatus status =
      service == nullptr ? ServiceStatus::kStopped : service->Status();
  switch (status) {
    case ServiceStatus::kStopped:
      plugin_.Reply("error");
      break;
    case ServiceStatus::kIdle:
      plugin_.Reply("idle");
      break;
    case ServiceStatus::kBusy:
      plugin_.Reply("busy");
      break;
  }
}

void NorixTtsInstance::StopService(const Args& /*args*/) {
  TtsService* service = plugin_.service();
  if (service != nullptr) service->StopService();
}

void NorixTtsInstance::CloseAudioChannel(const Args& /*args*/) {
  TtsService* service = plugin_.service();
  if (service != nullptr) service->CloseAudioChannel();
}

// Shared by addDataFile and addMemoryFile, which take the fields url, path, md5 and size. Only the
// size is parsed here; the loader checks the rest. Success sends no reply.
void NorixTtsInstance::AddFile(int32_t kind, const char* name,
                               const Args& args) {
  PluginPrint("%s args=%d", name, static_cast<int>(args.size()));
  if (args.size() != 4) {
    PluginPrint("Wrong number of arguments to %s", name);
    plugin_.Reply("error");
    return;
  }
  int64_t size;
  if (!ParseInt64(args[3], &size)) {
    PluginPrint("Bad size '%s' in %s", args[3].c_str(), name);
    plugin_.Reply("error");
    return;
  }
  if (!plugin_.loader()->AddFile(kind, args[0], args[1], args[2], size)) {
    plugin_.Reply("error");
  }
}

void NorixTtsInstance::AddDataFile(const Args& args) {
  AddFile(TtsDataFileInfo::kDataFile, "AddDataFile", args);
}

void NorixTtsInstance::AddMemoryFile(const Args& args) {
  AddFile(TtsDataFileInfo::kMemoryFile, "AddMemoryFile", args);
}

void NorixTtsInstance::RemoveDataFile(const Args& args) {
  PluginPrint("RemoveDataFile args=%d", static_cast<int>(args.size()));
  if (args.size() != 1) {
    PluginPrint("Wrong number of arguments to RemoveDataFile");
    plugin_.Reply("error");
    return;
  }
  // The deletion is only queued here; a refused path answers "error", and success sends no reply.
  if (!plugin_.loader()->AddDeletion(args[0])) {
    plugin_.Reply("error");
    return;
  }
  PluginPrint("Queued delete %s", args[0].c_str());
}

void NorixTtsInstance::SetProjectFileAndPrefix(const Args& args) {
  PluginPrint("SetProjectFileAndPrefix args=%d", static_cast<int>(args.size()));
  if (args.size() != 2) {
    PluginPrint("Wrong number of arguments to SetProjectFileAndPrefix");
    plugin_.Reply("error");
    return;
  }
  // An empty prefix is accepted, and no reply is sent.
  plugin_.SetProjectFileAndPrefix(args[0], args[1]);
}

}  // namespace speech_tavo_brivo_norix
