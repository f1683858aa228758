/*
 * Checks that a parameter map holds every path in a blank-separated list and reports each absent
 * one.
 */
#include "speech/tavo/engine/common/core/tree_map_utils.h"

#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace tree_map_utils {

bool check_multiple_keys(const TreeMap& map, const std::string& keys) {
  bool all_present = true;
  // The loop goes on after a miss, so every absent path is logged.
  for (const std::string& name : string_utils::SplitString(keys, ' ')) {
    if (!map.dot_contains(name)) {
      TAVO_ERROR("Params does not contain '%s' definition\n", name.c_str());
      all_present = false;
    }
  }
  return all_present;
}

}  // namespace tree_map_utils
}  // namespace tavo
}  // namespace speech
