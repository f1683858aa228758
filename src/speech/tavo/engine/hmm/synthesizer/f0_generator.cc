/*
 * Turns ML-generated F0 stream rows and a voicing bit vector into per-frame F0 in Hz. Each row's
 * value is undone by inverse log or Box-Cox, then scaled and shifted by the synthesis parameters.
 * Rows are read either one per frame or, in voiced-row mode, only for voiced frames, through a row
 * counter that must advance over every voiced frame in order. With the copycat option, the HMM
 * contour is blended with a target contour built from the units' uf values and emphasis factors
 * through linear splines. GetProsodyControlType tells, for each item, which of these controls
 * apply.
 */
#include "speech/tavo/engine/hmm/synthesizer/f0_generator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/common/core/val.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/ling_arch/linguistic_stream.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Seconds near the utterance's ends where no target F0 is used.
constexpr float kVoicingEdgeGuard = 0.035f;

// Frames past the end of the voicing vector count as unvoiced.
bool IsVoiced(const BitVector& voicing, unsigned int t) {
  return t < voicing.size() && voicing.get(t);
}

// A number (an integer converted to float); `fallback` when missing, and
// after an error line when of another kind.
float Number(const TreeMap& map, const char* key, float fallback) {
  float value = fallback;
  // A missing key keeps the fallback; a value GetFloat cannot read also returns the fallback.
  if (map.contains(key) && !feature_values::GetFloat(map, key, &value)) {
    return fallback;
  }
  return value;
}

// F0 in Hz of frames first .. first + count - 1 into out[0 ..]. `row` is the
// next voiced row in voiced-row mode.
void GenerateF0FromHmms(const SynthParams& params,
                        const MlParameterStream& stream,
                        const BitVector& voicing, unsigned int first,
                        unsigned int count, unsigned int* row, bool all_rows,
                        float lambda, float* out) {
  unsigned int r = *row;
  for (unsigned int i = 0; i < count; ++i) {
    const unsigned int t = first + i;
    out[i] = 0.0f;
    if (!IsVoiced(voicing, t)) continue;
    // In voiced-row mode only voiced frames take a row: with voicing 0, 1, 1, frames 1 and 2 read
    // rows 0 and 1.
    const unsigned int source = all_rows ? t : r++;
    if (source >= static_cast<unsigned int>(stream.num_frames) ||
        stream.output.data == nullptr) {
      continue;  // No row for this frame: unvoiced.
    }
    const float x = stream.output[source][0];
    float f0 = 0.0f;
    // A lambda of 0 means the row holds log F0. Otherwise the inverse Box-Cox is applied: with
    // lambda 0.5 and x 2, base 2 gives 4 Hz. A base of 0 or less gives 0, which is unvoiced.
    if (lambda == 0.0f) {
      f0 = std::exp(x);
    } else {
      const float base = lambda * x + 1.0f;
      f0 = base > 0.0f ? std::pow(base, 1.0f / lambda) : 0.0f;
    }
    const float value = params.multiply_f0 * f0 + params.add_f0;
    // A non-finite result is written as 0, so it counts as unvoiced downstream.
    out[i] = std::isfinite(value) ? value : 0.0f;
  }
  if (!all_rows) *row = r;
}

}  // namespace

int GetProsodyControlType(const LinguisticItem& item) {
  const TreeMap& features = item.features();
  // Without a morph map there is no control. For silence items F0 control is removed but duration
  // control is kept: both flags give duration only.
  if (!features.contains("morph")) return kNoProsodyControl;
  const bool f0 = features.flag("morph.f0");
  const bool duration = features.flag("morph.duration");
  int type = f0 && duration
                 ? kF0AndDurationControl
                 : (f0 ? kF0Control
                       : (duration ? kDurationControl : kNoProsodyControl));
  if (features.contains("name")) {
    const Val* name = features["name"];
    if (name->type == Val::STRING && *name->sval == "sil") {
      if (type == kF0AndDurationControl) type = kDurationControl;
      if (type == kF0Control) type = kNoProsodyControl;
    }
  }
  return type;
}

