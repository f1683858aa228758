// Synthesizer::WordIdsToUtterance: from the word ids of a request to the
// complete linguistic utterance.

#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/synthesizer/voice_mod_copy.h"

namespace speech {
namespace tavo {
namespace {

// The string parameter `key`, "" when absent or of another kind.
std::string OptionalParam(const TreeMap& params, const char* key) {
  if (!params.contains(key)) return std::string();
  const Val* value = params[key];
  return value->type == Val::STRING ? *value->sval : std::string();
}

// Whether the voice's back end or its cost functions need HMM labels.
bool NeedsHmmLabels(const TreeMap& params) {
  const std::string method = OptionalParam(params, "synthesis_method");
  return method == "hmm" || method == "tamrin" || method == "embedded_hmm" ||
         OptionalParam(params, "target_cost_method") == "quillfern" ||
         OptionalParam(params, "prosody_method") == "hmm";
}

// Spreads the levels of a word's "voicemod" to the items they address and
// removes them; the word keeps "voicemod" only when a "word" level merged
// into it.
void DistributeVoiceMod(LinguisticItem* word) {
  if (!word->contains("voicemod")) return;
  Val* voicemod = word->features()["voicemod"];
  if (voicemod->type != Val::FEATS) {
    TAVO_ERROR("Feature 'voicemod' of a word is not a map");
    return;
  }
  TreeMap* vm = voicemod->tmval;
  for (const char* level_name : {"phrase", "word", "syllable", "phoneme"}) {
    if (!vm->contains(level_name)) continue;
    // Taken out first: the "word" level merges into this very map.
    std::unique_ptr<Val> level((*vm)[level_name]);
    vm->erase(level_name);
    if (level->type != Val::FEATS) {
      TAVO_ERROR("Voice modification level '%s' is not a map", level_name);
      continue;
    }
    const TreeMap& values = *level->tmval;
    const std::string name = level_name;
    if (name == "phrase") {
      LinguisticItem* token = word->parent();
      LinguisticItem* phrase = token == nullptr ? nullptr : token->parent();
      if (phrase == nullptr) {
        TAVO_ERROR("Word has no phrase for its phrase voice modification");
        continue;
      }
      VoiceModCopyToItem(values, phrase, nullptr);
    } else if (name == "word") {
      VoiceModCopyToItem(values, word, nullptr);
    } else if (name == "syllable") {
      if (word->first_daughter() != nullptr) {
        VoiceModCopyToItem(values, word->first_daughter(),
                           word->last_daughter());
      }
    } else {
      LinguisticItem* first = nullptr;
      LinguisticItem* last = nullptr;
      if (WordSegmentRun(*word, &first, &last)) {
        VoiceModCopyToItem(values, first, last);
      }
    }
  }
  // Every level spread and none merged into the word itself: drop the map.
  if (vm->table()->empty()) {
    word->erase("voicemod");
    delete voicemod;
  }
}

}  // namespace

bool Synthesizer::WordIdsToUtterance(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr ||
      params_ == nullptr || linguistic_attributes_ == nullptr) {
    TAVO_ERROR("No utterance, or a synthesizer that was not created");
    return false;
  }
  LinguisticUtterance* utt = output->utterance_;
  const LinguisticBuilder builder(params_, lexicon_, &output->request_lexicon_,
                                  linguistic_attributes_);
  if (!params_->contains("unit_type") ||
      (*params_)["unit_type"]->type != Val::STRING) {
    TAVO_ERROR("Voice parameter 'unit_type' is missing or not a string");
    return false;
  }
  const bool diphone = *(*params_)["unit_type"]->sval == "diphone";

  for (LinguisticItem* word = utt->words().head(); word != nullptr;
       word = word->next()) {
    if (SynthesisCancelled()) return false;
    // The segments made for this word are the ones after the current tail.
    LinguisticItem* tail = utt->segments().tail();
    if (!builder.FillPronFromLexicon(utt, word)) {
      const Val* name =
          word->contains("name") ? word->features()["name"] : nullptr;
      TAVO_ERROR("Failed to fetch pronunciation for \"%s\" from lexicon",
                 name != nullptr && name->type == Val::STRING
                     ? name->sval->c_str()
                     : "");
      return false;
    }
    for (LinguisticItem* segment = tail == nullptr ? utt->segments().head()
                                                   : tail->next();
         segment != nullptr; segment = segment->next()) {
      if (diphone && segment->prev() == nullptr) continue;
      segment->first_daughter(utt->units().Append());
    }
  }

  if (!builder.FillSpecification(utt, false)) {
    TAVO_ERROR("Failed to make unit features");
    return false;
  }
  builder.PropagateFeatureFromWordLevelToSpecification(
      "unit_exclude,model_exclude,unit_include", utt);

  const LinguisticItem* head = utt->words().head();
  for (LinguisticItem* word = head == nullptr ? nullptr : head->next();
       word != nullptr; word = word->next()) {
    DistributeVoiceMod(word);
  }

  if (SynthesisCancelled()) return false;
  if (NeedsHmmLabels(*params_) &&
      !HmmLabelGenerator::AddFeaturesToUtterance(*params_, utt)) {
    TAVO_ERROR("Failed to add HMM features to utterance");
    return false;
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
