#include "speech/tavo/engine/hmm/dsp/warped_lattice_filter.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/artool.h"
#include "speech/tavo/engine/dsp/core/djbfft.h"
#include "speech/tavo/engine/dsp/core/fft_tables.h"

namespace speech {
namespace tavo {
namespace sigmod {

template <typename T>
T AutoRegressiveWarpedLatticeFilter<T>::ProcessSample(T x, const T* k) {
  T* w = state_;
  // Every quantity of the stages is affine in the output y: F = fa + fb y,
  // B = ba + bb y, starting from F(0) = B(0) = y.
  T fa = 0, fb = 1, ba = 0, bb = 1;
  for (int j = 0; j < order_; ++j) {
    // E = w - lambda (B + lambda w) = (1 - lambda^2) w - lambda B.
    const T ea = one_minus_lambda2_ * w[j] - lambda_ * ba;
    const T eb = -lambda_ * bb;
    const T nfa = fa + k[j] * ea, nfb = fb + k[j] * eb;
    ba = ea + k[j] * fa;
    bb = eb + k[j] * fb;
    fa = nfa;
    fb = nfb;
  }
  // A vanishing slope only comes from coefficients far outside (-1, 1).
  const T y = fb != 0 ? (x - fa) / fb : T(0);
  T f = y, b = y;
  for (int j = 0; j < order_; ++j) {
    const T u = b + lambda_ * w[j];
    const T e = w[j] - lambda_ * u;
    w[j] = u;
    const T nf = f + k[j] * e;
    b = e + k[j] * f;
    f = nf;
  }
  return y;
}

template class AutoRegressiveWarpedLatticeFilter<float>;

}  // namespace sigmod

namespace hmm {
namespace dsp {
namespace {

// The rotation (cos, sin) of one step of the cosine table, per FFT size.
bool RotationOf(unsigned n, float* c, float* s) {
  switch (n) {
    case 64:
      *c = 0.9951847f;
      *s = 0.09801714f;
      return true;
    case 128:
      *c = 0.99879545f;
      *s = 0.049067676f;
      return true;
    case 256:
      *c = 0.9996988f;
      *s = 0.024541229f;
      return true;
    case 512:
      *c = 0.9999247f;
      *s = 0.012271538f;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool WarpedLatticeFilter::Initialize(int order, int half) {
  float c, s;
  const int n = 2 * half;
  if (half < 0 || !RotationOf(static_cast<unsigned>(n), &c, &s)) {
    TAVO_ERROR(
        "WarpedLatticeFilter: Invalid conversion FFT order (%d) supplied!", n);
    return false;
  }
  if (order < 2 || order >= n) {
    TAVO_ERROR("WarpedLatticeFilter: filter order %d outside 2 ... %d", order,
               n - 1);
    return false;
  }
  order_ = static_cast<unsigned>(order);
  half_ = static_cast<unsigned>(half);
  storage_.assign(5 * order_ + half_ + 2, 0.0f);
  current_ = storage_.data();
  target_ = current_ + order_;
  increments_ = target_ + order_;
  state_ = increments_ + order_;
  spectrum_ = state_ + order_;
  predictor_ = spectrum_ + half_ + 1;
  gain_ = 0;
  cosine_.resize(n);
  float cs = 1, sn = 0;
  for (int i = 0; i < n; ++i) {
    cosine_[i] = cs;
    const float next_cs = cs * c - sn * s;
    sn = sn * c + cs * s;
    cs = next_cs;
  }
  return true;
}

float WarpedLatticeFilter::McepToReflection(const float* c, unsigned m) {
  const unsigned n = 2 * half_;
  float rot_c, rot_s;
  if (!RotationOf(n, &rot_c, &rot_s) || order_ < 2) {
    TAVO_ERROR(
        "WarpedLatticeFilter: Invalid conversion FFT order (%d) supplied!",
        static_cast<int>(n));
    return 0;
  }
  const int32_t* order_table = tavo::dsp::djbfft::RealOrderTable(n);
  r_.assign(n, 0.0);
  const double scale = 1.0 / n;
  for (unsigned bin = 0; bin <= half_; ++bin) {
    float log_magnitude = c[0];
    for (unsigned k = 1; k <= m; ++k) {
      log_magnitude += c[k] * cosine_[(static_cast<size_t>(bin) * k) % n];
    }
    const float magnitude =
        static_cast<float>(std::exp(static_cast<double>(log_magnitude)));
    spectrum_[bin] = magnitude;
    const float power = magnitude * magnitude;
    if (bin == 0) {
      r_[0] = power * scale;
    } else if (bin == half_) {
      r_[1] = power * scale;
    } else {
      // Packed place of bin `bin`; a negative entry stores the conjugate,
      // the same for a real value.
      const int32_t e = order_table[bin - 1];
      r_[e >= 0 ? e : -e] = 2 * power * scale;
    }
  }
  tavo::dsp::djbfft::RealInvFFT(r_.data(), n);
  // Half-interleaved output into natural order.
  std::vector<double> lags(n);
  for (unsigned j = 0; j < half_; ++j) {
    lags[j] = r_[2 * j];
    lags[j + half_] = r_[2 * j + 1];
  }
  r_.swap(lags);
  a_.assign(order_ + 1, 0.0);
  k_.assign(order_, 0.0);
  sigmod::LevinsonDurbin<double>(static_cast<int>(order_), r_.data(), a_.data(),
                                 k_.data());
  double energy = 0;
  for (unsigned i = 0; i <= order_; ++i) energy += a_[i] * r_[i];
  for (unsigned i = 0; i <= order_; ++i) {
    predictor_[i] = static_cast<float>(a_[i]);
  }
  for (unsigned i = 0; i < order_; ++i) target_[i] = static_cast<float>(k_[i]);
  return static_cast<float>(std::sqrt(energy > 0 ? energy : 0.0));
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