void GenerateF0WithProsody(const SynthParams& params,
                           const LinguisticUtterance& utterance,
                           const UtteranceHmm& hmm,
                           const MlParameterStream& stream,
                           const BitVector& voicing, unsigned int n,
                           const TreeMap* options, bool all_rows, float lambda,
                           std::vector<float>* f0) {
  // The plain HMM contour is always built first; it is the result when copycat is off or the
  // alphas are out of range.
  std::vector<float> h(n, 0.0f);
  unsigned int row = 0;
  GenerateF0FromHmms(params, stream, voicing, 0, n, &row, all_rows, lambda,
                     h.data());
  if (options == nullptr || !options->flag("copycat")) {
    *f0 = h;
    return;
  }
  const float alpha_e = Number(*options, "f0_alpha_e", 1.0f);
  const float alpha_m = Number(*options, "f0_alpha_m", 1.0f);
  // The negated test also rejects NaN alphas.
  if (!(alpha_e >= 0.0f && alpha_e <= 1.0f && alpha_m >= 0.0f &&
        alpha_m <= 1.0f)) {
    TAVO_ERROR("HMM f0 generator: Incorrect values of '0 <= alpha <= 1'");
    *f0 = h;
    return;
  }

  // Target points, item by item alongside the models.
  std::vector<float> xs;
  std::vector<float> ys;
  std::vector<float> emphasis_xs = {0.0f};
  std::vector<float> emphasis_ys = {1.0f};
  bool emphasised = false;
  unsigned int start = 0;
  unsigned int voiced_rows = 0;
  std::vector<float> temp;
  size_t index = 0;
  for (const LinguisticItem* item = utterance.units().head();
       item != nullptr; item = item->next(), ++index) {
    // Extra items stop the loop, so later frames get no targets from them.
    if (index >= hmm.models.size()) {
      TAVO_ERROR("More unit items than models (%d)",
                 static_cast<int>(hmm.models.size()));
      break;
    }
    const MultiSpaceModel& model = *hmm.models[index];
    const unsigned int total =
        model.total_duration > 0
            ? static_cast<unsigned int>(model.total_duration)
            : 0u;
    // The unit's length is clamped so start + d never passes n; a duration of 0 or less gives no
    // frames.
    const unsigned int d = start < n ? std::min(total, n - start) : 0u;
    const float s = static_cast<float>(start);
    const float df = static_cast<float>(d);
    const TreeMap* uf = feature_values::FindMap(item->features(), "uf");
    if (model.prosody_control == kF0Control ||
        model.prosody_control == kF0AndDurationControl) {
      static const char* const kKeys[] = {"val_f0_first", "val_f0_leftmid",
                                          "val_f0_mid", "val_f0_rightmid",
                                          "val_f0_last"};
      static const float kPositions[] = {1.0f / 6, 1.0f / 3, 0.5f, 2.0f / 3,
                                         5.0f / 6};
      // Five targets at sixths of the unit: with start 12 and d 6 they sit at frames 13 to 17.
      // Values below kMinF0 or non-finite are skipped.
      for (int k = 0; k < 5; ++k) {
        const float value = uf != nullptr ? Number(*uf, kKeys[k], 0.0f) : 0.0f;
        if (!(value >= kMinF0) || !std::isfinite(value)) continue;
        xs.push_back(s + df * kPositions[k]);
        ys.push_back(value);
      }
      // These units read no rows, but the voiced-row counter must still pass their voiced frames
      // so later units read their own rows.
      for (unsigned int t = start; t < start + d; ++t) {
        if (IsVoiced(voicing, t)) ++voiced_rows;
      }
    } else {
      // Units without F0 control contribute their own HMM F0 values, frame by frame, as targets.
      temp.assign(d, 0.0f);
      GenerateF0FromHmms(params, stream, voicing, start, d, &voiced_rows,
                         all_rows, lambda, temp.data());
      for (unsigned int i = 0; i < d; ++i) {
        if (temp[i] >= kMinF0) {
          xs.push_back(static_cast<float>(start + i));
          ys.push_back(temp[i]);
        }
      }
    }
    const TreeMap* emphasis =
        uf != nullptr ? feature_values::FindMap(*uf, "f0emph") : nullptr;
    // A unit without uf adds a neutral 1.0 point only outside an emphasised span. A span opens at
    // an emphasis with start_word and closes at one with end_word.
    if (uf == nullptr) {
      if (!emphasised) {
        emphasis_xs.push_back(s + df / 2);
        emphasis_ys.push_back(1.0f);
      }
    } else if (emphasis != nullptr) {
      emphasis_xs.push_back(s + df / 2);
      emphasis_ys.push_back(Number(*emphasis, "factor", 1.0f));
      if (emphasis->contains("start_word")) {
        emphasised = true;
      } else if (emphasis->contains("end_word")) {
        emphasised = false;
      }
    }
    start += d;
  }
  // Closing at the last frame, as the opening point at frame 0, holds the emphasis at 1.0 at both
  // ends.
  emphasis_xs.push_back(n > 0 ? static_cast<float>(n - 1) : 0.0f);
  emphasis_ys.push_back(1.0f);
  if (xs.empty()) {
    xs.push_back(kMinF0);
    ys.push_back(kMinF0);
  }

  std::vector<float> g(n);
  // The guard is in frames: at 16000 Hz and a period of 80, 16000 * 0.035 / 80 gives 7 frames
  // cleared at each end.
  const int guard =
      params.frame_period > 0
          ? static_cast<int>(params.sample_rate * kVoicingEdgeGuard /
                             params.frame_period)
          : 0;
  for (unsigned int t = 0; t < n; ++t) {
    const float x = static_cast<float>(t);
    const float weight =
        std::max(1.0f, EvaluateLinearSpline(emphasis_xs, emphasis_ys, x));
    g[t] = EvaluateLinearSpline(xs, ys, x) * weight;
    const int ti = static_cast<int>(t);
    if (!IsVoiced(voicing, t) || ti < guard ||
        ti > static_cast<int>(n) - guard || !(g[t] >= kMinF0)) {
      g[t] = 0.0f;
    }
  }

  // Both means are taken over voiced frames only, including guard frames whose target was cleared
  // to 0.
  double sum_g = 0.0;
  double sum_h = 0.0;
  unsigned int voiced = 0;
  for (unsigned int t = 0; t < n; ++t) {
    if (!IsVoiced(voicing, t)) continue;
    sum_g += g[t];
    sum_h += h[t];
    ++voiced;
  }
  const float mean_g = voiced > 0 ? static_cast<float>(sum_g / voiced) : 0.0f;
  const float mean_h = voiced > 0 ? static_cast<float>(sum_h / voiced) : 0.0f;
  f0->assign(n, 0.0f);
  for (unsigned int t = 0; t < n; ++t) {
    if (!IsVoiced(voicing, t)) continue;
    const float delta = h[t] - mean_h;
    // alpha_m moves the mean from the HMM toward the target, and alpha_e moves the excursions.
    // With both at 1, v equals g[t]; with both at 0, v equals h[t].
    const float v = mean_h + alpha_m * (mean_g - mean_h) + delta +
                    alpha_e * ((g[t] - mean_g) - delta);
    (*f0)[t] = v >= kMinF0 && std::isfinite(v) ? v : 0.0f;
  }
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
