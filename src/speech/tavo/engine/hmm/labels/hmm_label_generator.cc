/*
 * Builds an HMM context label for each unit item of an utterance and stores it under "hmm_label".
 * A label starts with "^L-C+R=" from the item's name and its neighbours' names, wrapped in "<LL"
 * and "RR>" when "hmm_quinphone_context" is set. Then come "/code:value:" fields from the item's
 * "mf" map in sorted key order, with the codes taken from the "hts_features" map. For diphone
 * units, a neighbour contributes only the half of its name that touches the item. Any missing
 * name, map or code logs an error and ends the pass, and items already handled keep their labels.
 */
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace {

// The string under `key` of `map`; false when there is none.
bool GetString(const TreeMap& map, const std::string& key, std::string* value) {
  // A key that is present with a non-string or null value counts as absent.
  if (!map.contains(key)) return false;
  const Val* val = map[key];
  if (val->type != Val::STRING || val->sval == nullptr) return false;
  *value = *val->sval;
  return true;
}

// The nested map under `key`, or null.
const TreeMap* GetMap(const TreeMap& map, const std::string& key) {
  if (!map.contains(key)) return nullptr;
  const Val* val = map[key];
  return val->type == Val::FEATS ? val->tmval : nullptr;
}

// The "name" of an item; false (logged) when it has none.
bool ItemName(const LinguisticItem& item, std::string* name) {
  if (GetString(item, "name", name)) return true;
  TAVO_ERROR("Unit item without a name: %s", item.ToString().c_str());
  return false;
}

// Without the separator, `find` gives npos and the whole text is returned.
std::string Before(const std::string& text, char separator) {
  return text.substr(0, text.find(separator));
}

// Without the separator, the result is empty rather than the whole text.
std::string After(const std::string& text, char separator) {
  const size_t position = text.find(separator);
  return position == std::string::npos ? std::string()
                                       : text.substr(position + 1);
}

// The context part of an item's name seen from its neighbours: the left
// phone of a diphone for the left side, the right phone for the right side.
bool LeftPart(const LinguisticItem* item, std::string* part) {
  // A missing neighbour at an utterance edge is silence.
  if (item == nullptr) {
    *part = "sil";
    return true;
  }
  if (!ItemName(*item, part)) return false;
  *part = Before(*part, '-');
  return true;
}

bool RightPart(const LinguisticItem* item, bool phone_units,
               std::string* part) {
  if (item == nullptr) {
    *part = "sil";
    return true;
  }
  if (!ItemName(*item, part)) return false;
  // Phone units keep the whole name; a diphone "b-c" seen from its left neighbour gives "c".
  if (!phone_units) *part = After(*part, '-');
  return true;
}

// "^L-C+R=" of one item; false (logged) when a name is missing.
bool GenerateTriphoneHmmContextName(const LinguisticItem* item,
                                    bool phone_units, std::string* context) {
  // Example for diphones: item "a-b", previous "x-a" and next "b-c" give "^x-a__b+c=".
  std::string centre;
  std::string left;
  std::string right;
  if (!ItemName(*item, &centre)) return false;
  if (phone_units) {
    if (item->prev() == nullptr) {
      left = "sil";
    } else if (!ItemName(*item->prev(), &left)) {
      return false;
    }
  } else {
    string_utils::gsub(&centre, "-", "__");
    if (!LeftPart(item->prev(), &left)) return false;
  }
  if (!RightPart(item->next(), phone_units, &right)) return false;
  *context = "^" + left + "-" + centre + "+" + right + "=";
  return true;
}

// Field code prefix of a relation and letter of a level.
const char* RelationPrefix(const std::string& relation) {
  if (relation == "prev") return "p1";
  if (relation == "next") return "n1";
  if (relation == "prev_prev") return "p2";
  if (relation == "next_next") return "n2";
  return "";
}

const char* LevelLetter(const std::string& level) {
  if (level == "syllable") return "s";
  if (level == "word") return "w";
  if (level == "phrase") return "p";
  if (level == "utterance") return "u";
  return "";
}

// Appends the fields of the "mf" map; false (logged) for a feature without
// a code.
bool AppendFields(const TreeMap& mf, const TreeMap& codes, bool phone_units,
                  std::string* label) {
  // Sorting the keys fixes the field order regardless of the map's own order.
  std::vector<std::string> keys;
  if (mf.table() != nullptr) {
    for (const auto& entry : *mf.table()) keys.push_back(entry.first);
  }
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    std::string half;
    std::string rest = key;
    // In diphone mode, a key's first '+' segment names the half ("left", "joint" and so on) that
    // the feature describes.
    if (!phone_units && key.find('+') != std::string::npos) {
      half = Before(key, '+');
      rest = After(key, '+');
    }
    if (rest == "phon_pos" || half == "phon_pos") continue;
    std::string level;
    std::string relation;
    std::string feature = rest;
    // Example: "syllable+prev+stress" gives level "syllable", relation "prev" and feature
    // "stress".
    if (rest.find('+') != std::string::npos) {
      level = Before(rest, '+');
      const std::string remainder = After(rest, '+');
      relation = Before(remainder, '+');
      feature = After(remainder, '+');
    }
    // Names of the item and its direct neighbours are already in the context part; only the names
    // two away are kept as fields.
    if ((feature == "name" || key == "name") && relation != "prev_prev" &&
        relation != "next_next") {
      continue;
    }
    std::string code;
    // One feature without a code fails the whole utterance.
    if (!GetString(codes, feature, &code)) {
      TAVO_ERROR("No HMM mapping defined for feature \"%s\"", feature.c_str());
      return false;
    }
    if (code == "phone_defs") continue;
    std::string value;
    const Val* val = mf[key];
    // Non-string values are written in their ToString form.
    value = val->type == Val::STRING && val->sval != nullptr ? *val->sval
                                                             : val->ToString();
    *label += "/";
    *label += HmmLabelGenerator::FieldCode(level, relation, code);
    // The "left" half adds a "0" after the field code.
    if (half == "left") *label += "0";
    *label +=
        ":" + HmmLabelGenerator::EscapeValue(value, half == "joint") + ":";
  }
  return true;
}

}  // namespace

