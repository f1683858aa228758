/*
 * Fills a TtsRequest through its setters. SetVoice checks the index against the engine's voice
 * count, and the rate, pitch and volume setters keep only values in [0, 1]. The text and property
 * setters accept any input and turn null into the empty string.
 */
#include "speech/client/synthesis_service/tts_request.h"

namespace speech_client_synthesis_service {

// Both comparisons are false for NaN, so NaN is refused, and each infinity fails one of them.
bool IsUnitValue(float value) { return value >= 0.0f && value <= 1.0f; }

int TtsRequest::SetVoice(const TtsEngine* engine, int voice) {
  // The engine is stored before the check, so even a refused call replaces it.
  engine_ = engine;
  if (engine == nullptr || voice < 0 || voice >= engine->GetVoiceCount()) {
    return kTtsFailure;
  }
  voice_index_ = voice;
  return kTtsSuccess;
}

void TtsRequest::SetText(const char* text) {
  text_ = text != nullptr ? text : "";
}

int TtsRequest::SetEngineSpecific(
    const speech::SynthesisEngineSpecificRequest* request) {
  engine_specific_ = request;
  return kTtsSuccess;
}

int TtsRequest::SetRate(float rate) {
  if (!IsUnitValue(rate)) return kTtsValueOutOfRange;
  rate_ = rate;
  return kTtsSuccess;
}

int TtsRequest::SetPitch(float pitch) {
  if (!IsUnitValue(pitch)) return kTtsValueOutOfRange;
  pitch_ = pitch;
  return kTtsSuccess;
}

int TtsRequest::SetVolume(float volume) {
  if (!IsUnitValue(volume)) return kTtsValueOutOfRange;
  volume_ = volume;
  return kTtsSuccess;
}

int TtsRequest::SetProperty(const char* name, const char* value) {
  properties_.emplace_back(name != nullptr ? name : "",
                           value != nullptr ? value : "");
  return kTtsSuccess;
}

int TtsRequest::SetTimepointListener(TtsTimepointListener* listener) {
  timepoint_listener_ = listener;
  return kTtsSuccess;
}

}  // namespace speech_client_synthesis_service
