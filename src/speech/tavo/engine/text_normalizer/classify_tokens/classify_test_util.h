// Helpers of the token-classification tests: lexicons built in memory and
// token streams made by hand.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TEST_UTIL_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"

namespace speech {
namespace tavo {
namespace classify_test {

struct Entry {
  const char* id;
  const char* spelling;
  const char* pron_id;  // The pronunciation's language, e.g. "en-us".
};

// Adds the entries to `lexicon` and indexes them.
inline void Fill(const std::vector<Entry>& entries, CombinedLexicon* lexicon) {
  for (const Entry& e : entries) {
    LexiconProto::Entry entry;
    entry.set_id(e.id);
    entry.set_c("");
    LexiconProto::Pronunciation* pron = entry.add_p();
    pron->set_id(e.pron_id);
    pron->set_v("x");
    LexiconProto::Spelling* spelling = entry.add_s();
    spelling->set_id("s");
    spelling->set_v(e.spelling);
    lexicon->Add(entry);
  }
  lexicon->MakeWordIdIndex();
  lexicon->MakeSpellingIndex();
}

// The voice lexicon of the tests: words, a homograph pair and a word
// pronounced only in another language.
inline void FillVoiceLexicon(CombinedLexicon* lexicon) {
  Fill({{"hello_n", "hello", "en-us"},
        {"read_v_pres", "read", "en-us"},
        {"read_v_past", "read", "en-us"},
        {"chez_fr", "chez", "fr-fr"},
        {"kg_n", "kg", "en-us"},
        {"nato_n", "nato", "en-us"},
        {"word_a", "word", "en-us"},
        {"word_b", "word", "en-us"},
        {"word_c", "word", "en-us"}},
       lexicon);
}

// A token stream with an opening and a closing phrase break around tokens
// named `names`, with the trailing fillers `fillers` (missing or null:
// none).
inline SynthesisOutput* MakeOutput(
    const std::vector<std::string>& names,
    const std::vector<const char*>& fillers = {}) {
  SynthesisOutput* output = new SynthesisOutput;
  output->utterance_ = new LinguisticUtterance;
  LinguisticStream& tokens = output->utterance_->tokens();
  LinguisticItem* open = tokens.Append();
  open->set("name", "");
  open->set("type", "PUNCT");
  open->set_val("phrase_break", new Val(true));
  for (size_t i = 0; i < names.size(); ++i) {
    LinguisticItem* token = tokens.Append();
    token->set("name", names[i]);
    if (i < fillers.size() && fillers[i] != nullptr) {
      token->set("trailing_filler", fillers[i]);
    }
  }
  LinguisticItem* close = tokens.Append();
  close->set("name", "");
  close->set("type", "PUNCT");
  close->set_val("phrase_break", new Val(true));
  return output;
}

// Token `index` of the stream, counting the opening phrase break as 0.
inline LinguisticItem* Token(const SynthesisOutput& output, int index) {
  LinguisticItem* token = output.utterance_->tokens().head();
  for (int i = 0; i < index && token != nullptr; ++i) token = token->next();
  return token;
}

// A feature of a token as text ("" when missing).
inline std::string Feature(const LinguisticItem* token, const char* key) {
  if (token == nullptr || !token->contains(key)) return std::string();
  const Val* value = (*token)[key];
  if (value->type == Val::STRING) return *value->sval;
  if (value->type == Val::INT) return std::to_string(value->ival);
  if (value->type == Val::STRING_LIST) {
    std::string joined;
    for (const std::string& s : *value->svval) {
      joined += (joined.empty() ? "" : ",") + s;
    }
    return joined;
  }
  return value->ToString();
}

// Every captured message, one per line.
inline std::string Logged(const LogCapture& log) {
  std::string text;
  for (const auto& line : log.lines()) text += line.text + "\n";
  return text;
}

}  // namespace classify_test
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TEST_UTIL_H_