// Example: level "syllable", relation "prev" and code "x" give "p1sx"; an unknown level or
// relation adds nothing.
std::string HmmLabelGenerator::FieldCode(const std::string& level,
                                         const std::string& relation,
                                         const std::string& code) {
  return std::string(RelationPrefix(relation)) + LevelLetter(level) + code;
}

std::string HmmLabelGenerator::EscapeValue(std::string value, bool joint) {
  // Joint values turn hyphens into "__" first, so "a-b" becomes "a__b" where a non-joint value
  // would become "a_b".
  if (joint) string_utils::gsub(&value, "-", "__");
  string_utils::gsub(&value, "#", "|");
  string_utils::gsub(&value, "-", "_");
  string_utils::gsub(&value, "'", "~");
  string_utils::remove(&value, '*');
  string_utils::remove(&value, '?');
  return value;
}

bool HmmLabelGenerator::AddFeaturesToUtterance(const TreeMap& params,
                                               LinguisticUtterance* utterance) {
  const TreeMap* codes = GetMap(params, "hts_features");
  if (codes == nullptr) {
    TAVO_ERROR("hts_features is missing");
    return false;
  }
  std::string unit_type;
  if (!GetString(params, "unit_type", &unit_type)) {
    TAVO_ERROR("unit_type is missing");
    return false;
  }
  const bool quinphone = params.flag("hmm_quinphone_context");
  // Any unit type other than "diphone" is treated as phone units.
  const bool phone_units = unit_type != "diphone";
  for (LinguisticItem* item = utterance->units().head(); item != nullptr;
       item = item->next()) {
    // A cancellation stops the pass between items, so earlier items keep their labels.
    if (SynthesisCancelled()) return false;
    std::string label;
    if (!GenerateTriphoneHmmContextName(item, phone_units, &label)) {
      return false;
    }
    if (quinphone) {
      // Neighbours two away, or null at an edge, which LeftPart and RightPart turn into "sil".
      const LinguisticItem* back =
          item->prev() == nullptr ? nullptr : item->prev()->prev();
      const LinguisticItem* ahead =
          item->next() == nullptr ? nullptr : item->next()->next();
      std::string left;
      std::string right;
      if (!LeftPart(back, &left) || !RightPart(ahead, phone_units, &right)) {
        return false;
      }
      label = "<" + left + label + right + ">";
    }
    const TreeMap* mf = GetMap(*item, "mf");
    if (mf == nullptr) {
      TAVO_ERROR("Unit item without features (\"mf\"): %s",
                 item->ToString().c_str());
      return false;
    }
    if (!AppendFields(*mf, *codes, phone_units, &label)) return false;
    item->set_val("hmm_label", new Val(label));
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
