// One dimension of a diagonal Gaussian, and the comparison of two.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_ONE_DIM_PDF_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_ONE_DIM_PDF_H_

namespace speech {
namespace tavo {
namespace hmm {

struct OneDimPdf {
  float mean = 0.0f;
  float variance = 0.0f;
};

template <typename Pdf>
struct PdfComparator;

template <>
struct PdfComparator<OneDimPdf> {
  // True when mean and variance each differ by at most `tolerance` (a NaN
  // on either side differs); logs the first difference, `a` as this side.
  static bool Equal(const OneDimPdf& a, const OneDimPdf& b, float tolerance);
};

// |a - b| <= tolerance, false for a NaN on either side.
bool WithinTolerance(float a, float b, float tolerance);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_ONE_DIM_PDF_H_
