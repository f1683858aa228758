// The per-frame pole-scaling postfilter of the whole-utterance HMM
// synthesizer: mel-cepstral coefficient i of a frame is multiplied by
// e^(i sigma factor), where sigma is the frame's scale smoothed over three
// frames; scaling coefficient i by r^i scales the radii of the envelope's
// poles and zeros by r. Optionally a fixed de-emphasis cepstrum is added
// before and removed after, or the change is spread through a 40 x 40 matrix.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_POLE_SCALING_POSTFILTER_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_POLE_SCALING_POSTFILTER_H_

#include <vector>

namespace speech {
namespace tavo {
namespace hmm {

class PoleScalingPostfilter {
 public:
  // Coefficients per row of the tables; longer frames are not scaled in the
  // modes that use them.
  static constexpr int kTableSize = 40;

  // A postfilter in matrix mode logs one Warn: the spreading matrix shipped
  // is the identity, so matrix mode scales like the plain mode.
  PoleScalingPostfilter(bool matrix_mode, bool deemphasis, float factor);

  // Moves the two-value history on by scale[0] and, when frame is not null,
  // scales frame[1..n-1] in place (frame[0] never changes). An empty scale
  // list counts as 0; a history of another size is reset to two zeros. n
  // above 40 with de-emphasis or matrix mode: an Error, the frame unchanged.
  void ApplyToFrame(int n, const std::vector<float>& scale, float* frame,
                    std::vector<float>* history) const;

  // The same with another spreading matrix (row-major, 40 x 40), for tests.
  void ApplyToFrameWithMatrix(int n, const std::vector<float>& scale,
                              float* frame, std::vector<float>* history,
                              const float* matrix) const;

  // The de-emphasis cepstrum, indexed by cepstral index (0 unused).
  static const float kMcepFilterCoefficients_[kTableSize];
  // The spreading matrix, row-major: the identity.
  static const float* BMatrix();

 private:
  bool matrix_mode_;
  bool deemphasis_;
  float factor_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_POLE_SCALING_POSTFILTER_H_
