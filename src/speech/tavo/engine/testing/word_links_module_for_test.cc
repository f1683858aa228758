/*
 * Fills in, for tests, what later engine modules would supply for plain-text words. Run gives each
 * word lacking a "variant" the value "default", and links each parentless word into the daughter
 * run of a token with the same name, matching in stream order. RegisterWordLinksModuleForTest
 * makes the module reachable by its name through the text normaliser's module factory.
 */
#include "speech/tavo/engine/testing/word_links_module_for_test.h"

#include <string>

#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"

namespace speech {
namespace tavo {
namespace testing_util {
namespace {

std::string NameOf(const LinguisticItem& item) {
  const Val* name = typed_params::FindQuiet(item, "name", Val::STRING);
  return name == nullptr ? std::string() : *name->sval;
}

// A daughter run is held only by its two ends, so appending a word just moves the last end. The
// first end is set only for the first word given to a token.
void AddDaughter(LinguisticItem* parent, LinguisticItem* word) {
  if (parent->first_daughter() == nullptr) parent->first_daughter(word);
  parent->last_daughter(word);
}

}  // namespace

const char kWordLinksModuleForTestName[] = "WordLinksForTest";

void RegisterWordLinksModuleForTest() {
  TextNormalizerModuleFactory::Register(
      kWordLinksModuleForTestName,
      &TextNormalizerModuleFactoryFn<WordLinksModuleForTest>);
}

bool WordLinksModuleForTest::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  LinguisticUtterance* utterance = output->utterance_;
  // Matching resumes after the last token used, so repeated names such as "the the" go to
  // successive tokens rather than both going to the first one.
  LinguisticItem* next_token = utterance->tokens().head();
  for (LinguisticItem* word = utterance->words().head(); word != nullptr;
       word = word->next()) {
    if (!word->contains("variant")) word->set("variant", "default");
    if (word->parent() != nullptr) continue;
    const std::string name = NameOf(*word);
    LinguisticItem* token = next_token;
    while (token != nullptr && NameOf(*token) != name) token = token->next();
    // An unmatched word is tried first as the last word (tail token), then as the first word (head
    // token); a word that is both goes to the tail. Any other unmatched word stays without a
    // parent, and next_token is left where it was.
    if (token != nullptr) {
      AddDaughter(token, word);
      next_token = token->next();
    } else if (word->next() == nullptr &&
               utterance->tokens().tail() != nullptr) {
      AddDaughter(utterance->tokens().tail(), word);
    } else if (word->prev() == nullptr &&
               utterance->tokens().head() != nullptr) {
      AddDaughter(utterance->tokens().head(), word);
    }
  }
  return true;
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
