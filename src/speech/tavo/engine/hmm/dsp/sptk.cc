/*
 * Holds the MLSA vocoder's per-sample filter and the per-frame helpers around it. mc2b turns a
 * mel-cepstrum into filter coefficients, which mlsadf consumes one sample at a time through two
 * cascaded stages, one for b[1] and one for b[2..m], each approximating an exponential with the
 * Pade row for pd. b2en undoes mc2b, unwarps to a 96-term cepstrum and sums the squared impulse
 * response. McepPostfilter uses two such energies to keep the gain fixed while sharpening the
 * coefficients, and the filter memory d must persist across samples.
 */
#include "speech/tavo/engine/hmm/dsp/sptk.h"

#include <cmath>

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

// Six rows are laid out one after another, row p holding p + 1 values, so pd = 4 starts at index
// 10 and pd = 5 at index 15.
const float kPade[21] = {
    1.0f,        1.0f,          0.0f,          1.0f, 0.0f,       0.0f,
    1.0f,        0.0f,          0.0f,          0.0f, 1.0f,       0.4999273f,
    0.1067005f,  0.01170221f,   0.0005656279f, 1.0f, 0.4999391f, 0.1107098f,
    0.01369984f, 0.0009564853f, 0.00003041721f};

namespace {

// The all-pass warped FIR of one Pade term: block e of m + 2 values.
inline float MlsaFir(float u, const float* b, int m, float alpha, float aa,
                     float* e) {
  e[0] = u;
  e[1] = aa * e[0] + alpha * e[1];
  float y = 0;
  for (int j = 2; j <= m; ++j) {
    e[j] += alpha * (e[j + 1] - e[j - 1]);
    // b[0] and b[1] are left out: the caller applies b[0], and the first stage handles b[1].
    y += e[j] * b[j];
  }
  // Up to here e[j + 1] still held the previous sample's value; this shift moves every delay one
  // place up for the next sample.
  for (int j = m + 1; j > 1; --j) e[j] = e[j - 1];
  return y;
}

}  // namespace

float mlsadf(float x, const float* b, int m, float alpha, int pd, float* d) {
  const float aa = 1.0f - alpha * alpha;
  // Rows of increasing pd are stored back to back, so row pd begins at the triangular number pd
  // (pd + 1) / 2.
  const float* ppade = &kPade[pd * (pd + 1) / 2];
  // First stage: the exponential of the b[1] term.
  float* pt = d + pd + 1;
  float out = 0;
  // Going down in i means pt[i - 1] still holds the previous sample's value when it is read. Odd
  // terms feed back with plus and even ones with minus, while every term adds to the stage output.
  for (int i = pd; i >= 1; --i) {
    d[i] = aa * pt[i - 1] + alpha * d[i];
    pt[i] = d[i] * b[1];
    const float v = pt[i] * ppade[i];
    x += (i & 1) ? v : -v;
    out += v;
  }
  // The input after feedback is stored as the first delay for the next sample, and the stage
  // output x + out feeds the second stage.
  pt[0] = x;
  x += out;
  // Second stage: the exponential of the b[2..m] terms.
  float* d2 = d + 2 * (pd + 1);
  float* pt2 = d2 + pd * (m + 2);
  out = 0;
  for (int i = pd; i >= 1; --i) {
    // Each Pade term filters the previous term's last-sample value through its own block of m + 2
    // delays.
    pt2[i] = MlsaFir(pt2[i - 1], b, m, alpha, aa, d2 + (i - 1) * (m + 2));
    const float v = pt2[i] * ppade[i];
    x += (i & 1) ? v : -v;
    out += v;
  }
  pt2[0] = x;
  return x + out;
}

void mc2b(const float* mc, float* b, int m, float alpha) {
  // The backward recursion also works in place: b[m] already equals mc[m], and b[i + 1] is
  // converted before b[i] changes.
  if (mc == b) {
    if (alpha != 0) {
      for (int i = m - 1; i >= 0; --i) b[i] -= alpha * b[i + 1];
    }
    return;
  }
  if (alpha == 0) {
    for (int i = 0; i <= m; ++i) b[i] = mc[i];
    return;
  }
  b[m] = mc[m];
  // The backward recursion b[i] = mc[i] - alpha b[i + 1] runs from the top coefficient down.
  for (int i = m - 1; i >= 0; --i) b[i] = mc[i] - alpha * b[i + 1];
}

float b2en(const float* b, int m, float alpha, EnergyScratch* s) {
  const int n = kImpulseResponseLength;
  // mc and freqt only grow, while cep and ir are set to the fixed 96 values.
  if (static_cast<int>(s->mc.size()) < m + 1) s->mc.resize(m + 1);
  if (s->freqt.size() < static_cast<size_t>(2 * n)) s->freqt.resize(2 * n);
  s->cep.resize(n);
  s->ir.resize(n);
  float* mc = s->mc.data();
  mc[m] = b[m];
  // Inverts mc2b's recursion to recover the mel-cepstrum.
  for (int i = m - 1; i >= 0; --i) mc[i] = b[i] + alpha * b[i + 1];

  // Frequency transformation to a plain cepstrum of order n - 1.
  const float a = -alpha;
  const float aa = 1.0f - a * a;
  float* g = s->cep.data();
  float* t = s->freqt.data();
  for (int j = 0; j < n; ++j) g[j] = 0;
  // Feeds mc[m] first and mc[0] last; each pass copies g to t and pushes it through the warping
  // recursion with a = -alpha, undoing the mel warping.
  for (int i = -m; i <= 0; ++i) {
    for (int j = 0; j < n; ++j) t[j] = g[j];
    g[0] = mc[-i] + a * t[0];
    g[1] = aa * t[0] + a * t[1];
    for (int j = 2; j < n; ++j) g[j] = t[j - 1] + a * (t[j] - g[j - 1]);
  }

  // Cepstrum to impulse response, and its energy.
  float* h = s->ir.data();
  // A recursion from cepstrum g to impulse response: h[0] = e^g[0], h[k] = (1/k) sum j g[j] h[k -
  // j].
  h[0] = expf(g[0]);
  float energy = h[0] * h[0];
  for (int k = 1; k < n; ++k) {
    float acc = 0;
    for (int j = 1; j <= k; ++j) acc += static_cast<float>(j) * g[j] * h[k - j];
    h[k] = acc / static_cast<float>(k);
    energy += h[k] * h[k];
  }
  return energy;
}

void McepPostfilter(float* b, const float* mc, float beta, float alpha, int m,
                    EnergyScratch* scratch) {
  // !(beta > 0) also skips a NaN beta; orders below 2 have no coefficients to emphasise.
  if (!(beta > 0) || m < 2) return;
  const float e1 = b2en(b, m, alpha, scratch);
  b[1] -= beta * alpha * mc[2];
  for (int k = 2; k <= m; ++k) {
    // Coefficients 2 to m are multiplied by 1 + beta in double; mc is read but not changed.
    b[k] = static_cast<float>((1.0 + beta) * static_cast<double>(b[k]));
  }
  const float e2 = b2en(b, m, alpha, scratch);
  // b[0] adds directly to log amplitude, so shifting it by 0.5 ln(e1 / e2) scales the energy by e1
  // / e2. If emphasis quadrupled the energy, b[0] drops by ln 2 and the amplitude halves.
  b[0] += 0.5f * logf(e1 / e2);
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
