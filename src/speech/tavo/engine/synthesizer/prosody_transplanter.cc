/*
 * Writes prosody targets into each unit item's "uf" map from one of three sources: a unit
 * selection's "path_0" values, the HMM's own prediction already in "uf", or times and F0 measured
 * from a reference utterance and a natural F0 track. Transplant picks the source by whether the
 * first unit item has "path_0", and only the selection path goes on to set "morph" through
 * SetUniformMorphingType. CopyCat walks the target's unit items in step with the reference's
 * segments, reading F0 through F0At and storing five points with SetF0Points. Each helper stops at
 * the first missing value, so items already written keep their targets.
 */
#include "speech/tavo/engine/synthesizer/prosody_transplanter.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"

namespace speech {
namespace tavo {
namespace {

using feature_values::FindMap;
using feature_values::GetFloat;
using feature_values::GetString;
using feature_values::SetFloat;

// The five F0 points across an item, as "uf" keys.
const char* const kF0Keys[] = {"val_f0_first", "val_f0_leftmid", "val_f0_mid",
                               "val_f0_rightmid", "val_f0_last"};
// The same points in the HMM's prediction.
const char* const kPredictedF0Keys[] = {"f0_first", "f0_leftmid", "f0_mid",
                                        "f0_rightmid", "f0_last"};
// Both key arrays above hold exactly this many entries, and GetF0Points and SetF0Points index them
// up to it.
constexpr int kNumF0Points = 5;

// Duration of the first and last items in phone copy-synthesis.
constexpr double kEdgeDuration = 0.035;
// Replaces a negative (unvoiced) F0 at a diphone point.
constexpr float kUnvoicedF0 = 100.0f;

// Walks the list through next links, so an empty stream gives 0; CopyCat uses it to compare the
// unit counts of the target and the reference.
int CountItems(const LinguisticStream& stream) {
  int count = 0;
  for (const LinguisticItem* item = stream.head(); item != nullptr;
       item = item->next()) {
    ++count;
  }
  return count;
}

// The item's "uf" map, made when missing; null (logged) when "uf" holds
// another kind of value.
TreeMap* TargetMap(LinguisticItem* item) { return item->add("uf"); }

// Reads the five F0 points under `keys` of `from`.
bool GetF0Points(const TreeMap& from, const char* const keys[],
                 float points[kNumF0Points]) {
  // Stops at the first key that is missing or not a number; points before it are already written,
  // so a caller must discard the array on false.
  for (int i = 0; i < kNumF0Points; ++i) {
    if (!GetFloat(from, keys[i], &points[i])) return false;
  }
  return true;
}

// Always writes under the "val_f0_*" keys, whatever keys the points were read from, which is how
// RestatePrediction turns "f0_first" and the rest into the transplanted form.
void SetF0Points(const float points[kNumF0Points], TreeMap* uf) {
  for (int i = 0; i < kNumF0Points; ++i) SetFloat(uf, kF0Keys[i], points[i]);
}

// Sets both "morph" flags on every unit item from one string; matching is exact and
// case-sensitive, so "F0" sets neither. A null "morph" map ends the loop, leaving later items
// without flags.
void SetUniformMorphingType(LinguisticUtterance* utt, const std::string& type) {
  for (LinguisticItem* item = utt->units().head(); item != nullptr;
       item = item->next()) {
    TreeMap* morph = item->add("morph");
    if (morph == nullptr) return;
    morph->set_val("f0", new Val(type == "all" || type == "f0"));
    morph->set_val("duration", new Val(type == "all" || type == "dur"));
  }
}

// Copies the prosody of the selected units ("path_0") into "uf".
bool TransplantSelection(LinguisticUtterance* utt, bool phone_units) {
  // Each item must carry its own "path_0"; the first one without it ends the walk with false, so
  // SetUniformMorphingType never runs and no item gets "morph".
  for (LinguisticItem* item = utt->units().head(); item != nullptr;
       item = item->next()) {
    const TreeMap* unit = FindMap(*item, "path_0");
    if (unit == nullptr) {
      TAVO_ERROR("Unit item without a selected unit (\"path_0\")");
      return false;
    }
    float duration;
    // Phone units keep one whole duration, while diphone units sum their halves: a left of 10.1
    // and a right of 1 give 11.1.
    if (phone_units) {
      if (!GetFloat(*unit, "val_duration_all", &duration)) return false;
    } else {
      float left, right;
      if (!GetFloat(*unit, "val_duration_left", &left) ||
          !GetFloat(*unit, "val_duration_right", &right)) {
        return false;
      }
      duration = left + right;
    }
    float f0[kNumF0Points];
    // All five points are read before "uf" is touched, so a missing point leaves this item
    // unchanged.
    if (!GetF0Points(*unit, kF0Keys, f0)) return false;
    TreeMap* uf = TargetMap(item);
    if (uf == nullptr) return false;
    SetFloat(uf, "val_duration", duration);
    SetF0Points(f0, uf);
  }
  return true;
}

// Restates the HMM's predicted durations and F0 in the transplanted form.
void RestatePrediction(LinguisticUtterance* utt) {
  // Reads the prediction from the same "uf" map it writes into; a missing name, duration or
  // predicted point returns with no result to report it, and earlier items keep their restated
  // values.
  for (LinguisticItem* item = utt->units().head(); item != nullptr;
       item = item->next()) {
    TreeMap* uf = TargetMap(item);
    std::string name;
    float duration;
    float f0[kNumF0Points];
    if (uf == nullptr || !GetString(*item, "name", &name) ||
        !GetFloat(*uf, "duration", &duration) ||
        !GetF0Points(*uf, kPredictedF0Keys, f0)) {
      return;
    }
    // The item's own "name" is copied into "uf", e.g. "b-c" for the last diphone of a-b-c.
    uf->set_val("name", new Val(name));
    // The predicted duration is split evenly, so 0.2 s becomes 0.1 s left and 0.1 s right; no
    // "val_duration" total is written on this path.
    SetFloat(uf, "val_duration_left", duration / 2);
    SetFloat(uf, "val_duration_right", duration / 2);
    SetF0Points(f0, uf);
  }
}

// The F0 (channel 0) of the frame nearest to `time`.
float F0At(const Track& natural, double time) {
  // The time is narrowed to float for Index, and a() reads channel 0 of that frame; CopyCat checks
  // for at least one frame and one channel before any call.
  return natural.a(natural.Index(static_cast<float>(time)), 0);
}

// Pairs unit item i with reference segment i. The span runs from the previous segment's "end" (0
// for the first segment) to this segment's "end". F0 is sampled at 1/6, 1/3, 1/2, 2/3 and 5/6 of
// the span, so b in [0.2, 0.5] gives 0.25, 0.30, 0.35, 0.40 and 0.45 s. A negative F0 is stored as
// read.
bool CopyPhones(LinguisticUtterance* utt, const Track& natural,
                const LinguisticUtterance& reference) {
  const LinguisticItem* segment = reference.segments().head();
  for (LinguisticItem* item = utt->units().head(); item != nullptr;
       item = item->next(), segment = segment->next()) {
    // Checked at the top of each pass because the segment cursor advances with the item cursor and
    // can run out first.
    if (segment == nullptr) {
      TAVO_ERROR("The reference has fewer segments than unit items");
      return false;
    }
    float start_time = 0.0f;
    float end_time;
    // A segment's start comes from its predecessor's "end", not its own "start", so any gap
    // between segments counts toward the later unit.
    if ((segment->prev() != nullptr &&
         !GetFloat(*segment->prev(), "end", &start_time)) ||
        !GetFloat(*segment, "end", &end_time)) {
      return false;
    }
    const double start = start_time;
    double end = end_time;
    // Edge items keep only 35 ms from their start: the last segment [0.5, 0.9] becomes [0.5,
    // 0.535], and its F0 points are sampled inside that shortened span.
    if (item->prev() == nullptr || item->next() == nullptr) {
      end = start + kEdgeDuration;
    }
    TreeMap* uf = TargetMap(item);
    if (uf == nullptr) return false;
    SetFloat(uf, "val_duration", static_cast<float>(end - start));
    const double first = (5 * start + end) / 6;
    const double mid = (start + end) / 2;
    const double last = (start + 5 * end) / 6;
    const double times[kNumF0Points] = {first, first + (mid - first) / 2, mid,
                                        mid + (last - mid) / 2, last};
    float f0[kNumF0Points];
    for (int i = 0; i < kNumF0Points; ++i) f0[i] = F0At(natural, times[i]);
    SetF0Points(f0, uf);
  }
  return true;
}

bool CopyDiphones(LinguisticUtterance* utt, const Track& natural,
                  const LinguisticUtterance& reference) {
  const LinguisticItem* right = reference.segments().head();
  // Starts one segment in, so the first diphone's right phone is the second segment; a reference
  // with no segments leaves right null, and the first pass fails.
  if (right != nullptr) right = right->next();
  for (LinguisticItem* item = utt->units().head(); item != nullptr;
       item = item->next(), right = right->next()) {
    if (right == nullptr) {
      TAVO_ERROR("The reference has too few segments for its diphones");
      return false;
    }
    // left always exists because right starts at the second segment and only moves forward.
    const LinguisticItem* left = right->prev();
    float left_start, left_end, right_end;
    std::string left_name, right_name;
    // Unlike CopyPhones, the left segment must carry its own "start" as well as its "end".
    if (!GetFloat(*left, "start", &left_start) ||
        !GetFloat(*left, "end", &left_end) ||
        !GetFloat(*right, "end", &right_end) ||
        !GetString(*left, "name", &left_name) ||
        !GetString(*right, "name", &right_name)) {
      return false;
    }
    const double half_left = (static_cast<double>(left_end) - left_start) / 2;
    const double half_right = (static_cast<double>(right_end) - left_end) / 2;
    const double p0 = left_start + half_left;
    const double points[6] = {
        p0,       p0 + half_left / 3,        p0 + 2 * half_left / 3,
        left_end, left_end + half_right / 3, left_end + 2 * half_right / 3};
    float f0[6];
    for (int i = 0; i < 6; ++i) {
      f0[i] = F0At(natural, points[i]);
      // Only diphone points replace a negative (unvoiced) F0; CopyPhones keeps it, so -5 stays -5
      // there.
      if (f0[i] < 0.0f) f0[i] = kUnvoicedF0;
    }
    TAVO_DEBUG(
        "target diphone[%s-%s]: %.4f (%.3f), %.4f (%.3f), %.4f (%.3f), "
        "%.4f (%.3f), %.4f (%.3f), %.4f (%.3f)",
        left_name.c_str(), right_name.c_str(), points[0], f0[0], points[1],
        f0[1], points[2], f0[2], points[3], f0[3], points[4], f0[4], points[5],
        f0[5]);
    TreeMap* uf = TargetMap(item);
    if (uf == nullptr) return false;
    SetFloat(uf, "val_duration_left", static_cast<float>(half_left));
    SetFloat(uf, "val_duration_right", static_cast<float>(half_right));
    SetFloat(uf, "val_duration", static_cast<float>(half_left + half_right));
    // val_mid is the phone boundary and val_end the middle of the right phone, both absolute times
    // in the reference.
    SetFloat(uf, "val_mid", left_end);
    SetFloat(uf, "val_end", static_cast<float>(left_end + half_right));
    SetFloat(uf, "val_f0_start", f0[0]);
    // The first sample goes to "val_f0_start", and f0 + 1 hands the remaining five to the usual
    // keys.
    SetF0Points(f0 + 1, uf);
  }
  return true;
}

}  // namespace

void ProsodyTransplanter::Transplant(LinguisticUtterance* utt, bool phone_units,
                                     const std::string& copycat_type) const {
  const LinguisticItem* first = utt->units().head();
  if (first == nullptr) {
    TAVO_ERROR("Specification is empty!");
    return;
  }
  // Only the first unit item decides the branch; a later item without "path_0" fails inside
  // TransplantSelection.
  if (first->contains("path_0")) {
    if (TransplantSelection(utt, phone_units)) {
      // "morph" is written only after every item's targets succeed, so a partial failure leaves no
      // morph flags anywhere.
      SetUniformMorphingType(utt, copycat_type);
    }
    return;
  }
  if (phone_units) {
    TAVO_ERROR("Transplant prosody for phones voice doesn't exist");
    return;
  }
  // This branch ignores the copycat type and writes no "morph".
  RestatePrediction(utt);
}

// Compares the counts of the two unit lists, not the segments; a reference whose segments run
// short still passes here and fails later, in CopyPhones or CopyDiphones.
bool ProsodyTransplanter::CopyCat(LinguisticUtterance* utt,
                                  const Track& natural,
                                  const LinguisticUtterance& reference,
                                  const std::string& unit_type) const {
  const int target_length = CountItems(utt->units());
  const int original_length = CountItems(reference.units());
  if (target_length != original_length) {
    TAVO_ERROR(
        "The same utterance length must be chosen: target length = %d "
        "original length = %d",
        target_length, original_length);
    return false;
  }
  // Any other unit type returns true after the length check alone, before the track is examined,
  // so an empty track is not an error for it.
  if (unit_type != "phone" && unit_type != "diphone") return true;
  // This check guards F0At, which always reads channel 0 of some frame.
  if (natural.num_frames() < 1 || natural.num_channels() < 1) {
    TAVO_ERROR("The natural track has no F0 frames");
    return false;
  }
  return unit_type == "phone" ? CopyPhones(utt, natural, reference)
                              : CopyDiphones(utt, natural, reference);
}

}  // namespace tavo
}  // namespace speech
