// The phonetic unit list: names, context features and times of the
// unit items, in phone and in diphone mode.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/synthesizer/context_counts.h"
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"

namespace speech {
namespace tavo {
namespace {

// Silences at the utterance's edges are cut to this many seconds.
constexpr float kMaxEdgeSilence = 0.1f;

// (key, value) pairs copied out of a TreeMap's table.
typedef std::vector<std::pair<std::string, const Val*>> Entries;

// The entries of `map` in key order, so that the first failure reported
// does not depend on the hash order.
Entries SortedEntries(const TreeMap& map) {
  // The values are copied as pointers into `map`, so the entries are only valid while `map` lives.
  Entries entries(map.table()->begin(), map.table()->end());
  std::sort(entries.begin(), entries.end(),
            [](const Entries::value_type& a, const Entries::value_type& b) {
              return a.first < b.first;
            });
  return entries;
}

// The voice parameter listing the context features of the unit items.
constexpr char kUnitFeaturesKey[] = "specification";

// The nested map of one level of the unit features, or null after an error.
const TreeMap* LevelMap(const std::string& key, const Val* value) {
  // A nested map of features is accepted. Any other type is an error naming the key.
  if (value->type == Val::FEATS) return value->tmval;
  TAVO_ERROR("Unit list entry '%s' is not a map", key.c_str());
  return nullptr;
}

// The feature names at the end of a unit-feature path; false after an
// error when the value is no list of names.
bool FeatureList(const std::string& key, const Val* value,
                 std::vector<std::string>* names) {
  // A single string counts as a one-name list.
  if (value->type == Val::STRING_LIST) {
    *names = *value->svval;
  } else if (value->type == Val::STRING) {
    *names = {*value->sval};
  } else {
    TAVO_ERROR("Unit list entry '%s' is not a list of feature names",
               key.c_str());
    return false;
  }
  return true;
}

// One (relation, position, features) triple of the unit list.
struct FeatureRequest {
  std::string relation;
  std::string position;
  std::vector<std::string> features;
};

// The triples under a map of relations; false after an error.
bool CollectRequests(const TreeMap& relations,
                     std::vector<FeatureRequest>* requests) {
  // Walks relations in key order and positions within each. The first bad entry stops the walk,
  // but requests already appended stay in `requests`.
  for (const auto& relation : SortedEntries(relations)) {
    const TreeMap* positions = LevelMap(relation.first, relation.second);
    if (positions == nullptr) return false;
    for (const auto& position : SortedEntries(*positions)) {
      FeatureRequest request{relation.first, position.first, {}};
      if (!FeatureList(position.first, position.second, &request.features)) {
        return false;
      }
      requests->push_back(std::move(request));
    }
  }
  return true;
}

// The string "name" of a segment, or false.
bool SegmentName(const LinguisticItem& segment, std::string* name) {
  if (!segment.contains("name")) return false;
  // A "name" of another type counts as missing.
  const Val* value = segment.features()["name"];
  if (value->type != Val::STRING) return false;
  *name = *value->sval;
  return true;
}

// The segment's "phone_num", 0 when it has none.
int64_t PhoneNum(const LinguisticItem& segment) {
  if (!segment.contains("phone_num")) return 0;
  const Val* value = segment.features()["phone_num"];
  // A "phone_num" that is not an integer also gives 0.
  return value->type == Val::INT ? value->ival : 0;
}

// The number under `key` (which the item has) as seconds; 0 when it is no
// number (logged).
float Seconds(const LinguisticItem& item, const std::string& key) {
  float value = 0.0f;
  // A value GetFloat cannot read gives 0.
  if (!feature_values::GetFloat(item, key, &value)) return 0.0f;
  return value;
}

// Names the unit item of a phone or diphone.
TreeMap* NameItem(LinguisticItem* item, const std::string& name,
                  int64_t phone_num) {
  // Stops when the "mf" map cannot be added. The name is stored on the item and in "mf", while
  // "phone_num" is stored only on the item.
  TreeMap* mf = item->add("mf");
  if (mf == nullptr) return nullptr;
  item->set("name", name);
  item->set_val("phone_num", new Val(phone_num));
  mf->set_val("name", new Val(name));
  return mf;
}

}  // namespace

bool LinguisticBuilder::Evaluate(const LinguisticUtterance& utt,
                                 const std::string& feature,
                                 const LinguisticItem* target,
                                 bool phon_pos_from_item,
                                 std::string* value) const {
  // Navigation can give null, for example for a phrase without a name, and that fails here.
  if (target == nullptr) return false;
  if (phon_pos_from_item && feature == "phon_pos") {
    // Reads "phon_pos" from the target segment's unit item (its first daughter) and not from
    // CalculateFeature. That map is filled by SetPhonePositions in StartUnitFeatures.
    const LinguisticItem* item = target->first_daughter();
    const TreeMap* mf =
        item == nullptr ? nullptr : feature_values::FindMap(*item, "mf");
    if (mf == nullptr) {
      TAVO_ERROR("Segment has no unit item with 'phon_pos'");
      return false;
    }
    return feature_values::GetString(*mf, "phon_pos", value);
  }
  return cf()->CalculateFeature(&utt, feature, target, value);
}

const TreeMap* LinguisticBuilder::StartUnitFeatures(
    LinguisticUtterance* utt, bool diphone, const char* missing_message) const {
  // Checked in this order: the unit-feature map, the units, the stress per segment, then the phone
  // positions. The first problem returns null.
  if (params_ == nullptr || !params_->contains(kUnitFeaturesKey)) {
    TAVO_ERROR("%s", missing_message);
    return nullptr;
  }
  const TreeMap* features =
      LevelMap(kUnitFeaturesKey, (*params_)[kUnitFeaturesKey]);
  if (features == nullptr) return nullptr;
  if (utt->units().empty()) {
    TAVO_ERROR("Utterance does not contain unit features");
    return nullptr;
  }
  // With "stress" in the params, each segment gets a computed stress on itself and in its own "mf"
  // map.
  if (params_->contains("stress")) {
    for (LinguisticItem* segment = utt->segments().head(); segment != nullptr;
         segment = segment->next()) {
      if (SynthesisCancelled()) return nullptr;
      std::string stress;
      if (!cf()->CalculateFeature(utt, "stress", segment, &stress)) {
        TAVO_ERROR("Failed to get 'stress' feature");
        return nullptr;
      }
      segment->set("stress", stress);
      TreeMap* mf = segment->add("mf");
      if (mf == nullptr) return nullptr;
      mf->set_val("stress", new Val(stress));
    }
  }
  // This runs after the stress pass, once for the whole utterance, in phone or diphone mode.
  if (!cf()->SetPhonePositions(utt, diphone)) {
    TAVO_ERROR("Failed to set phone positions!");
    return nullptr;
  }
  return features;
}

bool LinguisticBuilder::FillSpecification(LinguisticUtterance* utt,
                                          bool with_times) const {
  std::string unit_type;
  // A missing "unit_type" fails here without a message of its own.
  if (params_ == nullptr ||
      !feature_values::GetString(*params_, "unit_type", &unit_type)) {
    return false;
  }
  // The features of every unit read the same phrase counts: made once.
  ScopedContextCounts counts(utt, cf());
  // Any unit type other than "diphone" selects phone mode.
  return unit_type == "diphone" ? FillDiphoneSpecification(utt, with_times)
                                : FillPhoneSpecification(utt, with_times);
}

bool LinguisticBuilder::FillPhoneSpecification(LinguisticUtterance* utt,
                                               bool with_times) const {
  const TreeMap* features = StartUnitFeatures(
      utt, false, "Couldn't find the unit features definition in params file");
  if (features == nullptr) return false;
  std::vector<FeatureRequest> requests;
  if (!CollectRequests(*features, &requests)) return false;
  const bool normalise = params_->flag("silence_normalisation");
  const LinguisticItem* first = utt->segments().head();
  const LinguisticItem* last = utt->segments().tail();

  // Each segment needs a string "name" and a unit item as its first daughter. Either one missing
  // stops the whole fill.
  for (LinguisticItem* segment = utt->segments().head(); segment != nullptr;
       segment = segment->next()) {
    if (SynthesisCancelled()) return false;
    std::string name;
    if (!SegmentName(*segment, &name)) {
      TAVO_ERROR("Item does not contain name: %s", segment->ToString().c_str());
      return false;
    }
    LinguisticItem* item = segment->first_daughter();
    if (item == nullptr) {
      TAVO_ERROR("Phoneme does not have unit features %s",
                 segment->ToString().c_str());
      return false;
    }
    TreeMap* mf = NameItem(item, name, PhoneNum(*segment));
    if (mf == nullptr) return false;

    // The target is found once per (relation, position) and reused for all of that request's
    // features.
    for (const FeatureRequest& request : requests) {
      const LinguisticItem* target =
          NavigateUtterance(segment, request.relation, request.position);
      for (const std::string& feature : request.features) {
        // Some features walk the whole phrase: one segment can take long.
        if (SynthesisCancelled()) return false;
        std::string value;
        if (!Evaluate(*utt, feature, target, true, &value)) {
          TAVO_ERROR("Failed to calculate linguistic feature");
          return false;
        }
        // For example, relation "syllable", position "next" and feature "stress" are stored under
        // "syllable+next+stress".
        mf->set_val(request.relation + "+" + request.position + "+" + feature,
                    new Val(value));
      }
    }

    if (!with_times) continue;
    item->set("filename", utt->name());
    float start = 0.0f;
    float end = 0.0f;
    bool has_end = true;
    // A segment without "start" gets start 0 and end 0. Without "end" only "start" is written.
    if (segment->contains("start")) {
      start = Seconds(*segment, "start");
      has_end = segment->contains("end");
      if (has_end) end = Seconds(*segment, "end");
    }
    // Example with a 0.1 s limit: a first "sil" from 0.0 to 0.5 becomes 0.4 to 0.5, and a last
    // "sil" from 2.0 to 2.6 becomes 2.0 to 2.1. Pauses in the middle keep their length. A lone
    // segment is both first and last, and only its start is cut.
    if (normalise && has_end && name == "sil" &&
        end - start > kMaxEdgeSilence) {
      if (segment == first) {
        start = end - kMaxEdgeSilence;
      } else if (segment == last) {
        end = start + kMaxEdgeSilence;
      }
    }
    feature_values::SetFloat(item, "start", start);
    if (has_end) feature_values::SetFloat(item, "end", end);
  }
  return true;
}

bool LinguisticBuilder::FillDiphoneSpecification(LinguisticUtterance* utt,
                                                 bool with_times) const {
  const TreeMap* features = StartUnitFeatures(
      utt, true, "Couldn't find the unit features definition in params file. ");
  if (features == nullptr) return false;
  // Side -> its (relation, position, features) triples.
  std::vector<std::pair<std::string, std::vector<FeatureRequest>>> sides;
  // Sides are read in key order, and each one holds a map of relations like the phone-mode map.
  for (const auto& side : SortedEntries(*features)) {
    const TreeMap* relations = LevelMap(side.first, side.second);
    if (relations == nullptr) return false;
    sides.emplace_back(side.first, std::vector<FeatureRequest>());
    if (!CollectRequests(*relations, &sides.back().second)) return false;
  }
  const bool normalise = params_->flag("silence_normalisation");
  const bool full_end = params_->flag("full_end_silence");
  const LinguisticItem* first = utt->segments().head();
  const LinguisticItem* last = utt->segments().tail();
  // Each diphone starts where the previous one ended. The first starts at 0.
  float previous_end = 0.0f;

  // Each segment pairs with its predecessor, so the first segment has no diphone of its own. The
  // diphone's unit item is the right segment's first daughter.
  for (LinguisticItem* right = first == nullptr ? nullptr : first->next();
       right != nullptr; right = right->next()) {
    LinguisticItem* left = right->prev();
    LinguisticItem* item = right->first_daughter();
    if (item == nullptr) {
      TAVO_ERROR("Phoneme does not have unit features %s",
                 right->ToString().c_str());
      return false;
    }
    std::string left_name;
    std::string right_name;
    if (!SegmentName(*right, &right_name)) {
      TAVO_ERROR("Item does not contain name: %s", right->ToString().c_str());
      return false;
    }
    if (!SegmentName(*left, &left_name)) {
      TAVO_ERROR("Previous item does not contain name: %s",
                 left->ToString().c_str());
      return false;
    }
    // For example, "sil" followed by "p" gives "sil-p". The phone number is taken from the right
    // segment.
    TreeMap* mf =
        NameItem(item, left_name + "-" + right_name, PhoneNum(*right));
    if (mf == nullptr) return false;

    for (const auto& side : sides) {
      const bool joint = side.first == "joint";
      // "left" evaluates from the left phone. "joint" and every other side evaluate from the right
      // phone.
      const LinguisticItem* anchor = side.first == "left" ? left : right;
      for (const FeatureRequest& request : side.second) {
        const LinguisticItem* target =
            NavigateUtterance(anchor, request.relation, request.position);
        for (const std::string& feature : request.features) {
          std::string value;
          // For "joint", "phon_pos" skips joining and is read from the target's unit item, because
          // `joint` is passed as `phon_pos_from_item`.
          if (joint && feature != "phon_pos") {
            std::string before;
            // A null target, or a target with no predecessor, fails the joint feature.
            if (target == nullptr ||
                !Evaluate(*utt, feature, target->prev(), false, &before)) {
              TAVO_ERROR("Failed to get '%s' previous feature",
                         feature.c_str());
              return false;
            }
            if (!Evaluate(*utt, feature, target, false, &value)) {
              TAVO_ERROR("Failed to get '%s' feature", feature.c_str());
              return false;
            }
            // For example, stress "0" before and "1" at the target gives "0-1".
            value = before + "-" + value;
          } else if (!Evaluate(*utt, feature, target, joint, &value)) {
            TAVO_ERROR("Failed to get '%s' feature", feature.c_str());
            return false;
          }
          // For example, side "left", relation "syllable", position "this" and feature "stress"
          // give the key "left+syllable+this+stress".
          mf->set_val(side.first + "+" + request.relation + "+" +
                          request.position + "+" + feature,
                      new Val(value));
        }
      }
    }

    if (!with_times) continue;
    // The diphone runs from the previous diphone's end to the middle of the
    // right phone (or its end, for a full final silence).
    item->set("filename", utt->name());
    float start = previous_end;
    float boundary = 0.0f;
    float end = 0.0f;
    // If the right phone has no "start", both the boundary and the end stay 0.
    if (right->contains("start")) {
      boundary = Seconds(*right, "start");
      const float right_end =
          right->contains("end") ? Seconds(*right, "end") : boundary;
      // For example, a right phone from 0.30 to 0.50 gives boundary 0.30 and end 0.40. For the
      // last phone with "full_end_silence", the end is 0.50.
      end = right == last && full_end ? right_end : (boundary + right_end) / 2;
    }
    if (normalise) {
      // Example: a first diphone that starts at 0 with a "sil" left phone and boundary 0.8 starts
      // at 0.7. When both cases hold, for two segments, only the start is cut.
      if (left == first && left_name == "sil" &&
          boundary - start > kMaxEdgeSilence) {
        start = boundary - kMaxEdgeSilence;
      } else if (right == last && right_name == "sil" &&
                 end - boundary > kMaxEdgeSilence) {
        end = boundary + kMaxEdgeSilence;
      }
    }
    feature_values::SetFloat(item, "start", start);
    feature_values::SetFloat(item, "mid", boundary);
    feature_values::SetFloat(item, "phone_boundary", boundary);
    feature_values::SetFloat(item, "end", end);
    // The next diphone starts here, so the diphones follow one another without gaps.
    previous_end = end;
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
