/*
 * Implements the typed_params lookups. FindQuiet tests presence with dot_contains before calling
 * dot_val, so a missing path never reaches the logging lookup; it then rejects wrong kinds and
 * pointer kinds with no payload. Find adds the wrong-kind error message, and the typed front ends
 * hand back the matching payload field. SortedKeys and TypeName support walks in a fixed order and
 * readable messages.
 */
#include "speech/tavo/engine/common/core/typed_params.h"

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace typed_params {

// Only top-level keys are taken; nested maps are not walked. std::sort gives byte order, for
// example "B" before "a".
std::vector<std::string> SortedKeys(const TreeMap& map) {
  std::vector<std::string> keys;
  for (const auto& entry : *map.table()) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

const char* TypeName(int32_t type) {
  switch (type) {
    case Val::INT:
      return "integer";
    case Val::FLOAT:
      return "float";
    case Val::STRING:
      return "string";
    case Val::VAL_LIST:
      return "list of values";
    case Val::STRING_LIST:
      return "list of strings";
    case Val::FLOAT_LIST:
      return "list of floats";
    case Val::INT_LIST:
      return "list of integers";
    case Val::VOID:
      return "pointer";
    case Val::FEATS:
      return "map";
    case Val::BOOL:
      return "bool";
    default:
      return "unset value";
  }
}

const Val* FindQuiet(const TreeMap& map, const std::string& path,
                     int32_t type) {
  // dot_contains comes first because dot_val logs when a path is missing.
  if (!map.dot_contains(path)) return nullptr;
  const Val* value = map.dot_val(path);
  if (value == nullptr || value->type != type) return nullptr;
  // A string or list kind without its payload counts as missing.
  if ((type == Val::STRING || type == Val::STRING_LIST || type == Val::FEATS) &&
      value->pval == nullptr) {
    return nullptr;
  }
  return value;
}

const Val* Find(const TreeMap& map, const std::string& path, int32_t type) {
  // This second presence test keeps a missing path silent. For example, "rate" holding Val(1) read
  // as STRING logs "Parameter 'rate' is not a string".
  if (!map.dot_contains(path)) return nullptr;
  const Val* value = FindQuiet(map, path, type);
  if (value == nullptr) {
    TAVO_ERROR("Parameter '%s' is not a %s", path.c_str(), TypeName(type));
  }
  return value;
}

const std::string* String(const TreeMap& map, const std::string& path) {
  const Val* value = Find(map, path, Val::STRING);
  return value == nullptr ? nullptr : value->sval;
}

const std::vector<std::string>* StringList(const TreeMap& map,
                                           const std::string& path) {
  const Val* value = Find(map, path, Val::STRING_LIST);
  return value == nullptr ? nullptr : value->svval;
}

const TreeMap* Map(const TreeMap& map, const std::string& path) {
  const Val* value = Find(map, path, Val::FEATS);
  return value == nullptr ? nullptr : value->tmval;
}

bool Int(const TreeMap& map, const std::string& path, int64_t* value) {
  const Val* found = Find(map, path, Val::INT);
  // On failure `*value` is left untouched, so a caller can preset its default.
  if (found == nullptr) return false;
  *value = found->ival;
  return true;
}

bool Bool(const TreeMap& map, const std::string& path, bool* value) {
  const Val* found = Find(map, path, Val::BOOL);
  if (found == nullptr) return false;
  *value = found->bval;
  return true;
}

}  // namespace typed_params
}  // namespace tavo
}  // namespace speech
