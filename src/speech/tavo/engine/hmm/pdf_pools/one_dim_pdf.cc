/*
 * Compares one-dimensional Gaussians field by field within an absolute tolerance and logs the
 * first field that differs.
 */
#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {

bool WithinTolerance(float a, float b, float tolerance) {
  // For example, 1.0 against 1.05 with tolerance 0.1 passes, while two equal infinities fail
  // because their difference is NaN.
  return std::fabs(a - b) <= tolerance;
}

bool PdfComparator<OneDimPdf>::Equal(const OneDimPdf& a, const OneDimPdf& b,
                                     float tolerance) {
  // Means are checked first, so when both fields differ only the mean is logged.
  if (!WithinTolerance(a.mean, b.mean, tolerance)) {
    TAVO_ERROR(
        "PDF mismatch for means: (this %f) vs (other %f) [tolerance: %f]",
        a.mean, b.mean, tolerance);
    return false;
  }
  if (!WithinTolerance(a.variance, b.variance, tolerance)) {
    TAVO_ERROR(
        "PDF mismatch for variances: (this %f) vs (other %f) [tolerance: %f]",
        a.variance, b.variance, tolerance);
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
