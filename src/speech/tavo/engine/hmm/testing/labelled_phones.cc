/*
 * Builds a test utterance from a phone string, gives each unit an "mf" stress value of "1" or "0"
 * taken from its syllable, then adds HMM labels from `params`. Any failure returns null, with
 * `error` holding either the builder's own message or a fixed labelling message.
 */
#include "speech/tavo/engine/hmm/testing/labelled_phones.h"

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {

std::unique_ptr<LinguisticUtterance> LabelledPhones(const TreeMap& params,
                                                    const std::string& phones,
                                                    std::string* error) {
  auto utt = testing_util::BuildUtterance(
      phones, testing_util::SpecMode::kPhones, error);
  if (utt == nullptr) return nullptr;
  for (LinguisticItem* item : testing_util::Items(utt->units())) {
    // A unit's grandparent is taken as its syllable; a unit without one counts as unstressed.
    const LinguisticItem* syllable =
        item->parent() != nullptr ? item->parent()->parent() : nullptr;
    const bool stressed = syllable != nullptr && syllable->contains("stress");
    item->add("mf")->set_val("stress", new Val(stressed ? "1" : "0"));
  }
  if (!HmmLabelGenerator::AddFeaturesToUtterance(params, utt.get())) {
    if (error != nullptr) *error = "the phones cannot be labelled";
    return nullptr;
  }
  return utt;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
