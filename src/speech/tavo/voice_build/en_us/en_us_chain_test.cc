// The default voice's text-normalisation data (voices/en-us) through the
// whole English chain of the engine: a voice made at test time the way the
// voice build makes it (the lexicon tool over a fixture dictionary and the
// voice's real word lists, the generated number grammar, a tiny G2P
// transducer for the unknown word of the sentences), the real parameter
// files, the text normaliser's tokenisation and its module chain.

#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"

namespace speech {
namespace tavo {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  out.close();
  return static_cast<bool>(out);
}

// Runs a command line; true when it exits with 0.
bool Run(const std::string& command) {
  return std::system((command + " > /dev/null").c_str()) == 0;
}

// Adds the words of every word string in `value` (a string, a list of
// strings or a map of them) to *words.
void CollectWords(const Val& value, std::set<std::string>* words) {
  std::vector<std::string> strings;
  if (value.type == Val::STRING) strings.push_back(*value.sval);
  if (value.type == Val::STRING_LIST) strings = *value.svval;
  if (value.type == Val::FEATS && value.tmval != nullptr &&
      value.tmval->table() != nullptr) {
    for (const auto& entry : *value.tmval->table()) {
      CollectWords(*entry.second, words);
    }
  }
  for (const std::string& text : strings) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) words->insert(word);
  }
}

// Adds every output word of the rule's paths to *words. The rules are
// acyclic; each pair of state and word begun is walked once.
void CollectRuleWords(const nlp_fst::Fst<nlp_fst::StdArc>& rule,
                      std::set<std::string>* words) {
  using StateId = nlp_fst::StdArc::StateId;
  std::set<std::pair<StateId, std::string>> seen;
  std::vector<std::pair<StateId, std::string>> stack = {{rule.Start(), ""}};
  while (!stack.empty()) {
    const std::pair<StateId, std::string> at = stack.back();
    stack.pop_back();
    if (at.first < 0 || !seen.insert(at).second) continue;
    if (rule.Final(at.first) != nlp_fst::StdArc::Weight::Zero() &&
        !at.second.empty()) {
      words->insert(at.second);
    }
    for (nlp_fst::ArcIterator<nlp_fst::Fst<nlp_fst::StdArc>> arcs(rule,
                                                                  at.first);
         !arcs.Done(); arcs.Next()) {
      const nlp_fst::StdArc& arc = arcs.Value();
      std::string word = at.second;
      if (arc.olabel == ' ') {
        if (!word.empty()) words->insert(word);
        word.clear();
      } else if (arc.olabel != 0) {
        word += static_cast<char>(arc.olabel);
      }
      stack.emplace_back(arc.nextstate, word);
    }
  }
}

// The pronunciations the G2P transducer of the tests predicts: one phone a
// letter, enough for the sentences' unknown word. The fixture dictionary
// holds "black" and "dwarf", so that the phonotactics the lexicon tool
// derives from it allow the onset of "blorf" and its coda.
const char kG2pRules[] = "b\tb\t1\nf\tf\t1\nl\tl\t1\no\tao\t1\nr\tr\t1\n";

