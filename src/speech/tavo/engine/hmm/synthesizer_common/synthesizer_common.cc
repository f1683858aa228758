/*
 * Implements the synthesizer shared by both HMM families. LoadVoice reads the voice-info line,
 * lets the subclass's MakeVoice pick the voice class, loads it and keeps it as the one owned
 * voice. Whole and streamed synthesis first require a voice and parameters, then pick the
 * request's speaker transform through SelectTransform, which keeps it only when IsValidTransform
 * accepts it, and pass both to the voice. Synthesize only attaches empty output containers.
 */
#include "speech/tavo/engine/hmm/synthesizer_common/synthesizer_common.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/output_info_builder.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {

bool SynthesizerCommon::WordIdsToUnits(SynthesisOutput* output) const {
  if (!WordIdsToUtterance(output)) return false;
  // The n-best count and the null track and reference are ignored by Synthesize below.
  return Synthesize(output, 1, nullptr, nullptr);
}

bool SynthesizerCommon::Synthesize(
    SynthesisOutput* output, int /*n_best*/, const Track* /*natural*/,
    const LinguisticUtterance* /*reference*/) const {
  // The previous wave and track are deleted before new ones replace them, so repeated calls on one
  // output do not leak.
  delete output->wave_;
  output->wave_ = new Wave;
  delete output->second_track_;
  output->second_track_ = new Track;
  return true;
}

const SpeakerTransformsProto* SynthesizerCommon::SelectTransform(
    const SynthesisOutput* output) const {
  // A missing transform, or one without HMM transforms, gives null quietly. Only a present but
  // refused one warns, after IsValidTransform has logged its error.
  if (output->transform_ == nullptr || !output->transform_->has_hmm_xforms()) {
    return nullptr;
  }
  const SpeakerTransformsProto& candidate = output->transform_->hmm_xforms();
  if (IsValidTransform(candidate)) return &candidate;
  TAVO_WARN("Invalid transform. Not applying");
  return nullptr;
}

bool SynthesizerCommon::UnitsToWaveWhole(SynthesisOutput* output) const {
  // Both checks are needed because SynthesizeWhole dereferences the parameters.
  if (voice_ == nullptr || params_ == nullptr) {
    TAVO_ERROR("No HMM voice loaded");
    return false;
  }
  return voice_->SynthesizeWhole(*params_, SelectTransform(output), output);
}

SynthesisState* SynthesizerCommon::InitStreaming(
    SynthesisOutput* output) const {
  if (voice_ == nullptr || params_ == nullptr) {
    TAVO_ERROR("No HMM voice loaded");
    return nullptr;
  }
  return voice_->InitializeBuffered(*params_, SelectTransform(output),
                                    output->utterance_);
}

int SynthesizerCommon::UnitsToWaveStreamed(SynthesisOutput* output,
                                           short* buffer, unsigned int size,
                                           SynthesisState* state) const {
  // Without a voice this gives 0 samples and logs nothing, unlike InitStreaming.
  if (voice_ == nullptr) return 0;
  return static_cast<int>(
      voice_->GenerateBuffered(output, buffer, size, state));
}

bool SynthesizerCommon::GenerateOutputInfo(const SynthesisOutput* output,
                                           output_info::Utterance* info) const {
  output_info::BuildOutputInfoUtterance(output, info);
  return true;
}

int SynthesizerCommon::SamplingRate() const {
  return voice_ == nullptr ? -1 : static_cast<int>(voice_->sample_rate());
}

bool SynthesizerCommon::LoadVoice(FileResource* file) {
  // Loading the voice info advances `file` past the voice-info line, which is the position
  // MakeVoice expects.
  if (VoiceInfo().Load(file) == VoiceInfo::kUnknown) {
    TAVO_ERROR("Cannot determine voice type");
    return false;
  }
  std::unique_ptr<HmmVoice> voice(MakeVoice(file));
  if (voice == nullptr) return false;
  // On failure the voice held before is dropped as well, and the half-loaded new voice is freed by
  // its unique_ptr.
  if (!voice->Load(file, params_)) {
    TAVO_ERROR("Failed to load HMM voice");
    voice_.reset();
    return false;
  }
  voice_ = std::move(voice);
  return true;
}

bool SynthesizerCommon::IsValidTransform(
    const SpeakerTransformsProto& transforms) const {
  if (voice_ == nullptr) {
    TAVO_ERROR("No HMM voice loaded");
    return false;
  }
  // Checks run in order and only the first failure is logged. For example, a wrong checksum with
  // an unsupported type logs only the checksum error.
  if (transforms.voice_checksum() != voice_->checksum()) {
    TAVO_ERROR(
        "Voice and supplied transform mismatch (transform checksum: %x, "
        "voice checksum: %x)!",
        transforms.voice_checksum(), voice_->checksum());
    return false;
  }
  if (transforms.xform_type() != TRANSFORM_CMLLR_MEANCOV) {
    TAVO_ERROR("Transform type %d is currently unsupported!",
               static_cast<int>(transforms.xform_type()));
    return false;
  }
  if (!transforms.inverted_blocks()) {
    TAVO_ERROR("Transform matrixes should be inverted!");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
