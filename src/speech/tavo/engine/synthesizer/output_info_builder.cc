#include "speech/tavo/engine/synthesizer/output_info_builder.h"

#include <cstdint>
#include <unordered_map>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace output_info {
namespace {

// The item's 0-based position in its stream.
int Position(const LinguisticItem* item) {
  int position = 0;
  for (const LinguisticItem* it = item->prev(); it != nullptr;
       it = it->prev()) {
    ++position;
  }
  return position;
}

// The integer under `key`, when the item has one.
bool IntFeature(const LinguisticItem& item, const char* key, int32_t* value) {
  if (!item.contains(key)) return false;
  const Val* stored = item.features()[key];
  if (stored->type != Val::INT) return false;
  *value = static_cast<int32_t>(stored->ival);  // The low 32 bits.
  return true;
}

// The items from `first` along next links up to and including `last` (to
// the end of the stream when `last` is null).
template <typename Visit>
void ForRun(LinguisticItem* first, LinguisticItem* last, Visit visit) {
  for (LinguisticItem* item = first; item != nullptr; item = item->next()) {
    visit(item);
    if (item == last) break;
  }
}

}  // namespace

void BuildOutputInfoWord(const LinguisticItem* word_item, Word* word) {
  word->clear_syllable();
  ForRun(word_item->first_daughter(), word_item->last_daughter(),
         [word](LinguisticItem* syllable_item) {
           Syllable* syllable = word->add_syllable();
           ForRun(syllable_item->first_daughter(),
                  syllable_item->last_daughter(),
                  [syllable](LinguisticItem* segment) {
                    Phoneme* phoneme = syllable->add_phoneme();
                    const LinguisticItem* spec = segment->first_daughter();
                    if (spec == nullptr || !spec->contains("end")) return;
                    const Val* end = spec->features()["end"];
                    if (end->type == Val::FLOAT) {
                      phoneme->set_end_time_sec(end->fval);
                    } else if (end->type == Val::INT) {
                      phoneme->set_end_time_sec(static_cast<float>(end->ival));
                    }
                  });
         });
}

void BuildOutputInfoUtterance(const SynthesisOutput* output, Utterance* info) {
  TAVO_INFO("Generating output_info::utterance");
  if (output == nullptr || output->utterance_ == nullptr || info == nullptr) {
    return;
  }
  const LinguisticUtterance* utt = output->utterance_;

  // Each token's position, so that a word finds its token's at once.
  std::unordered_map<const LinguisticItem*, int> token_positions;
  int index = 0;
  for (const LinguisticItem* item = utt->tokens().head(); item != nullptr;
       item = item->next(), ++index) {
    token_positions.emplace(item, index);
    Token* token = info->add_token();
    if (item->flag("phrase_break")) continue;
    int32_t value = 0;
    if (IntFeature(*item, "start_char", &value)) {
      token->mutable_start()->set_unicode_index(value);
    } else {
      TAVO_WARN("Missing 'start_char' field in token with index %d", index);
    }
    if (IntFeature(*item, "end_char", &value)) {
      token->mutable_end()->set_unicode_index(value);
    } else {
      TAVO_WARN("Missing 'end_char' field in token with index %d", index);
    }
  }

  index = 0;
  for (const LinguisticItem* item = utt->words().head(); item != nullptr;
       item = item->next(), ++index) {
    Word* word = info->add_word();
    const LinguisticItem* parent = item->parent();
    if (parent != nullptr) {
      // A parent outside the token stream is placed in its own stream.
      const auto found = token_positions.find(parent);
      word->set_token_index(found != token_positions.end() ? found->second
                                                           : Position(parent));
    } else {
      TAVO_WARN("Missing parent for word with index %d", index);
    }
    BuildOutputInfoWord(item, word);
  }
}

}  // namespace output_info
}  // namespace tavo
}  // namespace speech
