// The per-instance controller of the plug-in: the state the page's commands
// act on, the build of the synthesis stack once every voice file is loaded,
// and the page events it turns notifications into:
//
//   "percent:<n>"                 download progress (the loader)
//   "event:<id>:<seconds>:<value>" a timing point of utterance <id>
//   "end:<id>"                    utterance <id> has been played
//
// Every event leaves through the instance's PostMessage, which moves it to
// the main thread. The engine comes from CreateEngine (engine_factory.h).

#ifndef SPEECH_TAVO_BRIVO_NORIX_NORIX_TTS_PLUGIN_H_
#define SPEECH_TAVO_BRIVO_NORIX_NORIX_TTS_PLUGIN_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "speech/client/synthesis_service/audio_output.h"
#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_engine.h"
#include "speech/client/synthesis_service/tts_service.h"
#include "speech/client/synthesis_service/tts_timepoint_listener.h"
#include "speech/tavo/brivo_norix/tts_data_file_loader.h"

namespace speech_tavo_brivo_norix {

class NorixTtsInstance;

class NorixTtsPlugin
    : public TtsDataFileListener,
      public speech_client_synthesis_service::TtsTimepointListener {
 public:
  static constexpr int kDefaultChunkFrames = 4096;

  explicit NorixTtsPlugin(NorixTtsInstance* instance);
  // Shuts down first.
  ~NorixTtsPlugin() override;

  NorixTtsPlugin(const NorixTtsPlugin&) = delete;
  NorixTtsPlugin& operator=(const NorixTtsPlugin&) = delete;

  // Stops the service and releases the engine, the audio output, the file
  // table entries and the loaded files. No event is sent afterwards.
  void Shutdown();

  // TtsDataFileListener (main thread).
  void OnAllFilesLoaded() override;
  void OnProgressUpdate(int percent) override;
  void OnLoadFailed() override;

  // TtsTimepointListener: a timing point of a request that carries no
  // utterance of its own, posted with the id of the latest "speak".
  void ExpectTimepoint(float seconds, int value) override;

  // Posts "end:<id>" and "event:<id>:<seconds>:<value>" (any thread).
  void PostEnd(int utterance_id);
  void PostTimepoint(int utterance_id, float seconds, int value);

  // Replies to the page (any thread).
  void Reply(const char* text);

  bool initialized() const { return initialized_; }
  bool start_requested() const { return start_requested_; }
  void set_start_requested(bool requested) { start_requested_ = requested; }
  int chunk_size() const { return chunk_size_; }
  void set_chunk_size(int frames) { chunk_size_ = frames; }
  int utterance_id() const { return utterance_id_.load(); }
  void set_utterance_id(int id) { utterance_id_.store(id); }
  const std::string& project_file() const { return project_file_; }
  const std::string& prefix() const { return prefix_; }
  void SetProjectFileAndPrefix(const std::string& project_file,
                               const std::string& prefix) {
    project_file_ = project_file;
    prefix_ = prefix;
  }

  TtsDataFileLoader* loader() { return loader_.get(); }
  // Null until the stack is built.
  speech_client_synthesis_service::TtsService* service() {
    return service_.get();
  }
  speech_client_synthesis_service::TtsEngine* engine() { return engine_.get(); }

 private:
  // Enters the loaded files that are not in the in-memory file table yet;
  // false when the table refuses one.
  bool EnterFilesIntoTable();
  // Makes the engine, the audio output, the threading object and the
  // service; false when there is no engine.
  bool BuildStack();
  // Answers a start that is waiting with "error".
  void FailRequestedStart();
  void Post(const char* text);

  NorixTtsInstance* const instance_;
  bool initialized_ = false;
  bool start_requested_ = false;
  int chunk_size_ = kDefaultChunkFrames;
  std::unique_ptr<speech_client_synthesis_service::Threading> threading_;
  std::unique_ptr<speech_client_synthesis_service::TtsEngine> engine_;
  std::unique_ptr<speech_client_synthesis_service::AudioOutput> audio_output_;
  std::unique_ptr<speech_client_synthesis_service::TtsService> service_;
  std::atomic<int> utterance_id_{-1};
  std::unique_ptr<TtsDataFileLoader> loader_;
  std::string project_file_;
  std::string prefix_;
  // The in-memory file table entries made for this instance (name, bytes).
  std::vector<std::pair<std::string, const uint8_t*>> table_entries_;
  bool shut_down_ = false;
};

// The completion callback of one queued utterance, and the listener of its
// timing points and of its failure: all carry its own id.
class UtteranceCallback
    : public speech_client_synthesis_service::Runnable,
      public speech_client_synthesis_service::TtsTimepointListener,
      public speech_client_synthesis_service::UtteranceFailureListener {
 public:
  UtteranceCallback(NorixTtsPlugin* plugin, int utterance_id)
      : plugin_(plugin), utterance_id_(utterance_id) {}

  // Posts "end:<id>" (host audio thread, or the thread that stopped it).
  void Run() override { plugin_->PostEnd(utterance_id_); }
  // Posts "event:<id>:..." (worker thread).
  void ExpectTimepoint(float seconds, int value) override {
    plugin_->PostTimepoint(utterance_id_, seconds, value);
  }
  // Posts "error" (worker thread); "end:<id>" follows as usual.
  void OnSynthesisFailed(int /*result*/) override { plugin_->Reply("error"); }

  int utterance_id() const { return utterance_id_; }

 private:
  NorixTtsPlugin* const plugin_;
  const int utterance_id_;
};

}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_NORIX_TTS_PLUGIN_H_
