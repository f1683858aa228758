/*
 * Applies the speaking-rate and pitch factors from each token's "voicemod" map to an utterance
 * HMM. Init must run first: it checks that the HMM has one model per unit item and sets active_
 * when any token carries "voicemod". Without that flag, ModifyDurations and ModifyF0 do nothing.
 * Both walk the unit list in step with hmm_->models, so model i takes its factors from the token
 * above unit i. ModifyF0 shares ForEachShiftedRow, which maps frames to voiced rows, between its
 * two forms of log-F0 storage.
 */
#include "speech/tavo/engine/hmm/voice_modification/hmm_voice_modification.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

constexpr int kTokenLinks = 4;  // Unit, segment, syllable, word, token.

// The token above unit item `unit`, or null when a link is missing.
const LinguisticItem* TokenOf(const LinguisticItem* unit) {
  // Stops early on a null parent, and a null unit gives null, so any missing link makes Factor
  // return 1.
  const LinguisticItem* item = unit;
  for (int k = 0; k < kTokenLinks && item != nullptr; ++k) {
    item = item->parent();
  }
  return item;
}

// The factor `name` of the token's "voicemod" map, clamped to
// [min_value, max_value] with a warning; 1 when the token, the map or a
// usable number (a non-empty float list or a float) is missing.
float ParseScalingFactorFromToken(const LinguisticItem* token,
                                  const std::string& name, float min_value,
                                  float max_value) {
  if (token == nullptr || !token->contains("voicemod")) return 1.0f;
  const Val* map = (*token)["voicemod"];
  // Only a map (FEATS) value holding the entry counts. Any other "voicemod" value gives factor 1.
  if (map->type != Val::FEATS || map->tmval == nullptr ||
      !map->tmval->contains(name)) {
    return 1.0f;
  }
  const Val* entry = (*map->tmval)[name];
  float f = 1.0f;
  // Only the first element of a float list is used, so {1.5, 3} gives 1.5.
  if (entry->type == Val::FLOAT_LIST && entry->fvval != nullptr &&
      !entry->fvval->empty()) {
    f = entry->fvval->front();
  } else if (entry->type == Val::FLOAT) {
    f = entry->fval;
  } else {
    return 1.0f;
  }
  // NaN is tested before the range checks, because every comparison with NaN is false and it would
  // otherwise be returned unchanged.
  if (std::isnan(f)) {
    TAVO_WARN("Specified %s scaling factor is not a number, reset to 1.",
              name.c_str());
    return 1.0f;
  }
  // For example 0.01 becomes 0.1, with one warning.
  if (f < min_value) {
    TAVO_WARN(
        "Specified %s scaling factor (%f) is smaller than its min value (%f), "
        "reset to %f.",
        name.c_str(), f, min_value, min_value);
    return min_value;
  }
  if (f > max_value) {
    TAVO_WARN(
        "Specified %s scaling factor (%f) is larger than its max value (%f), "
        "reset to %f.",
        name.c_str(), f, max_value, max_value);
    return max_value;
  }
  return f;
}

float Factor(const LinguisticItem* unit, const char* name) {
  return ParseScalingFactorFromToken(TokenOf(unit), name,
                                     HmmVoiceModification::kMinFactor,
                                     HmmVoiceModification::kMaxFactor);
}

float ShiftLogF0(float mean, float shift) {
  // For example ln 120 + ln 10 = ln 1200, which is above kMaxLogF0 and clamps to it.
  return std::min(HmmVoiceModification::kMaxLogF0,
                  std::max(HmmVoiceModification::kMinLogF0, mean + shift));
}

}  // namespace

// Out-of-line definitions of the constexpr statics, needed before C++17 when they are odr-used,
// for instance when std::min and std::max bind them by reference.
constexpr float HmmVoiceModification::kMinFactor;
constexpr float HmmVoiceModification::kMaxFactor;
constexpr float HmmVoiceModification::kMinLogF0;
constexpr float HmmVoiceModification::kMaxLogF0;

bool HmmVoiceModification::Init() {
  if (hmm_ == nullptr || hmm_->num_states == 0 || hmm_->total_frames == 0 ||
      hmm_->models.empty()) {
    TAVO_ERROR(
        "Utterance HMM should be initialized before running "
        "VoiceModification.");
    return false;
  }
  int items = 0;
  // Counts the unit items so they can be paired one to one with the models.
  for (const LinguisticItem* item = utterance_->units().head(); item != nullptr;
       item = item->next()) {
    ++items;
  }
  const int models = static_cast<int>(hmm_->models.size());
  if (items != models) {
    TAVO_ERROR(
        "Numbers of specifications in linguistic utterance (%d) and models in "
        "utterance HMM (%d) are inconsistent.",
        items, models);
    return false;
  }
  // Any "voicemod" map turns on modification, even one with no usable number.
  for (const LinguisticItem* token = utterance_->tokens().head();
       token != nullptr; token = token->next()) {
    if (token->contains("voicemod")) {
      active_ = true;
      break;
    }
  }
  return true;
}

