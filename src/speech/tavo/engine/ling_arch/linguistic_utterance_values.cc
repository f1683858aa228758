// Conversion of parameter values from their message form.

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace {

// Counts the kinds of payload that are present; a repeated field counts once when it is non-empty.
// A message with both sval and ival counts 2, and an empty one counts 0; FromVal rejects both.
int CountPayloads(const ling_utt::Val& message) {
  return message.has_sval() + message.has_ival() + message.has_bval() +
         message.has_fval() + (message.svval_size() > 0) +
         (message.fvval_size() > 0) + (message.ivval_size() > 0) +
         (message.vvval_size() > 0) + (message.tmval_size() > 0);
}

}  // namespace

Val* LinguisticUtterance::FromVal(const ling_utt::Val& message,
                                  TreeMap* target) {
  if (message.name().empty()) {
    TAVO_ERROR("Error reading name of value.");
    return nullptr;
  }
  // Unlike an empty name, a wrong payload count returns null without logging here.
  if (CountPayloads(message) != 1) return nullptr;

  Val* value = nullptr;
  if (message.has_sval()) {
    value = new Val(message.sval());
  } else if (message.has_ival()) {
    // The integer payload is widened to int64_t before being stored.
    value = new Val(static_cast<int64_t>(message.ival()));
  } else if (message.has_bval()) {
    value = new Val(message.bval());
  } else if (message.has_fval()) {
    value = new Val(message.fval());
  } else if (message.svval_size() > 0) {
    value = new Val(std::vector<std::string>(message.svval().begin(),
                                             message.svval().end()));
  } else if (message.fvval_size() > 0) {
    value = new Val(
        std::vector<float>(message.fvval().begin(), message.fvval().end()));
  } else if (message.ivval_size() > 0) {
    value = new Val(
        std::vector<int32_t>(message.ivval().begin(), message.ivval().end()));
  } else if (message.vvval_size() > 0) {
    std::vector<Val> list;
    list.reserve(message.vvval_size());
    // Elements are converted against `target`, so each is stored there under its own name, and the
    // list keeps a copy. If an element fails, the ones before it stay in `target`.
    for (const ling_utt::Val& element : message.vvval()) {
      // Each element is stored in the target under its own name as well.
      const Val* converted = FromVal(element, target);
      if (converted == nullptr) {
        TAVO_ERROR("Error creating Value in Treemap val.");
        return nullptr;
      }
      list.push_back(*converted);
    }
    value = new Val(list);
  } else {
    // Nested elements go into the new map, not into `target`. On failure the partly filled map is
    // deleted before returning.
    TreeMap* map = new TreeMap;
    for (const ling_utt::Val& element : message.tmval()) {
      if (FromVal(element, map) == nullptr) {
        TAVO_ERROR("Error creating Value in Treemap val.");
        delete map;
        return nullptr;
      }
    }
    value = new Val(map, true);
  }
  // An earlier value under the same name is replaced.
  target->set_val(message.name(), value);
  return value;
}

bool LinguisticUtterance::FromTreeMap(const ling_utt::TreeMap& message,
                                      TreeMap* target) {
  // Values are converted in message order, so a later value with a repeated name replaces the
  // earlier one.
  for (const ling_utt::Val& value : message.val()) {
    if (FromVal(value, target) == nullptr) {
      TAVO_ERROR("Error creating Value.");
      return false;
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
