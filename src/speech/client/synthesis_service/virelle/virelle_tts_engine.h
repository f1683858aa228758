// VirelleTtsEngine: the service's engine. Init loads the voice project
// through its file factory (the plug-in's in-memory file table), has the
// synthesizer and the text normaliser built and describes the one voice;
// Synthesize turns a request into a markup sentence, a normalised utterance and
// 16-bit mono audio delivered chunk by chunk, with timing points on the side.
// Init also routes the engine logger's warnings and errors into the service
// log.
//
// Init runs on the main thread before the service's worker starts;
// Synthesize runs on the worker, one request at a time; the utterance of a
// stopped request is freed on a thread of the engine's own.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TTS_ENGINE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TTS_ENGINE_H_

#include <memory>
#include <string>

#include "speech/client/synthesis_service/release_queue.h"
#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_engine.h"
#include "speech/client/synthesis_service/virelle/virelle_timepoints.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"

namespace speech_client_synthesis_service {

class VirelleTtsRequest;

class VirelleTtsEngine : public TtsEngine {
 public:
  // `project_file` names the project among the files `files` opens; the data
  // files it names are looked up under `prefix` + "/" (no prefix when
  // empty).
  VirelleTtsEngine(
      const std::string& project_file, const std::string& prefix,
      std::unique_ptr<speech::tavo::FileResourceFactoryBase> files);
  ~VirelleTtsEngine() override;

  // Releases what an earlier Init built, then loads the voice; kTtsSuccess,
  // or kTtsFailure after a service log line.
  int Init() override;
  int Shutdown() override;
  int Stop() override { return kTtsSuccess; }
  int GetVoiceCount() const override { return synthesizer_ != nullptr; }
  const TtsVoiceInfo* GetVoiceInfo(int voice) const override {
    return voice == 0 ? &voice_info_ : nullptr;
  }
  int GetProperty(int /*voice*/, const char* /*name*/,
                  const char** /*value*/) const override {
    return kTtsUnsupportedProperty;
  }
  // The voice's rate, whatever the index.
  int GetSampleRate(int /*voice*/) const override {
    return voice_info_.sample_rate;
  }
  int Synthesize(const TtsRequest& request,
                 TtsGenericDataReceiver<short>* receiver, short* buffer,
                 int buffer_frames, int* frames_out) override;

  // The engine logger's callback: warnings and errors become service log
  // lines, with the last query appended once a request has been made (its
  // first 1000 bytes and its length when longer).
  static void TavoLoggerCallback(speech::tavo::LogLevel level,
                                 const char* component, const char* message);

 private:
  // Releases the holder, the text normaliser and the synthesizer.
  void Release();
  // Reads the voice description from the project and the parameters.
  bool DescribeVoice(const speech::tavo::ProjectFile& project);
  // Normalises and speaks one piece of the request (the whole request but
  // for a long text): the markup sentence, else the tavo2 one; `query`
  // names the request in log lines.
  int SpeakPiece(VirelleTtsRequest* request,
                 speech::tavo::markup::Sentence* markup,
                 speech::tavo::Sentence* tavo2, const std::string& query,
                 bool last_piece, TtsGenericDataReceiver<short>* receiver,
                 short* buffer, int buffer_frames, int* frames_out) const;
  // The outcome of a piece: a stopped piece's utterance and streaming
  // state are handed to `releases_`, whose thread frees them while the
  // worker goes on.
  int EndPiece(int status,
               std::unique_ptr<speech::tavo::SynthesisOutput> output,
               std::unique_ptr<speech::tavo::SynthesisState> state) const;
  // The streaming loop of one piece; kTtsSuccess or kTtsFailure. The
  // receiver hears Done after the last piece, or once the receiver stopped
  // or the piece failed after streaming; `frames_out` grows by the
  // piece's frames.
  int Stream(VirelleTtsRequest* request, speech::tavo::SynthesisOutput* output,
             speech::tavo::SynthesisState* state, bool last_piece,
             TtsGenericDataReceiver<short>* receiver, short* buffer,
             int buffer_frames, int* frames_out) const;
  // Reports the timing points that the audio made so far completes, through
  // the request's `timepoints`; false when the timing info cannot be made.
  bool ReportChunkTimepoints(const speech::tavo::SynthesisOutput& output,
                             bool last_chunk, ChunkTimepoints* timepoints,
                             VirelleTtsRequest* request) const;

  const std::string project_file_;
  const std::string prefix_;
  const std::unique_ptr<speech::tavo::FileResourceFactoryBase> files_;
  TtsVoiceInfo voice_info_;
  std::unique_ptr<speech::tavo::ProjectResourceHolder> resources_;
  std::unique_ptr<speech::tavo::TextNormalizer> text_normalizer_;
  std::unique_ptr<speech::tavo::Synthesizer> synthesizer_;
  // A stopped request's utterance takes up to a tenth of a second to free
  // (hundreds of thousands of small allocations); it is freed here, so that
  // the service can report the stop and take the next request at once.
  Threading threading_;
  const std::unique_ptr<ReleaseQueue> releases_;
};

// Scales 16-bit samples for a volume in [0, 1]: 1 leaves them, 0 silences,
// and between the gain is 10^(2.5 * (volume - 1)); results are clamped to
// the 16-bit range and truncated toward zero.
void ApplyVolume(float volume, short* samples, int count);

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TTS_ENGINE_H_
