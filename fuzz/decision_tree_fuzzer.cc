// HMM decision trees in both forms; the first byte picks the form (even:
// the text tree section of flexible voices, RegularDecisionTreeRegistry;
// odd: the compact tree block of the encoded voices,
// CompactDecisionTreeRegistry), the rest is the section. Every tree of what
// loads is walked for a few labels, as synthesis walks them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_set.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"

namespace {

namespace hmm = speech::tavo::hmm;

// Enough to reach every tree of the synthetic voice; a damaged count must
// not make one input slow.
constexpr size_t kMaxStates = 16;
const char* const kLabels[] = {
    "^sil-a+m=/st:1:", "^m-i+s=/st:0:", "^s-sil+sil=/st:0:", "", "x",
};
const std::vector<hmm::ModelType> kStreams = {hmm::DUR, hmm::MCP, hmm::ME,
                                              hmm::LF0};

template <class Registry, class Id>
void Walk(const Registry& registry) {
  for (const auto& entry : registry) {
    if (entry.second == nullptr) continue;
    const size_t trees = std::min(entry.second->trees_.size(), kMaxStates);
    for (size_t state = 0; state < trees; ++state) {
      for (const char* label : kLabels) {
        Id id = 0;
        (void)entry.second->FindPdfId(registry, label,
                                      static_cast<unsigned short>(state), id);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  if (size == 0) return 0;
  const bool compact = (data[0] & 1) != 0;
  tavo_fuzz::ForEachResource(
      data + 1, size - 1, [compact](speech::tavo::FileResource* file) {
        if (compact) {
          hmm::CompactDecisionTreeRegistry registry;
          if (registry.Load(file, kStreams)) {
            Walk<hmm::CompactDecisionTreeRegistry, unsigned short>(registry);
          }
        } else {
          hmm::RegularDecisionTreeRegistry registry;
          if (registry.Load(file, kStreams)) {
            Walk<hmm::RegularDecisionTreeRegistry, unsigned int>(registry);
          }
        }
      });
  return 0;
}
