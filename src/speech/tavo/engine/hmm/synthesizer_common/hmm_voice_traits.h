// The four encodings of an HMM voice file, each a tree registry kind and a
// density container kind. The voice classes of both HMM synthesizers are
// templates over these traits.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_HMM_VOICE_TRAITS_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_HMM_VOICE_TRAITS_H_

#include <cstdint>

#include "speech/tavo/engine/hmm/core/model_type.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"

namespace speech {
namespace tavo {
namespace hmm {

// Text trees and float densities.
struct StandardHmmVoiceTraits {
  typedef RegularDecisionTreeRegistry TreeRegistry;
  typedef StandardPdfPools Pools;
  static constexpr CompressionType kCompressionType = COMPRESSION_FLEXIBLE;
  // The voice-info type its files carry.
  static constexpr int kVoiceInfoType = 2;
};

// Compact trees and float densities in binary arrays.
struct BinaryHmmVoiceTraits {
  typedef CompactDecisionTreeRegistry TreeRegistry;
  typedef LosslessPdfPools Pools;
  static constexpr CompressionType kCompressionType =
      COMPRESSION_LOSSLESS_BINARY;
  static constexpr int kVoiceInfoType = 3;
};

// Compact trees and scalar-quantized densities, one code of type T
// (uint8_t or uint16_t) per density and dimension.
template <typename T>
struct QuantizedHmmVoiceTraits {
  typedef CompactDecisionTreeRegistry TreeRegistry;
  typedef QuantizedPdfPools<T> Pools;
  static constexpr CompressionType kCompressionType =
      sizeof(T) == 1 ? COMPRESSION_8BIT : COMPRESSION_16BIT;
  static constexpr int kVoiceInfoType = 3;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_HMM_VOICE_TRAITS_H_
