// Line-spectral-pair routines of sptk.h.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/dsp/sptk.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

constexpr int kMaxArrangePasses = 100;
constexpr int64_t kFixedOne = int64_t{1} << 49;

// cos(w) by a parabolic sine approximation, scaled to 49 fractional bits.
int64_t FixedCosine(float w) {
  const double pi = M_PI;
  // Adding a quarter turn makes the sine parabola give cos(w). The first wrap brings t back by one
  // turn; the second removes whole multiples of pi and flips the sign for odd multiples. Traced at
  // w = 0: t is pi/2, the parabola gives about 1.0, the correction term adds about 0, and the
  // result is about 2^49.
  float t = static_cast<float>(w + pi / 2);
  if (t > pi) t = static_cast<float>(t - 2 * pi);
  if (t > pi || t < -pi) {
    const double k = std::floor(t / pi);
    t = static_cast<float>(t - k * pi);
    if (static_cast<int64_t>(k) % 2 != 0) t = -t;
  }
  float y = 1.2732395f * t - 0.40528473f * t * std::fabs(t);
  y = y + 0.225f * (std::fabs(y) * y - y);
  return static_cast<int64_t>(y * static_cast<float>(kFixedOne));
}

// p * a / 2^49 from the split products: the low 34 bits of p against the high
// part of a keep only bits 32 ... 63 of their product.
int64_t FixedMultiply(int64_t p, int64_t a) {
  // Splits p = p34 2^34 + r and a = high 2^15 + low. The full product divided by 2^49 is then p34
  // high + r high / 2^34 + p34 low / 2^15, and the r low term is dropped. Example with p = a =
  // 2^49: p34 is 2^15, r is 0, high is 2^34 and low is 0, so the sum is 2^49.
  const int64_t p34 = p >> 34;
  const uint64_t r = static_cast<uint64_t>(p) & ((uint64_t{1} << 34) - 1);
  const int64_t high = a >> 15;
  const int64_t low = a & 0x7fff;
  const int32_t s = static_cast<int32_t>(
      static_cast<uint32_t>((r * static_cast<uint64_t>(high)) >> 32));
  // The terms are added as unsigned values, so an overflow wraps instead of being undefined.
  const uint64_t sum =
      static_cast<uint64_t>(p34) * static_cast<uint64_t>(high) +
      static_cast<uint64_t>(static_cast<int64_t>(s) >> 2) +
      static_cast<uint64_t>(static_cast<int64_t>(static_cast<uint64_t>(p34) *
                                                 static_cast<uint64_t>(low)) >>
                            15);
  return static_cast<int64_t>(sum);
}

// Arithmetic of the expansion in double.
struct RealOps {
  using V = double;
  static V One() { return 1.0; }
  // Each frequency enters as -2cos(w), the middle coefficient of the section 1 - 2cos(w) z^-1 +
  // z^-2.
  static V Cos(float w) { return -2.0 * std::cos(static_cast<double>(w)); }
  static V Sum(V a, V b) { return a + b; }
  static V Sub(V a, V b) { return a - b; }
  static V Mul(V p, V a) { return p * a; }
  // The factor -0.5 halves P + Q, and lsp2mgc flips the sign back afterwards.
  static float Final(V sum) { return static_cast<float>(-0.5 * sum); }
};

// Arithmetic of the expansion in 49-fractional-bit integers, wrapping.
struct FixedOps {
  using V = int64_t;
  static V One() { return kFixedOne; }
  static V Cos(float w) {
    // The same -2cos(w) in fixed point, computed unsigned so that the negation wraps.
    return static_cast<V>(uint64_t{0} -
                          2u * static_cast<uint64_t>(FixedCosine(w)));
  }
  static V Sum(V a, V b) {
    return static_cast<V>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
  }
  static V Sub(V a, V b) {
    return static_cast<V>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
  }
  static V Mul(V p, V a) { return FixedMultiply(p, a); }
  static float Final(V sum) { return static_cast<float>(sum) * -8.881784e-16f; }
};

