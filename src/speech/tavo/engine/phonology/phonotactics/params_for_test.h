// Test helper: parameter maps read from the files of testdata/ and changed
// line by line.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_PARAMS_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_PARAMS_FOR_TEST_H_

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace testing_util {

// Adds the parameter file testdata/<relative> to `map`.
inline void LoadTestParams(const std::string& relative, TreeMap* map) {
  std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
      std::string(TAVO_TESTDATA_DIR) + "/" + relative, FileResource::kRead));
  ASSERT_NE(file, nullptr) << relative;
  ASSERT_TRUE(map->Load(file.get())) << relative;
}

// Adds the definitions of one line of parameter text.
inline void SetParams(const std::string& line, TreeMap* map) {
  ASSERT_TRUE(TreeMap::StringToTreeMap(line, map, nullptr)) << line;
}

// Removes and frees the value at the dotted `path` ("a.b.c").
inline void DropParam(const std::string& path, TreeMap* map) {
  const size_t dot = path.rfind('.');
  TreeMap* parent = map;
  if (dot != std::string::npos) {
    ASSERT_TRUE(map->dot_contains(path.substr(0, dot))) << path;
    parent = map->dot_val(path.substr(0, dot))->tmval;
  }
  const std::string key =
      dot == std::string::npos ? path : path.substr(dot + 1);
  ASSERT_TRUE(parent->contains(key)) << path;
  Val* value = (*parent)[key];
  parent->erase(key);
  delete value;
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_PARAMS_FOR_TEST_H_
