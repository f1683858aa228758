/*
 * Small accessors that read and write typed values of a TreeMap: the getters accept only the
 * matching value kinds and log an error otherwise, and FindMap returns a nested map without
 * logging.
 */
#include "speech/tavo/engine/ling_arch/feature_values.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace feature_values {

bool GetFloat(const TreeMap& map, const std::string& key, float* value) {
  // A missing key and a value of some other kind both fall through to the same error below, so
  // callers cannot tell them apart.
  const Val* stored = map.contains(key) ? map[key] : nullptr;
  if (stored != nullptr && stored->type == Val::INT) {
    *value = static_cast<float>(stored->ival);
    return true;
  }
  if (stored != nullptr && stored->type == Val::FLOAT) {
    *value = stored->fval;
    return true;
  }
  TAVO_ERROR("Feature '%s' is missing or not a number", key.c_str());
  return false;
}

bool GetString(const TreeMap& map, const std::string& key, std::string* value) {
  const Val* stored = map.contains(key) ? map[key] : nullptr;
  if (stored != nullptr && stored->type == Val::STRING) {
    *value = *stored->sval;
    return true;
  }
  TAVO_ERROR("Feature '%s' is missing or not a string", key.c_str());
  return false;
}

void SetFloat(TreeMap* map, const std::string& key, float value) {
  // Each call allocates a fresh Val and hands it to set_val.
  map->set_val(key, new Val(value));
}

TreeMap* FindMap(const TreeMap& map, const std::string& key) {
  if (!map.contains(key)) return nullptr;
  const Val* stored = map[key];
  // The pointer held inside the stored Val is returned as is, so it stays valid only while that
  // Val stays in the map.
  return stored->type == Val::FEATS ? stored->tmval : nullptr;
}

}  // namespace feature_values
}  // namespace tavo
}  // namespace speech
