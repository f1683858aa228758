/*
 * Reads and writes the tree section of several streams. Load checks the "TREES" open tag, then for
 * each listed stream its own open tag and a body that LoadHts reads up to that stream's close tag,
 * and finally the "TREES" close tag. Save writes the same layout in list order from the sets the
 * registry already holds.
 */
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"

#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

const char kTreesTag[] = "TREES";

bool WriteLine(FileResource* file, const std::string& text) {
  return WriteString(file, text + "\n");
}

}  // namespace

bool RegularDecisionTreeRegistry::Load(FileResource* file,
                                       const std::vector<ModelType>& streams) {
  if (!ExpectOpenTag(file, kTreesTag)) return false;
  for (ModelType stream : streams) {
    const std::string name = ModelType2Str(stream);
    if (!ExpectOpenTag(file, name)) return false;
    auto set = std::make_unique<RegularDecisionTreeSet>();
    // LoadHts consumes the body through the close tag, so the next stream's open tag follows
    // directly. On failure the unique_ptr frees the partial set, while sets added for earlier
    // streams stay.
    if (!LoadHts(file, MakeCloseTag(name), set.get())) {
      TAVO_ERROR("Failed to load regular tree \"%s\"", name.c_str());
      return false;
    }
    AddIfMissing(stream, set.release());
  }
  return ExpectCloseTag(file, kTreesTag);
}

bool RegularDecisionTreeRegistry::Save(
    FileResource* file, const std::vector<ModelType>& streams) const {
  if (!WriteLine(file, MakeOpenTag(kTreesTag))) return false;
  for (ModelType stream : streams) {
    const std::string name = ModelType2Str(stream);
    const RegularDecisionTreeSet* set = Find(stream);
    if (set == nullptr) {
      TAVO_ERROR("No trees for stream \"%s\"", name.c_str());
      return false;
    }
    if (!WriteLine(file, MakeOpenTag(name)) || !SaveHts(file, set, true) ||
        !WriteLine(file, MakeCloseTag(name))) {
      return false;
    }
  }
  return WriteLine(file, MakeCloseTag(kTreesTag));
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
