/*
 * Builds a density's text key, resolves it through the inherited trie to a regression class, then
 * resolves that class through the speaker's class-to-transform table to a transform id; the first
 * missing link logs and returns -1.
 */
#include "speech/tavo/engine/hmm/core/regression_class_mapping.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/public/linear_transform.pb.h"
#include "strings/stringprintf.h"

namespace speech {
namespace tavo {
namespace hmm {

std::string RegressionClassMapping::ModelKey(ModelType type, int state,
                                             int stream, int pdf) {
  // Example: MCP, state 0, stream -1, pdf 4 gives "mcp_s2_untied_5", since the state index is
  // offset by 2 and the pdf index by 1.
  std::string key = ::StringPrintf("%s_s%d_%s%d", ModelType2Str(type).c_str(),
                                   state + 2, "untied_", pdf + 1);
  if (stream != -1) key = ::StringPrintf("%s-%d", key.c_str(), stream);
  return key;
}

int RegressionClassMapping::LookupTransform(
    const SpeakerTransformsProto& transforms, const ModelType& type, int state,
    int stream, int pdf) const {
  const std::string key = ModelKey(type, state, stream, pdf);
  unsigned short regression_class = 0;
  if (!GetValue(key, &regression_class)) {
    TAVO_ERROR("No transforms for \"%s\"!", key.c_str());
    return -1;
  }
  if (regression_class >= transforms.classes_to_xforms_size()) {
    TAVO_ERROR("Regression class %d outside the %d regression classes",
               static_cast<int>(regression_class),
               transforms.classes_to_xforms_size());
    return -1;
  }
  const uint32_t id = transforms.classes_to_xforms(regression_class);
  // An id equal to the transform count passes, which fits the header's numbering, where 0 means
  // none and k is the k-th transform.
  if (id > static_cast<uint32_t>(transforms.transforms_size())) {
    TAVO_ERROR("Invalid transform ID: %u (total number of transforms is %d)!",
               id, transforms.transforms_size());
    return -1;
  }
  return static_cast<int>(id);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
