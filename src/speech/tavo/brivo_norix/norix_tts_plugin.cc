/*
 * Turns voice-file loading and synthesis notifications into text events for the page. It builds
 * the synthesis stack once every file is loaded, and answers a pending start with "idle" or
 * "error". OnAllFilesLoaded first enters the loader's files into the in-memory file table, then
 * builds the engine, audio output, threading object and service only the first time. Each event is
 * formatted with snprintf and passes through Post, which drops it once shutdown has begun.
 * Shutdown stops the service before the parts it uses are released, and removes only this
 * instance's table entries.
 */
#include "speech/tavo/brivo_norix/norix_tts_plugin.h"

#include <cstdio>

#include "qx/var.h"
#include "speech/tavo/brivo_norix/engine_factory.h"
#include "speech/tavo/brivo_norix/norix_audio_output.h"
#include "speech/tavo/brivo_norix/norix_memory_file_resource.h"
#include "speech/tavo/brivo_norix/norix_tts_instance.h"
#include "speech/tavo/brivo_norix/plugin_print.h"

namespace speech_tavo_brivo_norix {

using speech::tavo::NorixMemoryFileResource;
using speech_client_synthesis_service::Threading;
using speech_client_synthesis_service::TtsService;

namespace {

// Long enough for every event: the longest is "event:" with two 11-digit
// integers and a time of at most 47 characters.
constexpr int kEventBytes = 100;

}  // namespace

NorixTtsPlugin::NorixTtsPlugin(NorixTtsInstance* instance)
    : instance_(instance),
      loader_(new TtsDataFileLoader(qx::InstanceHandle(instance), this)) {
  PluginPrint("NorixTtsPlugin ctor");
}

NorixTtsPlugin::~NorixTtsPlugin() { Shutdown(); }

void NorixTtsPlugin::Shutdown() {
  // Shutdown does its work once, so an explicit call followed by the destructor's call is
  // harmless.
  if (shut_down_) return;
  // The worker and the audio thread are gone once the service has stopped;
  // only then may the engine and the bytes it reads go.
  // Destroying the service waits for a worker that is still letting go of
  // a stopped utterance; its completion may still post until then.
  if (service_ != nullptr) service_->StopService();
  service_.reset();
  // From here on, Post drops every event, so nothing reaches the instance while the rest is torn
  // down.
  shut_down_ = true;
  engine_.reset();
  audio_output_.reset();
  threading_.reset();
  // Each entry is removed by both name and data pointer, so only the entries this instance added
  // go.
  for (const auto& entry : table_entries_) {
    NorixMemoryFileResource::RemoveFile(entry.first, entry.second);
  }
  table_entries_.clear();
  // The loader is released only after the table entries that point into its file data are gone.
  loader_.reset();
}

void NorixTtsPlugin::Post(const char* text) {
  if (shut_down_) return;
  instance_->PostMessage(qx::Var(text));
}

void NorixTtsPlugin::Reply(const char* text) { Post(text); }

void NorixTtsPlugin::OnProgressUpdate(int percent) {
  char event[kEventBytes];
  snprintf(event, sizeof(event), "%s:%d", "percent", percent);
  Post(event);
}

void NorixTtsPlugin::PostEnd(int utterance_id) {
  char event[kEventBytes];
  snprintf(event, sizeof(event), "%s:%d", "end", utterance_id);
  Post(event);
}

void NorixTtsPlugin::PostTimepoint(int utterance_id, float seconds, int value) {
  char event[kEventBytes];
  // For example, utterance 3 at 1.5 seconds with value 7 gives "event:3:1.500000:7".
  snprintf(event, sizeof(event), "%s:%d:%.6f:%d", "event", utterance_id,
           static_cast<double>(seconds), value);
  Post(event);
}

void NorixTtsPlugin::ExpectTimepoint(float seconds, int value) {
  // The id is read atomically; before any id is stored, it is -1.
  PostTimepoint(utterance_id_.load(), seconds, value);
}

void NorixTtsPlugin::FailRequestedStart() {
  // Only a pending start gets an answer, so repeated failures post a single "error".
  if (!start_requested_) return;
  start_requested_ = false;
  Reply("error");
}

void NorixTtsPlugin::OnLoadFailed() {
  PluginPrint("Loading the voice data failed; \"startService\" tries again.");
  FailRequestedStart();
}

bool NorixTtsPlugin::EnterFilesIntoTable() {
  for (int k = 0; k < loader_->file_count(); ++k) {
    const std::string& path = loader_->file_path(k);
    const uint8_t* data = loader_->file_data(k);
    bool entered = false;
    for (const auto& entry : table_entries_) {
      // A file counts as entered only when both its path and its data pointer match, so the same
      // path with new bytes is added again.
      if (entry.first == path && entry.second == data) entered = true;
    }
    if (entered) continue;
    // On refusal the loop stops, but the files already entered stay and are skipped on the next
    // attempt.
    if (!NorixMemoryFileResource::AddFile(path, data, loader_->file_size(k))) {
      PluginPrint(
          "ERROR: Cannot serve %s to the engine: the file table holds "
          "at most %d files.",
          path.c_str(), NorixMemoryFileResource::kMaxFiles);
      return false;
    }
    table_entries_.push_back({path, data});
  }
  return true;
}

bool NorixTtsPlugin::BuildStack() {
  std::unique_ptr<speech_client_synthesis_service::TtsEngine> engine =
      CreateEngine(project_file_, prefix_);
  // When there is no engine nothing else is built, so initialized_ stays false and the next
  // completed load tries again.
  if (engine == nullptr) return false;
  // The engine is stored before the service is made, because the service receives its raw pointer.
  engine_ = std::move(engine);
  PluginPrint("Creating service");
  audio_output_.reset(new NorixAudioOutput(instance_, chunk_size_));
  threading_.reset(new Threading);
  service_.reset(
      new TtsService(engine_.get(), audio_output_.get(), threading_.get()));
  service_->set_timepoint_listener(this);
  return true;
}

void NorixTtsPlugin::OnAllFilesLoaded() {
  PluginPrint("Finished all files, loading engine");
  if (!EnterFilesIntoTable()) {
    FailRequestedStart();
    return;
  }
  // The stack is built once; later loads only add new files to the table.
  if (!initialized_) {
    if (!BuildStack()) {
      FailRequestedStart();
      return;
    }
    initialized_ = true;
  }
  if (start_requested_) {
    PluginPrint("Starting service");
    start_requested_ = false;
    Reply(service_->StartService() ? "idle" : "error");
  }
  PluginPrint("Done");
}

}  // namespace speech_tavo_brivo_norix
