// Navigation from a segment to the segment a context feature is evaluated
// on, and spreading word-level request settings to the unit list.

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"

namespace speech {
namespace tavo {
namespace {

// Levels above the segment: syllable 1, word 2, token 3, phrase 4.
int RelationLevel(const std::string& relation) {
  if (relation == "segment") return 0;
  // The level is the number of parent() steps from a segment. "utterance" is handled by the
  // caller, and -1 marks an unknown name.
  if (relation == "syllable") return 1;
  if (relation == "word") return 2;
  if (relation == "token") return 3;
  if (relation == "phrase") return 4;
  return -1;
}

// Signed steps along a stream: -2 .. 2; false for an unknown position.
bool PositionSteps(const std::string& position, int* steps) {
  // A negative count walks with prev() and a positive one with next(). "this" takes no steps.
  if (position == "this") {
    *steps = 0;
  } else if (position == "prev") {
    *steps = -1;
  } else if (position == "next") {
    *steps = 1;
  } else if (position == "prev_prev") {
    *steps = -2;
  } else if (position == "next_next") {
    *steps = 2;
  } else {
    return false;
  }
  return true;
}

const LinguisticItem* Step(const LinguisticItem* item, bool backward) {
  return backward ? item->prev() : item->next();
}

}  // namespace

const LinguisticItem* LinguisticBuilder::NavigateUtterance(
    const LinguisticItem* item, const std::string& relation,
    const std::string& position) const {
  if (relation == "utterance") {
    // For "utterance" the segment itself is the target.
    if (position == "this") return item;
    TAVO_ERROR("Relation name 'utterance' only supports position type 'this'");
    return nullptr;
  }
  const int level = RelationLevel(relation);
  if (level < 0) {
    TAVO_ERROR("Unknown type of relation name for context features: %s",
               relation.c_str());
    return nullptr;
  }
  int steps = 0;
  if (!PositionSteps(position, &steps)) {
    TAVO_ERROR("Unknown type of position for context features: %s",
               position.c_str());
    return nullptr;
  }
  // Relation and position are validated first, so bad names are reported even for a null item.
  if (item == nullptr) return nullptr;

  const LinguisticItem* anchor = item;
  // For example, relation "word" climbs two parents: segment to syllable to word. A missing
  // ancestor falls back to the item.
  for (int i = 0; i < level && anchor != nullptr; ++i)
    anchor = anchor->parent();
  if (anchor == nullptr) return item;

  const bool backward = steps < 0;
  // Running off the stream falls back to the item. For example, "next_next" on the second-to-last
  // word gives the segment itself.
  for (int i = 0; i < (backward ? -steps : steps); ++i) {
    anchor = Step(anchor, backward);
    if (anchor == nullptr) return item;
  }
  // A phrase step passes over one pause phrase.
  if (level == 4 && steps != 0) {
    std::string name;
    if (!feature_values::GetString(*anchor, "name", &name)) return nullptr;
    if (name == "sil" && Step(anchor, backward) != nullptr) {
      anchor = Step(anchor, backward);
    }
  }
  // Backward positions come down along last daughters and the others along first daughters. So
  // "word"/"this" gives the word's first segment and "word"/"prev" gives the previous word's last
  // segment.
  for (int i = 0; i < level && anchor != nullptr; ++i) {
    anchor = backward ? anchor->last_daughter() : anchor->first_daughter();
  }
  return anchor != nullptr ? anchor : item;
}

bool LinguisticBuilder::PropagateFeatureFromWordLevelToSpecification(
    const std::string& names, LinguisticUtterance* utt) const {
  const std::vector<std::string> keys = string_utils::SplitString(names, ',');
  const LinguisticItem* head = utt->words().head();
  // The walk starts at the second word, so the first word's features are never copied.
  for (LinguisticItem* word = head == nullptr ? nullptr : head->next();
       word != nullptr; word = word->next()) {
    LinguisticItem* first_segment = nullptr;
    LinguisticItem* last_segment = nullptr;
    if (!WordSegmentRun(*word, &first_segment, &last_segment)) continue;
    // In diphone mode the utterance's first segment has no item; the run
    // then starts at the next segment's.
    LinguisticItem* first = nullptr;
    // The loop stops at the first segment of the run that has a unit item, or after
    // `last_segment`.
    for (LinguisticItem* segment = first_segment;
         first == nullptr && segment != nullptr;
         segment = segment == last_segment ? nullptr : segment->next()) {
      first = segment->first_daughter();
    }
    LinguisticItem* last = last_segment->last_daughter();
    if (first == nullptr || last == nullptr) continue;
    for (const std::string& key : keys) {
      if (!word->contains(key)) continue;
      const Val* value = word->features()[key];
      // Each unit item from `first` through `last` gets its own copy of the word's value.
      for (LinguisticItem* item = first; item != nullptr; item = item->next()) {
        item->set_val(key, new Val(*value));
        if (item == last) break;
      }
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
