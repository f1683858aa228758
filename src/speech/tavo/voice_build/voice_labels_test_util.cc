/*
 * Test helpers. The default English voice's label parameters are read from the test data tree into
 * a TreeMap and then overlaid with caller text. A small fixed function-word table is keyed by part
 * of speech.
 */
#include "speech/tavo/voice_build/voice_labels_test_util.h"

#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace testing_util {

bool LoadVoiceLabels(TreeMap* params, const std::string& extra) {
  typedef MemoryFileResourceImpl<SimpleFileResource> MemoryResource;
  MemoryResource file;
  // The params file is read into memory first. If reading or loading it fails, the function
  // returns false before `extra` is touched.
  if (!file.Get(std::string(TAVO_TESTDATA_DIR) +
                    "/../voices/en-us/voice_labels.params",
                FileResource::kRead, FileResource::kNoHint) ||
      !params->Load(&file)) {
    return false;
  }
  // `extra` is loaded into the same map after the file, so entries it repeats are the ones that
  // remain.
  MemoryResource text(extra.data(), extra.size());
  return params->Load(&text);
}

FunctionWords TestFunctionWords() {
  return FunctionWords{{"det", {"the", "a"}}, {"in", {"of"}}, {"pps", {"he"}}};
}

}  // namespace testing_util
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
