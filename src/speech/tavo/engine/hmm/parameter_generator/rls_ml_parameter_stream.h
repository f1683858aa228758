// Streaming maximum-likelihood parameter generation: a recursive
// least-squares form of the banded normal equations that takes one frame of
// PDFs per step and outputs the static vector of the frame D steps behind
// the newest constraint, D being the fixed frame delay.
#ifndef SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_RLS_ML_PARAMETER_STREAM_H_
#define SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_RLS_ML_PARAMETER_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {

class BitVector;

namespace hmm {

struct DynamicWindow;
namespace gv {
struct Model;
}  // namespace gv

// 1 / x, with 0 for |x| >= 1e19 and +-1e37 for |x| <= 1e-19 (the sign of
// x): turns variances into precisions and back without overflow.
float SafeInverse(float x);

class RlsMlParameterStream {
 public:
  // The largest frame delay accepted; the covariance band grows with it.
  static constexpr int kMaxDelay = 64;

  RlsMlParameterStream() = default;
  RlsMlParameterStream(const RlsMlParameterStream&) = delete;
  RlsMlParameterStream& operator=(const RlsMlParameterStream&) = delete;

  // Sizes and clears the stream for `dim` = W x `static_dim` inputs a frame
  // and a delay of `num_delays` frames; every frame starts unknown. The
  // windows must be set before. False, after an error line, for a delay
  // below 1, above kMaxDelay or below a window bound, sizes that disagree
  // with the windows, or a GV model of fewer dimensions.
  bool Initialize(int dim, int static_dim, int num_delays, const gv::Model* gv);

  // Takes the PDFs of the next frame (mean, precision): exactly N entries,
  // else an error line and the previous input stays. A precision that is
  // negative or not finite, or a mean that is not finite, counts as no
  // information (0, 0), with an error line.
  void UpdateInput(const std::vector<OneDimPdf>& pdfs);
  // Empties the input: the frames added next carry no information.
  void ClearInput();

  void set_windows(const DynamicWindow* windows) { windows_ = windows; }
  const DynamicWindow* windows() const { return windows_; }
  void set_gv_weight(float weight) { gv_weight_ = weight; }
  void set_gv_max_steps(int steps) { gv_max_steps_ = steps; }
  // Per static dimension the mean and variance of the utterance's static
  // means; filled by the user when GV is used.
  std::vector<OneDimPdf>& utterance_stats() { return utterance_stats_; }
  bool has_gv() const { return !gv_mean_.empty(); }
  // The static vector of the last step's output frame (M values).
  const float* output() const { return output_.data(); }
  int dim() const { return dim_; }
  int static_dim() const { return static_dim_; }
  int num_delays() const { return num_delays_; }

 private:
  friend class RlsMlParameterGenerator;

  float* covariance(int lag, int frame) {
    return covariance_.data() +
           (static_cast<size_t>(lag + 2 * num_delays_) * ring_length_ +
            (frame & ring_mask_)) *
               static_dim_;
  }
  float* estimate(int frame) {
    return estimate_ring_.data() +
           static_cast<size_t>(frame & ring_mask_) * static_dim_;
  }
  const float* means(int frame) const {
    return mean_ring_.data() + static_cast<size_t>(frame & ring_mask_) * dim_;
  }
  const float* precisions(int frame) const {
    return precision_ring_.data() +
           static_cast<size_t>(frame & ring_mask_) * dim_;
  }
  // Work rows for offsets -D..Wr.
  float* pi(int offset) {
    return pi_.data() + static_cast<size_t>(offset + num_delays_) * static_dim_;
  }
  float* gain(int offset) {
    return gain_.data() +
           static_cast<size_t>(offset + num_delays_) * static_dim_;
  }

  int32_t dim_ = 0;
  int32_t static_dim_ = 0;
  int32_t num_delays_ = 0;
  int32_t window_span_ = 0;
  const DynamicWindow* windows_ = nullptr;
  std::vector<float> input_mean_;
  std::vector<float> input_precision_;
  std::vector<float> output_;
  std::vector<float> mean_ring_;
  std::vector<float> precision_ring_;
  std::vector<float> covariance_;
  std::vector<float> estimate_ring_;
  std::vector<float> pi_;
  std::vector<float> gain_;
  int32_t time_ = 0;
  int32_t ring_length_ = 0;
  int32_t ring_mask_ = 0;
  std::vector<float> gv_buffer_;
  std::vector<float> gv_mean_;
  std::vector<float> gv_variance_;
  float gv_weight_ = 1.0f;
  int32_t gv_max_steps_ = 0;
  std::vector<OneDimPdf> utterance_stats_;
  bool warned_no_gv_ = false;
};

class RlsMlParameterGenerator {
 public:
  // One step: absorbs the stream's input as the newest frame, applies the
  // dynamic windows of the frame they now complete, and outputs the frame D
  // steps behind. With `use_gv` each dimension (but 0 unless
  // `gv_on_first`) of an output frame whose bit in `mask` is set (the bit
  // of its input number; none without a mask) is scaled towards the GV
  // around the utterance statistics. False, after an error line, for a
  // stream that is not initialized.
  bool GenerateOneFrame(RlsMlParameterStream* stream, bool use_gv,
                        bool gv_on_first, const BitVector* mask) const;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_RLS_ML_PARAMETER_STREAM_H_
