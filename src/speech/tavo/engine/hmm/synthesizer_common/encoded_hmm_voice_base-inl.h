// Template bodies of SpecializedHmmVoiceBase; instantiated for the four
// traits in encoded_hmm_voice_base.cc.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SPECIALIZED_HMM_VOICE_BASE_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SPECIALIZED_HMM_VOICE_BASE_INL_H_

#include <string>

#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/synthesizer_common/encoded_hmm_voice_base.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {

// Sections are read in a fixed order: the magic line, the header, the trees, the MODELS block,
// then windows, global variance and the regression-class mapping. The file is read sequentially,
// so this order must match the order Save writes them in.
template <class Traits>
bool SpecializedHmmVoiceBase<Traits>::Load(FileResource* file,
                                           const TreeMap* /*parameters*/) {
  // Only the opening tag is compared as a whole line. Any other first line, including an empty one
  // at end of file, fails with both strings logged.
  const std::string magic = MakeOpenTag("BRASK-HMM-VOICE");
  const std::string line = file_utils::getline(file);
  if (line != magic) {
    TAVO_ERROR("Not a Brask HMM voice file. Expecting %s found %s",
               magic.c_str(), line.c_str());
    return false;
  }
  if (!LoadHeader(file)) return false;
  // The trees are read for the model types that LoadHeader has just filled, so the header must
  // come first.
  if (!tree_registry_->Load(file, model_types_)) return false;
  if (file_utils::getline(file) != MakeOpenTag("MODELS")) {
    TAVO_ERROR("Opening tag \"%s\" not found", "MODELS");
    return false;
  }
  // The pools get the excitation and F0 flags from the header.
  if (!pdf_pools_->Load(file, has_mixed_excitation_, f0_gtd_)) {
    TAVO_ERROR("Failed to load models");
    return false;
  }
  // The closing tag is read as a token, not as a line, unlike the opening tag at the line above.
  if (file_utils::GetToken(file) != MakeCloseTag("MODELS")) {
    TAVO_ERROR("Closing tag \"%s\" not found", "MODELS");
    return false;
  }
  std::string next_token;
  // The regression-class mapping reads one token past its own section and hands it back in
  // `next_token`. That token must be the voice's closing tag, which is why no further read
  // follows.
  if (!LoadDynamicWindows(file) || !LoadGlobalVariance(file) ||
      !LoadRegressionClassMapping(file, &next_token)) {
    return false;
  }
  if (next_token != MakeCloseTag("BRASK-HMM-VOICE")) {
    TAVO_ERROR("Closing tag \"%s\" is missing", "BRASK-HMM-VOICE");
    return false;
  }
  // Accepted rates are 1 to 48000 Hz, so 0 is rejected. These header checks run only after the
  // whole file has parsed.
  if (sample_rate_ == 0 || sample_rate_ > 48000) {
    TAVO_ERROR("Invalid sampling rate: %d Hz", static_cast<int>(sample_rate_));
    return false;
  }
  // Accepted frame periods are 1 to 2000.
  if (frame_period_ == 0 || frame_period_ > 2000) {
    TAVO_ERROR("Invalid frame period: %d", static_cast<int>(frame_period_));
    return false;
  }
  // Written so that NaN fails too.
  if (!(frequency_warping_ >= 0.0f && frequency_warping_ <= 1.0f)) {
    TAVO_ERROR("Invalid frequency warping factor: %f",
               static_cast<double>(frequency_warping_));
    return false;
  }
  // Even with every section parsed and every header value in range, the voice is refused when its
  // windows do not fit the pools.
  return WindowsFitPools();
}

