#include "speech/tavo/engine/text_normalizer/core/brutal_tokens_to_words.h"

#include <string>

#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {
namespace {

const char kSilence[] = "sil";

// The token's "name", or the empty string when it has none.
std::string NameOf(const LinguisticItem* token) {
  if (token == nullptr) return std::string();
  const Val* name = typed_params::FindQuiet(*token, "name", Val::STRING);
  return name == nullptr ? std::string() : *name->sval;
}

void AppendWord(LinguisticStream* words, const std::string& spelling) {
  LinguisticItem* word = words->Append();
  word->set("spelling", spelling);
  word->set("name", spelling);
}

}  // namespace

bool BrutalTokensToWords::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  LinguisticUtterance* utterance = output->utterance_;
  LinguisticStream& words = utterance->words();
  const LinguisticItem* head = utterance->tokens().head();
  if (head == nullptr) return true;  // No tokens: no words.
  // The tokens just inside the phrase-break frame; a missing one is not
  // "sil".
  const LinguisticItem* tail = utterance->tokens().tail();
  const LinguisticItem* first = head->next();
  const LinguisticItem* last = tail->prev();
  if (NameOf(first) != kSilence) AppendWord(&words, kSilence);
  for (const LinguisticItem* token = head; token != nullptr;
       token = token->next()) {
    const std::string name = NameOf(token);
    if (!name.empty()) AppendWord(&words, name);
  }
  if (NameOf(last) != kSilence) AppendWord(&words, kSilence);
  return true;
}

}  // namespace tavo
}  // namespace speech
