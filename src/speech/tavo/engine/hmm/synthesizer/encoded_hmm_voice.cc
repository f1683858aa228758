/*
 * Holds the whole-utterance synthesizer's voice class for each encoding traits. Synthesis is not
 * built, so SynthesizeWhole only logs and fails. CompressFrom fills a fresh voice from a loaded
 * flexible voice. It copies the base data, sets the traits' compression type and logs it. A
 * flexible target then gets plain copies of the pools. Compact targets get pools encoded by
 * CompressPools and trees compiled from the source's tree registry. Explicit instantiations at the
 * end match the header's extern declarations, so the four classes are compiled only here.
 */
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"

#include <type_traits>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/pdf_pools/compress_pools.h"

namespace speech {
namespace tavo {
namespace hmm {

template <class Traits>
bool SpecializedHmmVoice<Traits>::SynthesizeWhole(
    const TreeMap& /*parameters*/, const SpeakerTransformsProto* /*transforms*/,
    SynthesisOutput* /*output*/) const {
  TAVO_ERROR("Whole-utterance synthesis is not available for this voice");
  return false;
}

template <class Traits>
bool SpecializedHmmVoice<Traits>::CompressFrom(const HmmVoice& source) {
  // Any flexible voice will do, of either synthesizer family.
  const auto* flexible =
      dynamic_cast<const SpecializedHmmVoiceBase<StandardHmmVoiceTraits>*>(
          &source);
  // The cast yields null for any source not derived from the standard-traits base, such as a
  // compact voice; the error names that source's compression type.
  if (flexible == nullptr) {
    TAVO_ERROR("Only a flexible voice can be re-encoded, not a voice of %s",
               CompressionTypeToString(source.compression_type()).c_str());
    return false;
  }
  if (!this->Copy(source)) return false;
  this->compression_type_ = Traits::kCompressionType;
  TAVO_INFO("Compression format: %s",
            CompressionTypeToString(this->compression_type_).c_str());
  const StandardPdfPools& pools = flexible->pdf_pools();
  // if constexpr picks the branch at compile time, so only the compact instantiations contain the
  // CompressPools and Compile calls.
  if constexpr (std::is_same<Traits, StandardHmmVoiceTraits>::value) {
    // Nothing to re-encode: the pools are copied, the trees left empty.
    this->pdf_pools_->num_states = pools.num_states;
    this->pdf_pools_->mcp_dimension = pools.mcp_dimension;
    this->pdf_pools_->me_dimension = pools.me_dimension;
    this->pdf_pools_->f0_stream_count = pools.f0_stream_count;
    this->pdf_pools_->durations = pools.durations;
    this->pdf_pools_->mcp = pools.mcp;
    this->pdf_pools_->me = pools.me;
    this->pdf_pools_->f0 = pools.f0;
    // This target's result is false even though its pools now equal the source's; the
    // RefusedTargetsAndSources test relies on both.
    return false;
  } else {
    if (!CompressPools(pools, this->has_mixed_excitation_,
                       this->pdf_pools_.get())) {
      TAVO_ERROR("Failed to re-encode the densities");
      return false;
    }
    // The result is the tree compilation's; when it fails the pools are already encoded.
    return this->tree_registry_->Compile(flexible->tree_registry());
  }
}

template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
