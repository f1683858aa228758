/*
 * Builds the shared pieces of the English verbalizer tests. These are the word-id list from test
 * data, a lexicon made from it, a number grammar written once to a temp file, and verbalizers set
 * up on that grammar. The lexicon, grammar file, default parameters and default verbalizer are
 * function-local statics made on first use and never freed, so every test in the program reuses
 * them; Rebuild gives one test its own verbalizer. Speak wraps a parse into one classified token,
 * runs the verbalizer, and gathers the logged messages and the words it hung under the token.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_test_util.h"

#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/verbalize/number_grammar_for_test.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {

std::vector<std::string> VerbalizerWordIds() {
  const std::vector<std::string> ids = verbalize_en_fixture::ReadWordIds(
      std::string(TAVO_TESTDATA_DIR) +
      "/text_norm/english_verbalizer_word_ids.txt");
  EXPECT_FALSE(ids.empty());
  return ids;
}

std::unique_ptr<CombinedLexicon> EnglishLexicon() {
  return verbalize_en_fixture::MakeLexicon(VerbalizerWordIds());
}

std::string Clean(const std::string& words) {
  return string_utils::UnSplitString(string_utils::SplitString(words, ' '));
}

const std::string& NumberGrammarPath() {
  // The lambda runs only on the first call, and the file object is never deleted, so the returned
  // path stays valid for every later test.
  static const TempFile* const grammar = [] {
    auto* file = new TempFile("");
    EXPECT_TRUE(WriteNumberGrammarForTest(file->path()));
    return file;
  }();
  return grammar->path();
}

const CombinedLexicon& SharedLexicon() {
  // release() keeps the lexicon alive for the whole program, so the reference returned here and
  // the pointers verbalizers hold stay valid.
  static const CombinedLexicon* const lexicon = EnglishLexicon().release();
  return *lexicon;
}

std::unique_ptr<VerbalizeEn> NewVerbalizer(const TreeMap* params) {
  // The failure tests feed bad input to the FST rules and expect logged errors, so this flag is
  // cleared before any verbalizer is made.
  FLAGS_fst_error_fatal = false;
  auto verbalizer = std::make_unique<VerbalizeEn>(params, &SharedLexicon());
  ProjectFile project;
  // The grammar path is given with a leading "@" under the key TextNormNumberGrammar, the same
  // form the sentence test uses.
  EXPECT_TRUE(TreeMap::StringToTreeMap(
      "TextNormNumberGrammar \"@" + NumberGrammarPath() + "\" ;",
      &project.tree_map(), nullptr));
  const FileResourceFactory<SimpleFileResource> factory;
  // Setup and loading messages are captured and dropped so they do not reach a test's own log
  // checks.
  LogCapture quiet;
  // A failure in either step returns null and fails the current test.
  if (!verbalizer->Setup() ||
      !verbalizer->LoadSpecializedData(&project, &factory, nullptr)) {
    ADD_FAILURE() << "the English verbalizer did not load";
    return nullptr;
  }
  return verbalizer;
}

// The parameters and verbalizer are made when the first fixture is constructed and then shared by
// every test; verbalizer_ is null if that setup failed.
EnglishVerbalizerTest::EnglishVerbalizerTest() {
  static const TreeMap* const params =
      testing_util::ParamsFromText(kDefinitions).release();
  static VerbalizeEn* const shared = NewVerbalizer(params).release();
  verbalizer_ = shared;
}

void EnglishVerbalizerTest::Rebuild(const std::string& extra) {
  params_ = testing_util::ParamsFromText(std::string(kDefinitions) + extra);
  // The new verbalizer replaces any earlier own one, and verbalizer_ now points at it for the rest
  // of the test.
  own_ = NewVerbalizer(params_.get());
  verbalizer_ = own_.get();
}

Spoken EnglishVerbalizerTest::Speak(const std::string& semiotic_class,
                                    const char* parse,
                                    const std::string& before) {
  std::unique_ptr<SynthesisOutput> request = testing_util::NewRequest();
  LinguisticStream& tokens = request->utterance_->tokens();
  if (!before.empty()) {
    // The optional word token is appended first, so it precedes the item and can affect it, as
    // with the ordinal's article.
    EXPECT_TRUE(TreeMap::StringToTreeMap(before, tokens.Append(), nullptr));
  }
  LinguisticItem* token = tokens.Append();
  token->set("type", "NAW");
  // This name appears in the verbalizer's error messages, for example "Token cardinal token of
  // class cardinal has no parse".
  token->set("name", semiotic_class + " token");
  token->set("status", "ok");
  token->set("semiotic_class", semiotic_class);
  if (parse != nullptr) {
    EXPECT_TRUE(TreeMap::StringToTreeMap(parse, token->add("parse"), nullptr))
        << parse;
  }
  Spoken spoken;
  {
    // The capture covers only Run, so the messages belong to this item alone.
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
  // Only the daughters of this token are read, and the walk stops at the last daughter even if
  // next() links on past it.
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
