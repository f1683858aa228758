/*
 * Implements the non-template members of MultiSpaceModel and the helpers around them.
 * set_total_dur and the templated SetupDuration both end in ApplyDurationControl, which may
 * replace the durations from per-state start and end times or from a total duration in the item's
 * features. The templated SetupF0, SetupMCP and SetupME go through AdaptF0 and AdaptSpectrum,
 * which look up a transform ID in the regression class mapping and pass it to ApplyTransform for a
 * CMLLR update of means and variances. CheckIndex is the bounds check shared by the pool readers
 * in model-inl.h.
 */
#include "speech/tavo/engine/hmm/core/model.h"

#include <cmath>
#include <cstdint>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/common/core/val.h"
#include "speech/tavo/engine/hmm/core/model_type.h"
#include "speech/tavo/engine/hmm/core/regression_class_mapping.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/core/transform_math-inl.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/public/linear_transform.pb.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// A list of times in seconds; false, after an error line, when it is
// missing or not a list of numbers.
bool ReadTimes(const TreeMap& features, const char* key,
               std::vector<float>* out) {
  // contains is checked first so that operator[] is only used for a key that exists.
  if (!features.contains(key)) {
    TAVO_ERROR("Duration control needs \"%s\"", key);
    return false;
  }
  const Val* val = features[key];
  out->clear();
  if (val->type == Val::FLOAT_LIST && val->fvval != nullptr) {
    *out = *val->fvval;
  } else if (val->type == Val::INT_LIST && val->ivval != nullptr) {
    for (int32_t v : *val->ivval) out->push_back(static_cast<float>(v));
  } else {
    TAVO_ERROR("\"%s\" should be a list of numbers", key);
    return false;
  }
  // On failure `out` may already hold part of the values.
  for (float v : *out) {
    if (!std::isfinite(v)) {
      TAVO_ERROR("\"%s\" holds a value that is not finite", key);
      return false;
    }
  }
  return true;
}

// Frames of `seconds` at `frame_seconds` a frame, rounded half up.
int32_t RoundFrames(float seconds, float frame_seconds) {
  // Half-up rounding by truncation, correct for the non-negative times the caller allows; at 0.005
  // s a frame, 0.35 s gives 70.
  return static_cast<int32_t>(static_cast<double>(seconds / frame_seconds) +
                              0.5);
}

}  // namespace

MultiSpaceModel::MultiSpaceModel(unsigned int n,
                                 const SpeakerTransformsProto* xforms,
                                 const RegressionClassMapping* mapping)
    : Hmm<MultiSpaceState>(n), transforms(xforms), regression_map(mapping) {}

bool MultiSpaceModel::set_total_dur(const SynthParams* params, float frames,
                                    unsigned int duration_pdf,
                                    const TreeMap* features, float& carry) {
  total_duration = 0;
  // With no states, total_duration stays 0 and carry is untouched.
  if (num_states > 0) {
    float sum = 0.0f;
    for (const MultiSpaceState& state : states) {
      sum += static_cast<float>(state.duration);
    }
    // Without durations to scale, every state counts one frame.
    const bool uniform = !(sum > 0.0f);
    if (uniform) sum = static_cast<float>(num_states);
    float c = carry;
    for (MultiSpaceState& state : states) {
      state.duration_pdf = static_cast<int32_t>(duration_pdf);
      const float current = uniform ? 1.0f : static_cast<float>(state.duration);
      // Each state's share of `frames` follows its current duration. Example: {2, 2, 4} to 6
      // frames, sum 8, shares 1.5, 1.5, 3: y = 2.0 gives 2 and carry -0.5, y = 1.5 gives 1 and
      // carry 0, y = 3.5 gives 3.
      const float x = current * frames / sum;
      const double y = static_cast<double>(x + c) + 0.5;
      // Truncating y rounds x plus carry half up; a y of at most 1, or one too large or NaN, gives
      // one frame.
      uint32_t d = y <= 1.0 || !(y < 4e9) ? 1u : static_cast<uint32_t>(y);
      state.duration = static_cast<int32_t>(d);
      total_duration += static_cast<int32_t>(d);
      c = c + (x - static_cast<float>(d));
    }
    // A non-finite running carry is dropped, so the caller's carry stays as it was.
    if (std::isfinite(c)) carry = c;
  }
  return ApplyDurationControl(params, features);
}

