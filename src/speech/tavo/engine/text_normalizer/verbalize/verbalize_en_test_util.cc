#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_test_util.h"

#include <fstream>
#include <set>

#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/verbalize/number_grammar_for_test.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {

const char kDefinitions[] =
    "language \"en-us\" ; language_code \"en\" ; "
    "text_norm.verbalize.en.measure.gram { \"gram\" \"grams\" } ; "
    "text_norm.verbalize.en.measure.square_meter "
    "{ \"square meter\" \"square meters\" } ; "
    "text_norm.verbalize.en.measure.hour { \"hour\" \"hours\" } ; "
    "text_norm.verbalize.en.measure.foot { \"foot\" } ; "
    "text_norm.verbalize.en.currency.usd "
    "{ \"u_letter s_letter\" \"dollar\" \"dollars\" \"cent\" \"cents\" } ; "
    "text_norm.verbalize.en.phrase_punct { \",\" \".\" \"!\" \"?\" } ; "
    "text_norm.verbalize.en.phrase_punct_spaced { \"-\" } ; "
    "text_norm.verbalize.en.negative_number_wordid \"minus\" ; "
    "text_norm.verbalize.en.verbatim_spellings "
    "{ \"a\" \"e\" \"s\" \"t\" \"&\" \"\xc3\xa9\" } ; "
    "text_norm.verbalize.en.verbatim_wordids "
    "{ \"a_letter\" \"e_letter\" \"s_letter\" \"t_letter\" \"and\" "
    "\"e_letter\" } ; "
    "text_norm.verbalize.en.date.months { \"none\" \"january\" \"february\" "
    "\"march\" \"april\" \"may\" \"june\" \"july\" \"august\" \"september\" "
    "\"october\" \"november\" \"december\" } ;";

// Words the definitions and the tests' parses bring.
const char* const kDataWords[] = {
    "dollar",    "dollars",  "cent",     "cents",    "gram",    "grams",
    "square",    "meter",    "meters",   "hour",     "foot",    "kilo",
    "mega",      "kilogram", "minus",    "none",     "january", "february",
    "march",     "april",    "may",      "june",     "july",    "august",
    "september", "october",  "november", "december", "monday",  "five's",
    "third's",   "on",       "it",       "cost"};

std::vector<std::string> VerbalizerWordIds() {
  std::ifstream in(std::string(TAVO_TESTDATA_DIR) +
                   "/text_norm/english_verbalizer_word_ids.txt");
  EXPECT_TRUE(in.good());
  std::vector<std::string> ids;
  for (std::string line; std::getline(in, line);) ids.push_back(line);
  return ids;
}

std::vector<std::string> GrammarWords() {
  std::vector<std::string> words = {
      "zero",    "one",     "two",       "three",       "four",
      "five",    "six",     "seven",     "eight",       "nine",
      "ten",     "eleven",  "twelve",    "thirteen",    "fourteen",
      "fifteen", "sixteen", "seventeen", "eighteen",    "nineteen",
      "twenty",  "thirty",  "forty",     "fifty",       "sixty",
      "seventy", "eighty",  "ninety",    "hundred",     "thousand",
      "million", "billion", "trillion",  "quadrillion", "quintillion",
      "and"};
  // Each word's plural, as the last word of a plural number name.
  const size_t count = words.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    const std::string& word = words[i];
    if (word.back() == 'y') {
      words.push_back(word.substr(0, word.size() - 1) + "ies");
    } else if (word.back() == 'x') {
      words.push_back(word + "es");
    } else {
      words.push_back(word + "s");
    }
  }
  return words;
}

std::unique_ptr<CombinedLexicon> EnglishLexicon() {
  std::set<std::string> ids;
  for (const std::string& id : VerbalizerWordIds()) ids.insert(id);
  for (const std::string& id : GrammarWords()) ids.insert(id);
  for (const char* id : kDataWords) ids.insert(id);
  std::vector<classify_test::Entry> entries;
  for (const std::string& id : ids) {
    entries.push_back({id.c_str(), id.c_str(), "en-us"});
  }
  auto lexicon = std::make_unique<CombinedLexicon>();
  classify_test::Fill(entries, lexicon.get());
  return lexicon;
}

std::string Clean(const std::string& words) {
  return string_utils::UnSplitString(string_utils::SplitString(words, ' '));
}

const std::string& NumberGrammarPath() {
  static const TempFile* const grammar = [] {
    auto* file = new TempFile("");
    EXPECT_TRUE(WriteNumberGrammarForTest(file->path()));
    return file;
  }();
  return grammar->path();
}

const CombinedLexicon& SharedLexicon() {
  static const CombinedLexicon* const lexicon = EnglishLexicon().release();
  return *lexicon;
}

std::unique_ptr<VerbalizeEn> NewVerbalizer(const TreeMap* params) {
  FLAGS_fst_error_fatal = false;
  auto verbalizer = std::make_unique<VerbalizeEn>(params, &SharedLexicon());
  ProjectFile project;
  EXPECT_TRUE(TreeMap::StringToTreeMap(
      "TextNormNumberGrammar \"@" + NumberGrammarPath() + "\" ;",
      &project.tree_map(), nullptr));
  const FileResourceFactory<SimpleFileResource> factory;
  LogCapture quiet;
  if (!verbalizer->Setup() ||
      !verbalizer->LoadSpecializedData(&project, &factory, nullptr)) {
    ADD_FAILURE() << "the English verbalizer did not load";
    return nullptr;
  }
  return verbalizer;
}

EnglishVerbalizerTest::EnglishVerbalizerTest() {
  static const TreeMap* const params =
      testing_util::ParamsFromText(kDefinitions).release();
  static VerbalizeEn* const shared = NewVerbalizer(params).release();
  verbalizer_ = shared;
}

void EnglishVerbalizerTest::Rebuild(const std::string& extra) {
  params_ = testing_util::ParamsFromText(std::string(kDefinitions) + extra);
  own_ = NewVerbalizer(params_.get());
  verbalizer_ = own_.get();
}

Spoken EnglishVerbalizerTest::Speak(const std::string& semiotic_class,
                                    const char* parse,
                                    const std::string& before) {
  std::unique_ptr<SynthesisOutput> request = testing_util::NewRequest();
  LinguisticStream& tokens = request->utterance_->tokens();
  if (!before.empty()) {
    EXPECT_TRUE(TreeMap::StringToTreeMap(before, tokens.Append(), nullptr));
  }
  LinguisticItem* token = tokens.Append();
  token->set("type", "NAW");
  token->set("name", semiotic_class + " token");
  token->set("status", "ok");
  token->set("semiotic_class", semiotic_class);
  if (parse != nullptr) {
    EXPECT_TRUE(TreeMap::StringToTreeMap(parse, token->add("parse"), nullptr))
        << parse;
  }
  Spoken spoken;
  {
    LogCapture log;
    EXPECT_TRUE(verbalizer_->Run(request.get()));
    spoken.errors = log.Texts(Error);
    spoken.warnings = log.Texts(Warn);
  }
  // Run drops words that no lexicon holds, with a warning naming them.
  for (const std::string& warning : spoken.warnings) {
    EXPECT_EQ(std::string::npos, warning.find("Illegal wordids")) << warning;
  }
  std::vector<std::string> words;
  for (LinguisticItem* word = token->first_daughter(); word != nullptr;
       word = word->next()) {
    words.push_back(*(*word)["name"]->sval);
    if (word == token->last_daughter()) break;
  }
  spoken.words = string_utils::UnSplitString(words);
  return spoken;
}

}  // namespace verbalize_en_test
}  // namespace tavo
}  // namespace speech
