/*
 * Checks and stores each setting of a synthesis request so the engine can read it later. Each
 * setter returns a status code. Engine-specific markup clears the plain text and is stored as one
 * of two sentence forms. Rate and pitch are turned into scales on a voice modification message and
 * mark that message as set. Volume and the timepoint listener are stored unchecked, and every
 * named property is refused.
 */
#include "speech/client/synthesis_service/virelle/virelle_tts_request.h"

#include <cmath>
#include <cstring>

#include "speech/client/synthesis_service/logging.h"
#include "speech/tavo/public/tavo.pb.h"

namespace speech_client_synthesis_service {
namespace {

const char kLogFile[] =
    "speech/client/synthesis_service/virelle/virelle_tts_request";

}  // namespace

int VirelleTtsRequest::SetVoice(const TtsEngine* /*engine*/, int voice) {
  // Only index 0 is accepted, so any other index fails with an error line in the log.
  if (voice == 0) return kTtsSuccess;
  TTS_LOG(kError, kLogFile) << "Voice index " << voice << " is out of range";
  return kTtsFailure;
}

void VirelleTtsRequest::SetText(const char* text) {
  text_ = text;
  // A null text is recorded with size 0 rather than passed to strlen.
  text_size_ = text != nullptr ? strlen(text) : 0;
}

void VirelleTtsRequest::SetText(const std::string& text) {
  text_ = text.c_str();
  text_size_ = text.size();
}

int VirelleTtsRequest::SetEngineSpecific(
    const speech::SynthesisEngineSpecificRequest* request) {
  if (request == nullptr ||
      !request->HasExtension(speech::tavo::tavo_request)) {
    TTS_LOG(kError, kLogFile)
        << "SynthesisEngineSpecificRequest TavoRequest extension missing";
    return kTtsFailure;
  }
  const speech::tavo::TavoRequest& tavo =
      request->GetExtension(speech::tavo::tavo_request);
  if (tavo.has_sentence() && tavo.has_tavo2_sentence()) {
    TTS_LOG(kError, kLogFile)
        << "Both tavo1 and tavo2 sentences specified in request!";
    return kTtsFailure;
  }
  if (!tavo.has_sentence() && !tavo.has_tavo2_sentence()) {
    TTS_LOG(kError, kLogFile)
        << "TavoRequest needs tavo1 or tavo2 sentence specified!";
    return kTtsFailure;
  }
  // Clearing the text here makes the markup sentence the request's only input.
  text_ = nullptr;
  text_size_ = 0;
  if (tavo.has_sentence()) {
    markup_sentence_.reset(new speech::tavo::markup::Sentence(tavo.sentence()));
  } else {
    tavo2_sentence_.reset(new speech::tavo::Sentence(tavo.tavo2_sentence()));
  }
  return kTtsSuccess;
}

int VirelleTtsRequest::SetRate(float rate) {
  if (!IsUnitValue(rate)) return kTtsValueOutOfRange;
  // Two octaves each way: 0 is four times longer, 1 four times shorter.
  voice_mod_.set_dur_scale(
      static_cast<float>(std::pow(2.0, (0.5 - static_cast<double>(rate)) * 4)));
  has_voice_mod_ = true;
  return kTtsSuccess;
}

int VirelleTtsRequest::SetPitch(float pitch) {
  if (!IsUnitValue(pitch)) return kTtsValueOutOfRange;
  // Twenty semitones each way.
  const double offset = static_cast<double>(pitch) - 0.5;
  // Doubling the offset puts it in [-1, 1], which is then scaled to semitones over 12. Pitch 1
  // gives 2^(20/12), about 3.17, and pitch 0 gives about 0.315.
  voice_mod_.set_f0_scale(
      static_cast<float>(std::pow(2.0, (offset + offset) * 20 / 12)));
  has_voice_mod_ = true;
  return kTtsSuccess;
}

int VirelleTtsRequest::SetVolume(float volume) {
  // Unlike rate and pitch, volume is not range-checked here. ApplyVolume clamps its output in any
  // case.
  volume_ = volume;
  return kTtsSuccess;
}

int VirelleTtsRequest::SetProperty(const char* /*name*/,
                                   const char* /*value*/) {
  // Every property name is refused. Synthesis then stops with kTtsUnsupportedSetting before any
  // audio is made.
  return kTtsUnsupportedSetting;
}

int VirelleTtsRequest::SetTimepointListener(TtsTimepointListener* listener) {
  timepoint_listener_ = listener;
  return kTtsSuccess;
}

}  // namespace speech_client_synthesis_service