template <class Traits>
bool SpecializedHmmVoiceBase<Traits>::WindowsFitPools() const {
  // A stream missing from the map and a null entry both count as 0 windows and fail here.
  for (const ModelType stream : NonDurationStreams()) {
    const auto found = dynamic_windows_.find(stream);
    const int windows = found == dynamic_windows_.end() || !found->second
                            ? 0
                            : found->second->num_windows;
    if (windows <= 0) {
      TAVO_ERROR("No windows for stream %s", ModelType2Str(stream).c_str());
      return false;
    }
    uint32_t dimension = 0;
    // The `continue` statements in this switch go to the next stream of the loop, so only MCP and
    // ME reach the divisibility test below.
    switch (stream) {
      case MCP:
        dimension = pdf_pools_->mcp_dimension;
        break;
      case ME:
        dimension = pdf_pools_->me_dimension;
        break;
      case LF0:
        // For LF0 the pools hold one F0 stream per window. With 3 windows, exactly 3 F0 streams
        // pass, while 2 or 4 fail.
        if (pdf_pools_->f0_stream_count != static_cast<uint32_t>(windows)) {
          TAVO_ERROR("%d F0 streams for %d lf0 windows",
                     static_cast<int>(pdf_pools_->f0_stream_count), windows);
          return false;
        }
        continue;
      default:
        continue;
    }
    // A spectral dimension must split evenly over its windows. For example, 75 with 3 windows
    // gives 25 values per window and passes, while 74 with 3 windows fails.
    if (dimension % static_cast<uint32_t>(windows) != 0) {
      TAVO_ERROR(
          "Dimension %d of stream %s is not a multiple of its %d "
          "windows",
          static_cast<int>(dimension), ModelType2Str(stream).c_str(), windows);
      return false;
    }
  }
  return true;
}

template <class Traits>
bool SpecializedHmmVoiceBase<Traits>::Save(FileResource* file) const {
  // The voice-info type comes from the traits, so the same voice saves a type-2 line when flexible
  // and a type-3 line for the compact encodings.
  if (!VoiceInfo(Traits::kVoiceInfoType).Save(file) ||
      !WriteAlignedString(file, MakeOpenTag("BRASK-HMM-VOICE")) ||
      !SaveHeader(file)) {
    return false;
  }
  if (!tree_registry_->Save(file, model_types_)) {
    TAVO_ERROR("Failed to save decision trees");
    return false;
  }
  if (!WriteAlignedString(file, MakeOpenTag("MODELS"))) return false;
  if (!pdf_pools_->Save(file, has_mixed_excitation_)) {
    TAVO_ERROR("Failed to save PDFs");
    return false;
  }
  // Writing stops at the first failed write and leaves a truncated file.
  return WriteAlignedString(file, MakeCloseTag("MODELS")) &&
         SaveDynamicWindows(file) && SaveGlobalVariance(file) &&
         SaveRegressionClassMapping(file) &&
         WriteAlignedString(file, MakeCloseTag("BRASK-HMM-VOICE"));
}

template <class Traits>
bool SpecializedHmmVoiceBase<Traits>::IsEquivalent(const HmmVoice& other,
                                                   float tolerance) const {
  if (!HmmVoice::IsEquivalent(other, tolerance)) {
    Logger::printf(Info, "Configurations are not equivalent");
    return false;
  }
  // This warning is logged on every comparison that gets this far, because the trees are never
  // compared.
  Logger::printf(Warn, "Trees are not being evaluated");
  // The base comparison has matched the compression type, so `other` holds
  // pools of this type.
  const auto& same = static_cast<const SpecializedHmmVoiceBase&>(other);
  // `tolerance` is passed unchanged to the pools' own comparison.
  if (!pdf_pools_->Equal(*same.pdf_pools_, tolerance)) {
    Logger::printf(Info, "Pdfs are not equivalent");
    return false;
  }
  return true;
}

template <class Traits>
int SpecializedHmmVoiceBase<Traits>::GetCepstralOrder() const {
  // The cast comes before the subtraction, so a dimension of 0 gives -1 rather than a wrapped
  // unsigned value.
  return static_cast<int>(pdf_pools_->mcp_dimension) - 1;
}

template <class Traits>
SynthesisState* SpecializedHmmVoiceBase<Traits>::InitializeBuffered(
    const TreeMap& /*parameters*/, const SpeakerTransformsProto* /*transforms*/,
    LinguisticUtterance* /*utterance*/) const {
  // A null state here makes InitStreaming in SynthesizerCommon return null to its caller.
  TAVO_ERROR("Buffered synthesis is not available for this voice");
  return nullptr;
}

template <class Traits>
unsigned int SpecializedHmmVoiceBase<Traits>::GenerateBuffered(
    SynthesisOutput* /*output*/, short* /*buffer*/, unsigned int /*size*/,
    SynthesisState* /*state*/) const {
  // Returning 0 samples here is passed on unchanged by UnitsToWaveStreamed.
  TAVO_ERROR("Buffered synthesis is not available for this voice");
  return 0;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SPECIALIZED_HMM_VOICE_BASE_INL_H_
