// The engine's own form of one request, built by VirelleTtsEngine::Synthesize
// from the service's TtsRequest: plain text or a ready-made markup sentence
// from an engine-specific request, rate and pitch as a voice modification,
// the volume and the timing-point listener.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TTS_REQUEST_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TTS_REQUEST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "speech/client/synthesis_service/tts_request.h"
#include "speech/tavo/public/virelle_markup.pb.h"
#include "speech/tavo/public/voice_mod.pb.h"
#include "speech/tavo2/public/virelle_markup.pb.h"

namespace speech_client_synthesis_service {

class VirelleTtsRequest : public TtsRequestInterface {
 public:
  VirelleTtsRequest() = default;
  VirelleTtsRequest(const VirelleTtsRequest&) = delete;
  VirelleTtsRequest& operator=(const VirelleTtsRequest&) = delete;
  ~VirelleTtsRequest() override = default;

  // The engine has one voice: index 0 succeeds, any other logs and fails.
  int SetVoice(const TtsEngine* engine, int voice) override;
  // Keeps the pointer; the caller's text must outlive the request.
  void SetText(const char* text) override;
  // As above, with the string's length: zero bytes in it are kept.
  void SetText(const std::string& text);
  // Takes the one sentence of the request's TavoRequest extension (a copy)
  // and drops the text; kTtsFailure with an error line when the extension
  // is missing or holds both sentences or neither.
  int SetEngineSpecific(
      const speech::SynthesisEngineSpecificRequest* request) override;
  // Rate and pitch in [0, 1] become the voice modification's duration and
  // pitch factors (0.5 is 1.0); anything else is kTtsValueOutOfRange.
  int SetRate(float rate) override;
  int SetPitch(float pitch) override;
  // Kept unchecked.
  int SetVolume(float volume) override;
  // No property is supported: kTtsUnsupportedSetting.
  int SetProperty(const char* name, const char* value) override;
  int SetTimepointListener(TtsTimepointListener* listener) override;

  const char* text() const { return text_; }
  size_t text_size() const { return text_size_; }
  const speech::tavo::markup::Sentence* markup_sentence() const {
    return markup_sentence_.get();
  }
  const speech::tavo::Sentence* tavo2_sentence() const {
    return tavo2_sentence_.get();
  }
  const speech::tavo::VoiceMod& voice_mod() const { return voice_mod_; }
  bool has_voice_mod() const { return has_voice_mod_; }
  float volume() const { return volume_; }
  TtsTimepointListener* timepoint_listener() const {
    return timepoint_listener_;
  }
  int last_timepoint_value() const { return last_timepoint_value_; }
  void set_last_timepoint_value(int value) { last_timepoint_value_ = value; }

  // A long text spoken piece by piece (virelle_text_pieces.h): the timing
  // points of a piece are offset by the code points of the pieces before it
  // (`value_offset`) and the frames delivered for them (`frames_before`);
  // its last value starts again at 0 once the opening point is out.
  void AddPieceFrames(int frames) { piece_frames_ += frames; }
  void AdvancePiece(int code_points) {
    value_offset_ += code_points;
    frames_before_ = piece_frames_;
    if (last_timepoint_value_ > 0) last_timepoint_value_ = 0;
  }
  int value_offset() const { return value_offset_; }
  int64_t frames_before() const { return frames_before_; }
  // Whether the receiver asked for no more audio.
  bool stopped_by_receiver() const { return stopped_by_receiver_; }
  void set_stopped_by_receiver() { stopped_by_receiver_ = true; }

 private:
  const char* text_ = nullptr;
  size_t text_size_ = 0;
  std::unique_ptr<speech::tavo::markup::Sentence> markup_sentence_;
  std::unique_ptr<speech::tavo::Sentence> tavo2_sentence_;
  speech::tavo::VoiceMod voice_mod_;
  bool has_voice_mod_ = false;
  float volume_ = 1.0f;
  TtsTimepointListener* timepoint_listener_ = nullptr;
  int last_timepoint_value_ = -1;
  int value_offset_ = 0;
  int64_t piece_frames_ = 0;
  int64_t frames_before_ = 0;
  bool stopped_by_receiver_ = false;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TTS_REQUEST_H_