// The polynomial expansion of the frequencies w[0..m-1] into the LPC values
// mgc[1..m] (negated); work holds 3 (m + 2) + m + 2 values.
template <typename Ops>
void Expand(const float* w, int m, typename Ops::V* work, float* mgc) {
  using V = typename Ops::V;
  // P gets the even-indexed frequencies w[0], w[2], ... and Q gets the odd ones. With m 22 each
  // has 11 sections; with m 5, P has 3 and Q has 2.
  const int mh1 = (m + 1) / 2;
  const int mh2 = m / 2;
  const bool odd = (m % 2) != 0;
  V* p = work;
  V* q = p + mh1;
  V* a = q + mh2;
  // The layout is p, then q, then three delay rows of mh1 + 1 for P and three of mh2 + 1 for Q: 4m
  // + 6 values, which fits in ExpandWorkSize.
  V* b = a + 3 * (mh1 + 1);
  // The delay rows must start at zero because the impulse response is read from the first sample
  // on.
  for (int i = 0; i < 3 * (mh1 + 1) + 3 * (mh2 + 1); ++i) a[i] = 0;
  for (int i = 0; i < mh1; ++i) p[i] = Ops::Cos(w[2 * i]);
  for (int i = 0; i < mh2; ++i) q[i] = Ops::Cos(w[2 * i + 1]);
  const V one = Ops::One();
  // xx is a unit impulse, 1 at k 0 and 0 afterwards. xf and xff hold it one and two samples late.
  V xx = one, xf = 0, xff = 0;
  V* a0 = a;
  V* a1 = a0 + mh1 + 1;
  V* a2 = a1 + mh1 + 1;
  V* b0 = b;
  V* b1 = b0 + mh2 + 1;
  V* b2 = b1 + mh2 + 1;
  for (int k = 0; k <= m; ++k) {
    // With odd m, P gets the bare impulse and Q gets 1 - z^-2. With even m, P gets 1 + z^-1 and Q
    // gets 1 - z^-1.
    if (odd) {
      a0[0] = xx;
      b0[0] = Ops::Sub(xx, xff);
      xff = xf;
      xf = xx;
    } else {
      a0[0] = Ops::Sum(xx, xf);
      b0[0] = Ops::Sub(xx, xf);
      xf = xx;
    }
    for (int i = 0; i < mh1; ++i) {
      // Each section adds p[i] times its input delayed once, plus its input delayed twice, then
      // shifts its delay pair. a0[mh1] is the output of the whole P chain.
      a0[i + 1] = Ops::Sum(Ops::Sum(a0[i], Ops::Mul(p[i], a1[i])), a2[i]);
      a2[i] = a1[i];
      a1[i] = a0[i];
    }
    for (int i = 0; i < mh2; ++i) {
      b0[i + 1] = Ops::Sum(Ops::Sum(b0[i], Ops::Mul(q[i], b1[i])), b2[i]);
      b2[i] = b1[i];
      b1[i] = b0[i];
    }
    // Sample k of the two chains summed is coefficient k of P + Q. Sample 0 is the leading 1 and
    // is not stored, so mgc[0] is left to the caller.
    if (k > 0) mgc[k] = Ops::Final(Ops::Sum(a0[mh1], b0[mh2]));
    xx = 0;
  }
}

// Size of the work array of Expand.
inline size_t ExpandWorkSize(int m) { return 4 * static_cast<size_t>(m) + 8; }

}  // namespace

void lsparrange(float* w, int m) {
  if (m < 1) return;
  const float d = static_cast<float>(0.00031415925742264873 / m);
  // A last frequency below 0.1 counts as an empty frame and is replaced by i pi / m; for m 4 that
  // gives 0, pi/4, pi/2 and 3pi/4.
  if (w[m - 1] < 0.1f) {
    const float step = static_cast<float>(M_PI / m);
    for (int i = 0; i < m; ++i) w[i] = static_cast<float>(i) * step;
    return;
  }
  for (int i = 0; i < m; ++i) {
    if (w[i] < 0) w[i] = -w[i];
    if (w[i] > 3.1415927f) w[i] = 6.2831855f - w[i];
  }
  // This is a single adjacent-swap pass, so a value moves down at most one place.
  for (int i = 1; i < m; ++i) {
    if (w[i] < w[i - 1]) {
      const float t = w[i];
      w[i] = w[i - 1];
      w[i - 1] = t;
    }
  }
  for (int pass = 0; pass < kMaxArrangePasses; ++pass) {
    bool changed = false;
    for (int i = 1; i < m; ++i) {
      // Both members of a pair closer than d move by the whole deficit, so the gap becomes 2d
      // minus the old gap. Two coincident values, for example, end up 2d apart.
      const float deficit = d - (w[i] - w[i - 1]);
      if (static_cast<double>(deficit) > 1e-15) {
        w[i - 1] -= deficit;
        w[i] += deficit;
        changed = true;
      }
    }
    // All values but the last are mapped linearly toward w[m-1], with r chosen so that w[0] lands
    // exactly on d. w[m-1] keeps its value. The pass is marked as changed, so another pass runs.
    if (w[0] < d) {
      changed = true;
      if (m > 1) {
        const float r = (w[m - 1] - d) / (w[m - 1] - w[0]);
        for (int i = 0; i < m - 1; ++i) {
          w[i] = (1 - r) * w[m - 1] + r * w[i];
        }
      }
    }
    if (!changed) break;
  }
}