// The voice in a temporary directory: voice.project naming the lexicon the
// tool made, the number grammar, the G2P transducer, data.params (the
// language and the lexicon's parameters) and the voice's textnorm.params in
// place.
class EnUsVoice {
 public:
  EnUsVoice() {
    std::string pattern = testing::TempDir() + "tavo_en_us_XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return;
    dir_ = pattern + "/";
    const std::string voice =
        std::string(TAVO_TESTDATA_DIR) + "/../voices/en-us";
    if (!Run(std::string(MAKE_ENGLISH_LEXICON_PATH) + " " + TAVO_TESTDATA_DIR +
             "/voice_build/en_us_sentences_cmudict.out " + voice + " " +
             dir_) ||
        !Run(std::string(MAKE_NUMBER_GRAMMAR_PATH) + " " + dir_ +
             "number_grammar.far")) {
      return;
    }
    std::unique_ptr<nlp_fst::VectorFst<nlp_fst::StdArc>> g2p =
        MakeG2pFst(kG2pRules, false);
    if (g2p == nullptr) return;
    std::ofstream g2p_out(dir_ + "g2p.fst", std::ios::binary);
    if (!g2p->Write(g2p_out,
                    nlp_fst::FstWriteOptions("g2p", true, true, true, true))) {
      return;
    }
    g2p_out.close();
    const std::string project =
        "VirelleFile Project\n"
        "DataParamsFile \"data.params\" ;\n"
        "TextNormParamsFile \"@" +
        voice +
        "/textnorm.params\" ;\n"
        "ActiveLexicon \"lexicon.bin\" ;\n"
        "G2pFstFile \"g2p.fst\" ;\n"
        "TextNormNumberGrammar \"number_grammar.far\" ;\n";
    ok_ = WriteFile(dir_ + "data.params",
                    ReadFile(voice + "/language.params") +
                        ReadFile(dir_ + "lexicon.params")) &&
          WriteFile(dir_ + "voice.project", project);
  }
  ~EnUsVoice() {
    if (!dir_.empty()) Run("rm -rf " + dir_);
  }

  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

class EnUsChainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FLAGS_fst_error_fatal = false;
    voice_ = new EnUsVoice;
  }
  static void TearDownTestSuite() {
    delete voice_;
    voice_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(voice_->ok()) << "the test voice could not be made";
    std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
        voice_->dir() + "voice.project", FileResource::kRead));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(project_.tree_map().Load(file.get()));
    project_.set_prefix(voice_->dir());
    ASSERT_TRUE(normalizer_.Init(project_, &holder_, &params_factory_,
                                 &lexicon_factory_));
  }

  // The text through tokenisation and the module chain; null when either
  // fails.
  std::unique_ptr<SynthesisOutput> Normalize(const std::string& text) {
    // The host sends each text with its lower-case copy.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(text, lower);
    markup::Sentence sentence;
    sentence.add_say()->set_text(text);
    std::unique_ptr<SynthesisOutput> output(
        normalizer_.TokenizeAndSettings(&sentence, nullptr));
    if (output == nullptr || !normalizer_.controller()->Run(output.get())) {
      return nullptr;
    }
    return output;
  }

  // The word ids of the output's word stream.
  static std::vector<std::string> Words(const SynthesisOutput& output) {
    std::vector<std::string> words;
    for (const LinguisticItem* w = output.utterance_->words().head();
         w != nullptr; w = w->next()) {
      words.push_back(*(*w)["name"]->sval);
    }
    return words;
  }

  // The word ids the blank-separated `expected` names: each a word id of
  // the voice lexicon, or else a spelling it holds under one id.
  std::vector<std::string> Ids(const std::string& expected) {
    std::vector<std::string> ids;
    std::istringstream in(expected);
    std::string piece;
    while (in >> piece) {
      if (holder_.lexicon_->Contains(piece)) {
        ids.push_back(piece);
        continue;
      }
      const std::vector<std::string> found =
          holder_.lexicon_->WordIdsFromSpelling(piece);
      EXPECT_EQ(found.size(), 1u) << piece;
      ids.push_back(found.empty() ? "?" + piece : found[0]);
    }
    return ids;
  }

  static EnUsVoice* voice_;
  ProjectFile project_;
  ProjectResourceHolder holder_;
  FileResourceFactory<SimpleFileResource> params_factory_;
  FileResourceFactory<MmapFileResource> lexicon_factory_;
  TextNormalizer normalizer_;
};

EnUsVoice* EnUsChainTest::voice_ = nullptr;

