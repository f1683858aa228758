// The state operations of MultiSpaceModel, over any of the four pool
// containers. Included only where they are instantiated.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_INL_H_

#include <climits>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/model_type.h"
#include "speech/tavo/engine/hmm/core/regression_class_mapping.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace model_internal {

// What the state operations read of a pool, per encoding. Every reader
// checks the state and PDF index and fails with an error line outside the
// pool.
bool CheckIndex(const char* pool, unsigned int state, unsigned int states,
                unsigned int pdf, unsigned int pdfs);

// A duration density's mean and variance.
inline bool DurationPdf(const StandardPdfPool& pool, unsigned int state,
                        unsigned int pdf, float* mean, float* variance) {
  // The state count comes from the outer vector so that num_pdfs is only asked of a state that
  // exists; only the first element of the density is read.
  const unsigned int states = static_cast<unsigned int>(pool.densities.size());
  // An out-of-range state passes 0 PDFs, which fails any pdf; an empty density fails too, without
  // an error line of its own.
  if (!CheckIndex("duration", state, states, pdf,
                  state < states ? pool.num_pdfs(state) : 0) ||
      pool.densities[state][pdf].empty()) {
    return false;
  }
  *mean = pool.densities[state][pdf][0].mean;
  *variance = pool.densities[state][pdf][0].variance;
  return true;
}

// The second check reuses CheckIndex with pdf 0 against the dimension, so it fails only for a pool
// of dimension 0, where offset pdf * dimension would name no element of the PDF.
template <typename T>
bool CheckBinaryIndex(const char* name, const BinaryPdfPool<T>& pool,
                      unsigned int state, unsigned int pdf) {
  return CheckIndex(name, state, pool.num_states(), pdf,
                    state < pool.num_states() ? pool.pdf_count(state) : 0) &&
         CheckIndex(name, state, pool.num_states(), 0, pool.dimension());
}

// The duration value is the state's element at offset pdf * dimension, the first dimension of PDF
// `pdf`; the product is taken in size_t so it cannot wrap in unsigned int.
inline bool DurationPdf(const LosslessPdfPool& pool, unsigned int state,
                        unsigned int pdf, float* mean, float* variance) {
  if (!CheckBinaryIndex("duration", pool, state, pdf)) return false;
  const OneDimPdf value =
      pool.element(state, static_cast<size_t>(pdf) * pool.dimension());
  *mean = value.mean;
  *variance = value.variance;
  return true;
}

// The element is a code that MeanIndex and VarianceIndex split into indices into the level tables
// of dimension 0, so mean and variance come back quantized, not exact.
template <typename T>
bool DurationPdf(const QuantizedPdfPool<T>& pool, unsigned int state,
                 unsigned int pdf, float* mean, float* variance) {
  if (!CheckBinaryIndex("duration", pool, state, pdf)) return false;
  const T code =
      pool.element(state, static_cast<size_t>(pdf) * pool.dimension());
  *mean = pool.mean_level(0, QuantizedPdfPool<T>::MeanIndex(code));
  *variance = pool.variance_level(0, QuantizedPdfPool<T>::VarianceIndex(code));
  return true;
}

// A spectral (mcp or me) density.
inline bool SpectrumPdf(const StandardPdfPool& pool, const char* name,
                        unsigned int state, unsigned int pdf,
                        std::vector<OneDimPdf>* out) {
  const unsigned int states = static_cast<unsigned int>(pool.densities.size());
  if (!CheckIndex(name, state, states, pdf,
                  state < states ? pool.num_pdfs(state) : 0)) {
    return false;
  }
  pool.LookupPdf(state, static_cast<int>(pdf), out);
  return true;
}

// Serves the lossless and quantized pools and, through F0PoolWithVoicing, their log-F0 streams; of
// Pool it needs only num_states, pdf_count and LookupPdf.
template <typename Pool>
bool SpectrumPdf(const Pool& pool, const char* name, unsigned int state,
                 unsigned int pdf, std::vector<OneDimPdf>* out) {
  if (!CheckIndex(name, state, pool.num_states(), pdf,
                  state < pool.num_states() ? pool.pdf_count(state) : 0)) {
    return false;
  }
  pool.LookupPdf(state, static_cast<int>(pdf), out);
  return true;
}

// A log-F0 density: its streams, its voicing and (flexible pools only) its
// voiced weight.
inline bool F0Pdf(const StandardF0PdfPool& pool, unsigned int state,
                  unsigned int pdf, std::vector<OneDimPdf>* streams,
                  bool* voiced, float* voiced_weight) {
  const unsigned int states = static_cast<unsigned int>(pool.densities.size());
  if (!CheckIndex("lf0", state, states, pdf,
                  state < states ? pool.num_pdfs(state) : 0)) {
    return false;
  }
  const hmm::F0Pdf& density = pool.densities[state][pdf];
  streams->assign(density.streams.begin(), density.streams.end());
  // Pads with default densities or truncates, so every state holds exactly stream_count streams
  // whatever the stored density has.
  streams->resize(pool.stream_count);
  *voiced = density.voiced;
  *voiced_weight = density.voiced_weight;
  return true;
}