bool LSPPostfilter(const float* in, float* out, float beta, int iterations,
                   int m) {
  // Only out[1..m] is copied; out[0] is never written.
  if (in != out) std::memcpy(out + 1, in + 1, sizeof(float) * m);
  if (beta == 1.0f) return true;
  // The negated comparison also rejects NaN.
  if (!(beta > 0) || beta > 1) {
    TAVO_ERROR("Postfilter coef beta=%e is out of range (0 < beta <=1.0)",
               beta);
    return false;
  }
  if (m <= 2) return true;
  // w keeps the values of the previous pass, so every value in a pass is moved using the same old
  // neighbours. w[1] and w[m] never move.
  std::vector<float> w(out, out + m + 1);
  for (int pass = 0; pass < iterations; ++pass) {
    for (int i = 2; i < m; ++i) {
      const float d1 = beta * (w[i] - w[i - 1]);
      const float d2 = beta * (w[i + 1] - w[i]);
      const float norm = d1 * d1 + d2 * d2;
      // Coincident neighbours (no spacing to share out) stay where they are.
      if (!(norm > 0)) continue;
      // The new value is w[i-1] + d1 plus a share d1^2 / (d1^2 + d2^2) of the spacing left over.
      // Example with 0.3, 0.5, 1.5 and beta 0.5: d1 is 0.1, d2 is 0.5 and the leftover is 0.6. The
      // share is about 0.038, so 0.5 moves to about 0.423.
      out[i] =
          w[i - 1] + d1 + ((w[i + 1] - w[i - 1]) - (d1 + d2)) * d1 * d1 / norm;
    }
    for (int i = 2; i < m; ++i) w[i] = out[i];
  }
  return true;
}

// lsp[0] is the gain K and lsp[1..m] are the frequencies. The result is mgc[i] = -stage K^gamma
// a_i, and mgc[0] = (K^gamma - 1) / gamma, or ln K when gamma is 0.
void lsp2mgc(const float* lsp, float* mgc, int m, float gamma, int stage,
             bool fixed_point, LspScratch* scratch) {
  const size_t size = ExpandWorkSize(m);
  if (fixed_point) {
    // The scratch arrays only grow, so they are reused across calls.
    if (scratch->fixed.size() < size) scratch->fixed.resize(size);
    Expand<FixedOps>(lsp + 1, m, scratch->fixed.data(), mgc);
  } else {
    if (scratch->real.size() < size) scratch->real.resize(size);
    Expand<RealOps>(lsp + 1, m, scratch->real.data(), mgc);
  }
  for (int i = 1; i <= m; ++i) mgc[i] = -mgc[i];
  // A gain of 0 or less, or NaN, is read as 0.01.
  const float k = lsp[0] > 0 ? lsp[0] : 0.01f;
  if (gamma == 0) {
    mgc[0] = logf(k);
  } else {
    float g = powf(std::fabs(k), gamma);
    if (k < 0) g = -g;
    for (int i = 1; i <= m; ++i) mgc[i] *= g;
    mgc[0] = static_cast<float>((static_cast<double>(g) - 1.0) / gamma);
  }
  for (int i = 1; i <= m; ++i) mgc[i] = -(static_cast<float>(stage) * mgc[i]);
}

void gnorm(const float* c1, float* c2, int m, float gamma) {
  if (gamma == 0) {
    for (int i = 1; i <= m; ++i) c2[i] = c1[i];
    c2[0] = expf(c1[0]);
    return;
  }
  // Example from the tests: c1[0] -0.5 and gamma -1 give k 1.5, so c2[0] is 1/1.5 and each c2[i]
  // is c1[i] / 1.5. k is read before any write, so c1 and c2 may be the same array.
  const float k = 1 + gamma * c1[0];
  for (int i = m; i >= 1; --i) c2[i] = c1[i] / k;
  c2[0] = powf(k, 1 / gamma);
}

float LspCascadeFilter(float x, const float* c, int m, float alpha, int stage,
                       float* d) {
  const float aa = 1 - alpha * alpha;
  for (int s = 0; s < stage; ++s) {
    // Each stage keeps its own m + 1 delay values in d, so d must hold stage (m + 1) values, and
    // it carries state from call to call.
    float* e = d + s * (m + 1);
    // c[0] is never read.
    float y = e[0] * c[1];
    for (int i = 1; i < m; ++i) {
      // A first-order all-pass update of the delay line; alpha 0 leaves plain delays.
      e[i] += alpha * (e[i + 1] - e[i - 1]);
      y += e[i] * c[i + 1];
    }
    x -= y;
    for (int i = m; i >= 1; --i) e[i] = e[i - 1];
    // The shift comes after y is computed, so the stage output only reaches the taps from the next
    // sample on. With alpha 0 the stage is out[n] = in[n] - sum of c[k] out[n-k]. Each stage's
    // output is the next stage's input.
    e[0] = alpha * e[0] + aa * x;
  }
  return x;
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