bool MultiSpaceModel::ApplyDurationControl(const SynthParams* params,
                                           const TreeMap* features) {
  // Only prosody control 2 or 3 together with a feature map changes anything.
  if (features == nullptr || (prosody_control != kDurationControl &&
                              prosody_control != kF0AndDurationControl)) {
    return true;
  }
  if (params->sample_rate <= 0 || params->frame_period <= 0) {
    TAVO_ERROR("Duration control needs a positive rate and frame period");
    return false;
  }
  const float frame_seconds = static_cast<float>(params->frame_period) /
                              static_cast<float>(params->sample_rate);
  // The presence of state_starts selects state-level control, and then state_ends is required too.
  if (features->contains("state_starts")) {
    std::vector<float> starts;
    std::vector<float> ends;
    if (!ReadTimes(*features, "state_starts", &starts) ||
        !ReadTimes(*features, "state_ends", &ends)) {
      return false;
    }
    if (starts.size() != num_states || ends.size() != num_states) {
      TAVO_ERROR("mismatched number of states for state-level copycat");
      return false;
    }
    std::vector<int32_t> durations(num_states);
    for (uint32_t i = 0; i < num_states; ++i) {
      // Times are checked for every state before any duration is written, so a failure leaves the
      // model as it was.
      if (starts[i] < 0.0f || ends[i] < starts[i] || ends[i] > 3600.0f) {
        TAVO_ERROR(
            "state-level copycat: state %u ends (%f) before it starts (%f) "
            "or outside the utterance",
            i, ends[i], starts[i]);
        return false;
      }
      // Each state gets the difference of its rounded boundaries rather than its rounded length,
      // so adjacent states sharing a boundary add up to the rounded total; a state whose
      // boundaries round alike gets 0 frames.
      durations[i] = RoundFrames(ends[i], frame_seconds) -
                     RoundFrames(starts[i], frame_seconds);
    }
    total_duration = 0;
    for (uint32_t i = 0; i < num_states; ++i) {
      states[i].duration = durations[i];
      total_duration += durations[i];
    }
    return true;
  }
  // Otherwise the total val_duration in seconds rescales the current durations; a missing or
  // non-number value fails here.
  float seconds = 0.0f;
  if (!feature_values::GetFloat(*features, "val_duration", &seconds)) {
    return false;
  }
  if (seconds < 0.0f) {
    TAVO_ERROR("Negative copycat duration");
    return false;
  }
  if (!(seconds <= 3600.0f)) {
    TAVO_ERROR("Copycat duration %f is too long", seconds);
    return false;
  }
  // The sum is in int64 so many long states cannot overflow it; with a total of 0 or less each
  // state counts one frame, and sum stays 0 only for a model with no states.
  int64_t sum = 0;
  for (const MultiSpaceState& state : states) sum += state.duration;
  const bool uniform = sum <= 0;
  if (uniform) sum = num_states;
  if (sum == 0) return true;
  // Example at 0.005 s a frame: 0.6 s over durations {10, 20, 30} gives scale 2 and so {20, 40,
  // 60}. States are rounded one by one with no carry, so their total can differ from seconds /
  // frame_seconds.
  const float scale = seconds / (frame_seconds * static_cast<float>(sum));
  total_duration = 0;
  for (MultiSpaceState& state : states) {
    const float current = uniform ? 1.0f : static_cast<float>(state.duration);
    uint32_t d =
        static_cast<uint32_t>(static_cast<double>(scale * current) + 0.5);
    if (d == 0) d = 1;
    state.duration = static_cast<int32_t>(d);
    total_duration += static_cast<int32_t>(d);
  }
  return true;
}

bool MultiSpaceModel::HasState(unsigned int state) const {
  if (state < num_states) return true;
  TAVO_ERROR("State %u outside the model's %u states", state, num_states);
  return false;
}

bool MultiSpaceModel::CopyModelsFrom(const Hmm<MultiSpaceState>& other) {
  // Checked before any copy; durations and PDF indices are never copied.
  if (other.num_states != num_states) {
    TAVO_ERROR("Cannot copy a model of %u states into one of %u states",
               other.num_states, num_states);
    return false;
  }
  for (uint32_t i = 0; i < num_states; ++i) {
    const MultiSpaceState& from = other.states[i];
    MultiSpaceState& to = states[i];
    to.lf0 = from.lf0;
    to.voiced = from.voiced;
    to.voiced_weight = from.voiced_weight;
    to.mcp = from.mcp;
    to.me = from.me;
  }
  return true;
}