// Voicing comes from a separate table, and voiced_weight is not written, so the state keeps
// whatever weight it held before.
template <typename Pool>
bool F0Pdf(const F0PoolWithVoicing<Pool>& pool, unsigned int state,
           unsigned int pdf, std::vector<OneDimPdf>* streams, bool* voiced,
           float* /*voiced_weight: not stored*/) {
  if (!SpectrumPdf(pool, "lf0", state, pdf, streams)) return false;
  *voiced = pool.voicing.IsVoiced(state, pdf);
  return true;
}

}  // namespace model_internal

// Example with m = 2.4, v = 0.05 (rho then has no effect) and carry 0: x = 2.4 gives 2 frames and
// carry 0.4; x = 2.8 gives 3 and carry -0.2; x = 2.2 gives 2 and carry 0.2; total 7.
template <typename Pools>
bool MultiSpaceModel::SetupDuration(const SynthParams* params,
                                    const Pools& pools, unsigned int pdf,
                                    const TreeMap* features, float& carry,
                                    bool fixed) {
  float rho = params->dur_factor;
  // A duration_factor feature overrides the parameter, and one that is present but not readable as
  // a float fails the call; `fixed` overrides both sources.
  if (features != nullptr && features->contains("duration_factor") &&
      !feature_values::GetFloat(*features, "duration_factor", &rho)) {
    return false;
  }
  if (fixed) rho = 0.0f;
  total_duration = 0;
  for (unsigned int i = 0; i < num_states; ++i) {
    float m = 0.0f;
    float v = 0.0f;
    if (!model_internal::DurationPdf(pools.durations, i, pdf, &m, &v)) {
      return false;
    }
    // Variances of 0.1 or less get weight 0, so rho leaves those states at their mean.
    const float w = v > 0.1f ? 1.0f / v : 0.0f;
    float delta = rho * w;
    // A negative rho can shorten a state at most to 0 frames: with m = 3, v = 1 and rho = -7,
    // delta is clamped to -3.
    if (rho < 0.0f && -delta > m) delta = -m;
    const float e = m + delta;
    // The negated comparisons also reject NaN means and NaN or infinite estimates; the message
    // shows the estimate only when it fits an int.
    if (!(m >= 0.0f) || !(e < 1e9f)) {
      TAVO_ERROR(
          "Invalid duration PDF dur_estimate: pdf_id: %d state: %d final "
          "dur: %d (mean: %f var: %f)",
          static_cast<int>(pdf), static_cast<int>(i),
          e > -1e9f && e < 1e9f ? static_cast<int>(e) : -1, m, v);
      return false;
    }
    MultiSpaceState& state = states[i];
    state.duration_pdf = static_cast<int32_t>(pdf);
    const float x = e + carry;
    // Anything below 0.5, including negative values from a negative carry, becomes 0 before the
    // cast, so no negative float is converted to unsigned; 0 is then raised to one frame.
    uint32_t d = x < 0.5f ? 0u : static_cast<uint32_t>(x + 0.5f);
    if (d == 0) d = 1;
    // Each state is below 1e9 frames, but a few of them can pass the
    // range of the total.
    if (d > static_cast<uint32_t>(INT32_MAX - total_duration)) {
      TAVO_ERROR("Duration PDF %d gives a model over %d frames",
                 static_cast<int>(pdf), static_cast<int>(INT32_MAX));
      return false;
    }
    state.duration = static_cast<int32_t>(d);
    total_duration += static_cast<int32_t>(d);
    // The carry holds what rounding added or dropped and goes on to the next state and, through
    // the caller's reference, to the next model; states already set keep their values if a later
    // state fails.
    carry = carry + (e - static_cast<float>(d));
  }
  return ApplyDurationControl(params, features);
}

template <typename Pools>
bool MultiSpaceModel::SetupF0(const SynthParams* params, const Pools& pools,
                              unsigned int pdf, unsigned int state) {
  if (!HasState(state)) return false;
  MultiSpaceState& target = states[state];
  if (!model_internal::F0Pdf(pools.f0, state, pdf, &target.lf0, &target.voiced,
                             &target.voiced_weight)) {
    return false;
  }
  // lf0_pdf is recorded only after a successful lookup, whereas SetupMCP and SetupME record their
  // index before the lookup and keep it on failure.
  target.lf0_pdf = static_cast<int32_t>(pdf);
  return AdaptF0(params, state, pdf);
}

template <typename Pools>
bool MultiSpaceModel::SetupMCP(const SynthParams* params, const Pools& pools,
                               unsigned int pdf, unsigned int state) {
  if (!HasState(state)) return false;
  MultiSpaceState& target = states[state];
  target.mcp_pdf = static_cast<int32_t>(pdf);
  if (!model_internal::SpectrumPdf(pools.mcp, "mcp", state, pdf, &target.mcp)) {
    return false;
  }
  return AdaptSpectrum(params, MCP, state, pdf, "spectral", &target.mcp);
}

template <typename Pools>
bool MultiSpaceModel::SetupME(const SynthParams* params, const Pools& pools,
                              unsigned int pdf, unsigned int state) {
  if (!HasState(state)) return false;
  MultiSpaceState& target = states[state];
  target.me_pdf = static_cast<int32_t>(pdf);
  if (!model_internal::SpectrumPdf(pools.me, "me", state, pdf, &target.me)) {
    return false;
  }
  return AdaptSpectrum(params, ME, state, pdf, "mixed excitation", &target.me);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_INL_H_