// The sentences of a US English reader: the word ids the rules of the
// classes, parser and verbalizer give; every word with variant "0".
TEST_F(EnUsChainTest, SentencesBecomeWordIds) {
  const struct {
    const char* text;
    const char* words;  // Word ids, or spellings of the lexicon.
  } cases[] = {
      {"Hello, world.", "sil hello sil world sil"},
      {"On 3/14/2025 it cost $1,234.50.",
       "sil on march fourteenth twenty twenty five it cost one thousand two "
       "hundred thirty four dollars and fifty cents sil"},
      {"Call (555) 123-4567.",
       "sil call five five five sil one two three sil four five six seven "
       "sil"},
      {"It's 14:05.", "sil it's fourteen oh five sil"},
      {"The BBC's 3rd report.",
       "sil the b_letter b_letter c's_letter third report sil"},
      {"12.5% of 2 km", "sil twelve point five percent of two kilometers sil"},
      {"Chapter XIV", "sil chapter fourteen sil"},
      {"-42", "sil minus forty two sil"},
      {"1990-2000", "sil one thousand nine hundred ninety to two thousand sil"},
      {"www.example.com",
       "sil w_letter w_letter w_letter sil example sil com sil"},
      {"£5", "sil five pounds sil"},
      // The other classes and styles of the data.
      {"March 14th, 2025", "sil march fourteenth twenty twenty five sil"},
      {"14/3/2025", "sil the fourteenth of march twenty twenty five sil"},
      {"9:30 p.m.", "sil nine thirty p_letter m_letter sil"},
      {"$1.5 million", "sil one million five hundred thousand dollars sil"},
      {"€20.05", "sil twenty euros and five cents sil"},
      {"3/4", "sil three quarters sil"},
      {"-0.5", "sil minus zero point five sil"},
      {"-5°C", "sil minus five degrees celsius sil"},
      {"100 km/h", "sil one hundred kilometers per hour sil"},
      {"21st", "sil twenty first sil"},
      {"Monday-Friday", "sil monday to friday sil"},
      {"PCs", "sil p_letter c's_letter sil"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output = Normalize(c.text);
    ASSERT_NE(output, nullptr) << c.text;
    EXPECT_EQ(Words(*output), Ids(c.words)) << c.text;
    for (const LinguisticItem* w = output->utterance_->words().head();
         w != nullptr; w = w->next()) {
      ASSERT_TRUE(w->contains("variant")) << c.text;
      EXPECT_EQ(*(*w)["variant"]->sval, "0") << c.text;
    }
  }
}

// Every word the parameters can speak and every word of the number
// grammar's rules is a word id of the voice lexicon.
TEST_F(EnUsChainTest, EveryEmittedWordIsInTheLexicon) {
  const TreeMap& params = *holder_.params_;
  std::set<std::string> words;
  for (const char* path :
       {"text_norm.verbalize.en.currency", "text_norm.verbalize.en.measure",
        "text_norm.verbalize.en.verbatim_wordids",
        "text_norm.verbalize.en.negative_number_wordid",
        "text_norm.verbalize.en.date.months",
        "text_norm.parse_naw_re.connector_value",
        "text_norm.parse_naw_re.acceptable_range_wordids"}) {
    ASSERT_TRUE(params.dot_contains(path)) << path;
    CollectWords(*params.dot_val(path), &words);
  }
  const size_t from_params = words.size();
  compat::GrmManager grammar;
  SimpleFileResource archive;
  ASSERT_TRUE(archive.Get(voice_->dir() + "number_grammar.far",
                          FileResource::kRead, FileResource::kNoHint));
  ASSERT_TRUE(grammar.LoadArchive(&archive));
  EXPECT_EQ(grammar.rules().size(), 4u);
  for (const auto& rule : grammar.rules()) {
    CollectRuleWords(*rule.second, &words);
  }
  // The grammar adds its number words, plural ones among them.
  EXPECT_GT(words.size(), from_params + 30);
  EXPECT_EQ(words.count("eighties"), 1u);
  for (const std::string& word : words) {
    EXPECT_TRUE(holder_.lexicon_->Contains(word)) << word;
  }
}

// A word no lexicon knows gets a fresh id whose pronunciation the G2P
// transducer predicted, in the request's lexicon.
TEST_F(EnUsChainTest, UnknownWordIsPronouncedByG2p) {
  std::unique_ptr<SynthesisOutput> output = Normalize("blorf");
  ASSERT_NE(output, nullptr);
  const std::vector<std::string> words = Words(*output);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0], "sil");
  EXPECT_EQ(words[2], "sil");
  EXPECT_NE(words[1], "EXL");
  EXPECT_FALSE(holder_.lexicon_->Contains(words[1]));
  EXPECT_TRUE(output->request_lexicon_.Contains(words[1]));
  const std::vector<std::string> prons =
      output->request_lexicon_.AllProns(words[1]);
  ASSERT_EQ(prons.size(), 1u);
  // The phones, without syllable marks and stress.
  std::string phones;
  for (char c : prons[0]) {
    if (c != '.' && !std::isdigit(static_cast<unsigned char>(c))) phones += c;
  }
  std::istringstream in(phones);
  std::string phone, joined;
  while (in >> phone) joined += (joined.empty() ? "" : " ") + phone;
  EXPECT_EQ(joined, "b l ao r f") << prons[0];
}

// Every utterance's words begin and end with the pause word: the synthesizer
// stretches the edge items, and a real phone there would be drawn out.
TEST_F(EnUsChainTest, WordStreamsBeginAndEndWithPause) {
  for (const char* text :
       {"Hello", "Hello, world.", "!!", "-", "www.example.com", "$5",
        "Call (555) 123-4567", "It's 14:05", "The BBC", "9 pm.",
        "Monday-Friday", "1/0/0", "\"Quoted\" (text)", "blorf",
        "a 1 b 2 c 3"}) {
    std::unique_ptr<SynthesisOutput> output = Normalize(text);
    ASSERT_NE(output, nullptr) << text;
    const std::vector<std::string> words = Words(*output);
    ASSERT_FALSE(words.empty()) << text;
    EXPECT_EQ(words.front(), "sil") << text;
    EXPECT_EQ(words.back(), "sil") << text;
  }
}

// Hostile text: words or a clean failure, in bounded time, and no
// sanitizer report.
TEST_F(EnUsChainTest, HostileText) {
  std::string commas;
  for (int i = 0; i < 100; ++i) commas += "1,";
  // 64 KB of words, letter sequences and punctuation; a 4 KB word for G2P.
  std::string big;
  while (big.size() < 64 * 1024) big += "Hello, world: the BBC's report! ";
  std::string long_word(4 * 1024, 'b');
  const std::string texts[] = {std::string(10000, '7'),
                               std::string(1000, ','),
                               commas,
                               "$$$",
                               "1/0/0",
                               "\xff\xfe\xc3 5 \xe2\x82",
                               big,
                               long_word,
                               std::string(2000, '-') + "42",
                               "99999999999999999999999th $99999999999999999"};
  for (const std::string& text : texts) {
    std::unique_ptr<SynthesisOutput> output = Normalize(text);
    if (output == nullptr) continue;  // A clean failure.
    const std::vector<std::string> words = Words(*output);
    ASSERT_FALSE(words.empty()) << text.substr(0, 40);
    EXPECT_EQ(words.front(), "sil") << text.substr(0, 40);
    EXPECT_EQ(words.back(), "sil") << text.substr(0, 40);
    for (const std::string& word : words) {
      EXPECT_TRUE(holder_.lexicon_->Contains(word) ||
                  output->request_lexicon_.Contains(word))
          << word;
    }
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