void HmmVoiceModification::ModifyDurations() {
  if (!active_) return;
  // The total is rebuilt from each model's total_duration, whether rescaled or not.
  hmm_->total_frames = 0;
  // Passed to every rescaled model in turn. The tests show rounding left over by one model being
  // taken from the next rescaled one.
  float carry = 0.0f;
  const LinguisticItem* unit = utterance_->units().head();
  for (MultiSpaceModel* model : hmm_->models) {
    const float k = Factor(unit, "dur");
    if (k != 1.0f) {
      // For example, factor 2 on a 15-frame model asks for 30 frames.
      const float frames = k * static_cast<float>(model->total_duration);
      // Uses the duration PDF of the first state, or 0 for a model with no states.
      const unsigned int pdf =
          model->states.empty()
              ? 0
              : static_cast<unsigned int>(model->states[0].duration_pdf);
      // Stops at the first model set_total_dur refuses; later models keep their durations.
      if (!model->set_total_dur(params_, frames, pdf, nullptr, carry)) return;
    }
    hmm_->total_frames += static_cast<uint32_t>(model->total_duration);
    // A null unit stays null. After a successful Init the counts match, so this does not happen.
    unit = unit != nullptr ? unit->next() : nullptr;
  }
}

template <class Shift>
bool HmmVoiceModification::ForEachShiftedRow(const BitVector& voicing,
                                             Shift shift) const {
  // t indexes all frames; v indexes only voiced frames, which is the row index in the log-F0
  // storage.
  uint32_t t = 0;
  uint32_t v = 0;
  const LinguisticItem* unit = utterance_->units().head();
  for (const MultiSpaceModel* model : hmm_->models) {
    // The factor is at least 0.1, so the log is finite. A factor of 1 gives exactly 0.
    const float s = std::log(Factor(unit, "f0"));
    for (const MultiSpaceState& state : model->states) {
      for (int32_t k = 0; k < state.duration; ++k, ++t) {
        // Checked for every frame, even in models with factor 1, so voicing shorter than the HMM
        // always fails.
        if (t >= voicing.size()) {
          TAVO_ERROR("Voicing has fewer frames than the utterance HMM");
          return false;
        }
        if (!voicing.get(t)) continue;
        // When s is 0 the row is skipped but v still advances, so later voiced frames keep their
        // rows.
        if (s != 0.0f && !shift(v, s)) return false;
        ++v;
      }
    }
    unit = unit != nullptr ? unit->next() : nullptr;
  }
  return true;
}

bool HmmVoiceModification::ModifyF0(const BitVector& voicing,
                                    MlParameterStream* lf0) const {
  // Inactivity is checked first, so a null stream is accepted when nothing is to change.
  if (!active_) return true;
  if (lf0 == nullptr) {
    TAVO_ERROR(
        "LogF0 parameter stream should be initialized before running F0 "
        "Modification.");
    return false;
  }
  // A negative frame count is treated as 0 rows.
  const uint32_t rows = static_cast<uint32_t>(std::max(0, lf0->num_frames));
  return ForEachShiftedRow(voicing, [&](uint32_t v, float s) {
    if (v >= rows || lf0->means.data == nullptr) {
      TAVO_ERROR("LogF0 parameter stream has fewer rows than voiced frames");
      return false;
    }
    // Row v starts with the static log-F0 value; the dynamic entries after it stay unchanged.
    float* mean = lf0->means[v];
    *mean = ShiftLogF0(*mean, s);
    return true;
  });
}

bool HmmVoiceModification::ModifyF0(
    const BitVector& voicing, std::vector<std::vector<OneDimPdf>>* lf0) const {
  if (!active_) return true;
  // An empty vector is refused as well as a null one.
  if (lf0 == nullptr || lf0->empty()) {
    TAVO_ERROR(
        "LogF0 pdf vector should be initialized before running F0 "
        "Modification.");
    return false;
  }
  return ForEachShiftedRow(voicing, [&](uint32_t v, float s) {
    if (v >= lf0->size() || (*lf0)[v].empty()) {
      TAVO_ERROR("LogF0 pdf vector has fewer rows than voiced frames");
      return false;
    }
    // Only the first (static) density of the row changes; its variance and the dynamic densities
    // stay as they were.
    OneDimPdf& pdf = (*lf0)[v].front();
    pdf.mean = ShiftLogF0(pdf.mean, s);
    return true;
  });
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