bool MultiSpaceModel::ApplyTransform(const SynthParams* params, int id,
                                     std::vector<OneDimPdf>* pdfs) const {
  // ID 0 means no transform; IDs 1 to transforms_size() name transforms(id - 1).
  if (id == 0) return true;
  if (transforms == nullptr || id < 0 || id > transforms->transforms_size()) {
    TAVO_ERROR("Invalid transform ID: %d", id);
    TAVO_ERROR("Failed to apply adaptation transform!");
    return false;
  }
  std::vector<float> means(pdfs->size());
  std::vector<float> variances(pdfs->size());
  for (size_t i = 0; i < pdfs->size(); ++i) {
    means[i] = (*pdfs)[i].mean;
    variances[i] = (*pdfs)[i].variance;
  }
  // The CMLLR update works on separate mean and variance vectors, and `pdfs` is written only after
  // it succeeds.
  if (!ApplyTransformCmllr<float>(transforms->transforms(id - 1),
                                  params->cmllr_accurate_cov_diag, &means,
                                  &variances)) {
    TAVO_ERROR("Failed to apply adaptation transform!");
    return false;
  }
  for (size_t i = 0; i < pdfs->size(); ++i) {
    (*pdfs)[i].mean = means[i];
    (*pdfs)[i].variance = variances[i];
  }
  return true;
}

bool MultiSpaceModel::AdaptSpectrum(const SynthParams* params, int type,
                                    unsigned int state, unsigned int pdf,
                                    const char* what,
                                    std::vector<OneDimPdf>* pdfs) const {
  // Without speaker transforms there is nothing to adapt; with transforms but no mapping, the
  // lookup counts as failed.
  if (transforms == nullptr) return true;
  const int id = regression_map == nullptr
                     ? -1
                     : regression_map->LookupTransform(
                           *transforms, static_cast<ModelType>(type),
                           static_cast<int>(state), -1, static_cast<int>(pdf));
  if (id < 0) {
    TAVO_ERROR("Failed to find %s transform (state: %d, pdf ID: %d)!", what,
               static_cast<int>(state), static_cast<int>(pdf));
    return false;
  }
  return ApplyTransform(params, id, pdfs);
}

bool MultiSpaceModel::AdaptF0(const SynthParams* params, unsigned int state,
                              unsigned int pdf) {
  if (transforms == nullptr) return true;
  std::vector<OneDimPdf>& lf0 = states[state].lf0;
  for (size_t i = 0; i < lf0.size(); ++i) {
    const int id = regression_map == nullptr
                       ? -1
                       : regression_map->LookupTransform(
                             *transforms, LF0, static_cast<int>(state),
                             static_cast<int>(i) + 3, static_cast<int>(pdf));
    if (id < 0) {
      TAVO_ERROR(
          "Failed to find F0 transform (state: %d, stream: %d, pdf ID: "
          "%d)!",
          static_cast<int>(state), static_cast<int>(i), static_cast<int>(pdf));
      return false;
    }
    // Each stream is transformed on its own as a one-element vector; a failure returns with the
    // earlier streams already adapted.
    std::vector<OneDimPdf> one(1, lf0[i]);
    if (!ApplyTransform(params, id, &one)) {
      TAVO_ERROR("Failed to apply transform to LF0 stream %d",
                 static_cast<int>(i));
      return false;
    }
    lf0[i] = one[0];
  }
  return true;
}

void UtteranceHmm::clear() {
  // The vector is emptied after deleting, so the destructor's call after an explicit clear deletes
  // nothing twice.
  for (MultiSpaceModel* model : models) delete model;
  models.clear();
  num_states = 0;
  total_frames = 0;
}

float EvaluateLinearSpline(const std::vector<float>& xs,
                           const std::vector<float>& ys, float x) {
  const size_t n = xs.size() < ys.size() ? xs.size() : ys.size();
  if (n == 0) return 0.0f;
  if (n == 1) return ys[0];
  size_t i = 1;
  while (i < n - 1 && !(xs[i] > x)) ++i;
  const float width = xs[i] - xs[i - 1];
  // Two equal knots give the right-hand value instead of dividing by zero.
  if (width == 0.0f) return ys[i];
  const float slope = (ys[i] - ys[i - 1]) / width;
  return ys[i - 1] + (x - xs[i - 1]) * slope;
}

namespace model_internal {

bool CheckIndex(const char* pool, unsigned int state, unsigned int states,
                unsigned int pdf, unsigned int pdfs) {
  if (state >= states || pdf >= pdfs) {
    TAVO_ERROR("No %s PDF %u in state %u (%u states, %u PDFs)", pool, pdf,
               state, states, pdfs);
    return false;
  }
  return true;
}

}  // namespace model_internal
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
