// Fills HMM voices and pools from plain values, for tests and for tools
// that make voice data. Not part of the engine.
#ifndef SPEECH_TAVO_ENGINE_HMM_TESTING_VOICE_BUILDER_H_
#define SPEECH_TAVO_ENGINE_HMM_TESTING_VOICE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/pdf_pools/compress_pools.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"

namespace speech {
namespace tavo {
namespace hmm {

struct VoiceHeader {
  uint32_t voice_type = 5;
  uint32_t sample_rate = 16000;
  uint32_t frame_period = 80;
  float frequency_warping = 0.42f;
  uint32_t mgc_gamma_stage = 0;
  float f0_box_cox_lambda = 0.0f;
  uint32_t checksum = 0;
};

class VoiceBuilder {
 public:
  explicit VoiceBuilder(HmmVoice* voice) : voice_(voice) {}

  // Sets the header values and the stream list and flags they decide.
  void SetHeader(const VoiceHeader& header);
  // Sets a stream's windows, each given by its coefficients from the
  // leftmost offset on (an even count puts the extra one on the left).
  void SetWindows(ModelType stream,
                  const std::vector<std::vector<float>>& windows);
  // The usual static, delta and delta-delta windows for every non-duration
  // stream.
  void SetStandardWindows();
  void SetGlobalVariance(ModelType stream, const std::vector<double>& mean,
                         const std::vector<double>& variance);
  void RemoveGlobalVariance(ModelType stream);
  // Adds regression classes and builds the mapping.
  bool SetRegressionClasses(
      const std::vector<std::pair<std::string, uint16_t>>& classes);

 private:
  HmmVoice* voice_;
};

// Shape of a synthetic pool set: every state has `pdfs_per_state` PDFs in
// every pool; values follow from `seed` alone.
struct SyntheticPoolShape {
  int num_states = 5;
  int duration_pdfs = 3;
  uint32_t mcp_dimension = 4;
  uint32_t me_dimension = 2;  // 0: no mixed excitation.
  uint32_t f0_streams = 3;
  int pdfs_per_state = 4;
  unsigned int seed = 1;
};

// Fills a flexible pool from per-state lists of densities; every density
// must have `dimension` entries (false otherwise, pool unchanged).
bool FillPool(uint32_t dimension,
              const std::vector<std::vector<std::vector<OneDimPdf>>>& densities,
              StandardPdfPool* pool);
// Fills a flexible F0 pool; every density must have `stream_count` streams.
bool FillF0Pool(uint32_t stream_count,
                const std::vector<std::vector<F0Pdf>>& densities, bool gtd_form,
                StandardF0PdfPool* pool);
// Fills every pool of `pools` with deterministic pseudo-random densities
// (positive variances, about half the F0 densities voiced).
void FillSyntheticPools(const SyntheticPoolShape& shape,
                        StandardPdfPools* pools);

// A voice of the base sections only: "<BRASK-HMM-VOICE>", the header,
// WINDOW-COEFFS, GLOBAL-VARIANCE, REGRESSION-CLASS-MAP and the closing line,
// with no trees or pools. Synthesis operations fail.
class BaseSectionsVoice : public HmmVoice {
 public:
  explicit BaseSectionsVoice(
      CompressionType compression_type = COMPRESSION_FLEXIBLE)
      : HmmVoice(compression_type) {}

  bool Load(FileResource* file, const TreeMap* parameters) override;
  bool Save(FileResource* file) const override;
  bool SynthesizeWhole(const TreeMap&, const SpeakerTransformsProto*,
                       SynthesisOutput*) const override {
    return false;
  }
  SynthesisState* InitializeBuffered(const TreeMap&,
                                     const SpeakerTransformsProto*,
                                     LinguisticUtterance*) const override {
    return nullptr;
  }
  unsigned int GenerateBuffered(SynthesisOutput*, short*, unsigned int,
                                SynthesisState*) const override {
    return 0;
  }
  bool CompressFrom(const HmmVoice&) override { return false; }
  int GetCepstralOrder() const override { return 0; }
};

// Writes a whole flexible voice file: the voice-info line,
// "<BRASK-HMM-VOICE>", the header of `voice`, `trees` for its streams,
// `pools` between "<MODELS>" tags, the windows, global variances and
// regression classes of `voice` and the closing line. False when a write
// fails.
bool WriteFlexibleVoice(const BaseSectionsVoice& voice,
                        const RegularDecisionTreeRegistry& trees,
                        const StandardPdfPools& pools, FileResource* file);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_TESTING_VOICE_BUILDER_H_
