// What the service asks of the engine for one utterance: the generic
// request, filled through the setters of TtsRequestInterface and read by the
// engine through the accessors.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_H_

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "speech/client/synthesis_service/tts_engine.h"
#include "speech/client/synthesis_service/tts_timepoint_listener.h"

namespace speech {
class SynthesisEngineSpecificRequest;
}  // namespace speech

namespace speech_client_synthesis_service {

class TtsRequestInterface {
 public:
  virtual ~TtsRequestInterface() = default;

  // All but SetText return a TtsResult.
  virtual int SetVoice(const TtsEngine* engine, int voice) = 0;
  virtual void SetText(const char* text) = 0;
  virtual int SetEngineSpecific(
      const speech::SynthesisEngineSpecificRequest* request) = 0;
  virtual int SetRate(float rate) = 0;
  virtual int SetPitch(float pitch) = 0;
  virtual int SetVolume(float volume) = 0;
  virtual int SetProperty(const char* name, const char* value) = 0;
  virtual int SetTimepointListener(TtsTimepointListener* listener) = 0;
};

class TtsRequest : public TtsRequestInterface {
 public:
  // The value of rate, pitch and volume while not set.
  static constexpr float kNotSet = -1.0f;

  TtsRequest() = default;

  // Keeps the engine in any case; the voice index only when the engine has
  // that voice (kTtsSuccess), else kTtsFailure and the old index stays.
  int SetVoice(const TtsEngine* engine, int voice) override;
  // Copies the text (null is the empty text).
  void SetText(const char* text) override;
  // Copies the text whole, zero bytes included.
  void SetText(const std::string& text) { text_ = text; }
  // Keeps the pointer (not owned).
  int SetEngineSpecific(
      const speech::SynthesisEngineSpecificRequest* request) override;
  // A value in [0, 1] is kept (kTtsSuccess); anything else, NaN included,
  // returns kTtsValueOutOfRange and leaves the old value.
  int SetRate(float rate) override;
  int SetPitch(float pitch) override;
  int SetVolume(float volume) override;
  // Appends a copy of the pair.
  int SetProperty(const char* name, const char* value) override;
  int SetTimepointListener(TtsTimepointListener* listener) override;
  // The page's lower-case copy of the text, for this request's case
  // conversion.
  void SetLowercaseText(const std::string& text) {
    lowercase_text_ = text;
    has_lowercase_text_ = true;
  }
  // The flag that stops this request once set (not owned; may be null). It
  // is set on another thread; the engine polls it while it works.
  void SetCancellationFlag(const std::atomic<bool>* flag) {
    cancellation_flag_ = flag;
  }

  const TtsEngine* engine() const { return engine_; }
  int voice_index() const { return voice_index_; }
  const std::string& text() const { return text_; }
  const speech::SynthesisEngineSpecificRequest* engine_specific() const {
    return engine_specific_;
  }
  float rate() const { return rate_; }
  float pitch() const { return pitch_; }
  float volume() const { return volume_; }
  const std::vector<std::pair<std::string, std::string>>& properties() const {
    return properties_;
  }
  TtsTimepointListener* timepoint_listener() const {
    return timepoint_listener_;
  }
  bool has_lowercase_text() const { return has_lowercase_text_; }
  const std::string& lowercase_text() const { return lowercase_text_; }
  const std::atomic<bool>* cancellation_flag() const {
    return cancellation_flag_;
  }

 private:
  const TtsEngine* engine_ = nullptr;
  int voice_index_ = 0;
  std::string text_;
  const speech::SynthesisEngineSpecificRequest* engine_specific_ = nullptr;
  float rate_ = kNotSet;
  float pitch_ = kNotSet;
  float volume_ = kNotSet;
  std::vector<std::pair<std::string, std::string>> properties_;
  TtsTimepointListener* timepoint_listener_ = nullptr;
  std::string lowercase_text_;
  bool has_lowercase_text_ = false;
  const std::atomic<bool>* cancellation_flag_ = nullptr;
};

// True for a value the request accepts: in [0, 1] (NaN is not).
bool IsUnitValue(float value);

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_REQUEST_H_
