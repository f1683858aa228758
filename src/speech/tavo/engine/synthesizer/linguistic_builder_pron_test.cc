// Pronunciations from the lexicons: sources, syllables and stress, and the
// word settings copied to the segments.

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::BuildUtterance;
using testing_util::FixtureAttributes;
using testing_util::Items;
using testing_util::LoadParamsText;
using testing_util::Names;

void AddWord(CombinedLexicon* lexicon, const std::string& id,
             const std::vector<std::pair<std::string, std::string>>& prons) {
  LexiconProto::Entry entry;
  entry.set_id(id);
  entry.set_c("");
  for (const auto& pron : prons) {
    LexiconProto::Pronunciation* p = entry.add_p();
    p->set_id(pron.first);
    p->set_v(pron.second);
  }
  lexicon->Add(entry);
}

std::string StringOf(const TreeMap& map, const std::string& key) {
  if (!map.contains(key)) return "<none>";
  const Val* value = map[key];
  return value->type == Val::STRING ? *value->sval
                                    : "<" + value->ToString() + ">";
}

// The word's syllables as "[stress]phone-phone", joined by " . ".
std::string Describe(const LinguisticItem& word) {
  std::string text;
  for (const LinguisticItem* syllable = word.first_daughter();
       syllable != nullptr; syllable = syllable->next()) {
    if (syllable != word.first_daughter()) text += " . ";
    if (syllable->contains("stress")) {
      text += "[" + StringOf(*syllable, "stress") + "]";
    }
    for (const LinguisticItem* segment = syllable->first_daughter();
         segment != nullptr; segment = segment->next()) {
      if (segment != syllable->first_daughter()) text += "-";
      text += StringOf(*segment, "name");
      if (segment == syllable->last_daughter()) break;
    }
    if (syllable == word.last_daughter()) break;
  }
  return text;
}

class PronTest : public ::testing::Test {
 protected:
  void SetUp() override {
    attributes_ = FixtureAttributes();
    ASSERT_NE(attributes_, nullptr);
    ASSERT_TRUE(LoadParamsText("language \"en-GB\" ;\n", &params_));
    AddWord(&voice_, "cat_n",
            {{"en-GB", "k a1 t"}, {"en-GB.x", "k e1 t"}, {"fr", "s a1"}});
    AddWord(&voice_, "pig_n", {{"en-GB.x", "p i1 g"}});
    AddWord(&request_, "dog_n", {{"en-GB.x", "d o1 g"}});
    AddWord(&request_, "pig_n", {{"en-GB.y", "r a1"}});
  }

  // Fills the one word of a fresh utterance whose word gets `features`
  // (parameter text); the result, the word's description and the log.
  bool Fill(const std::string& word_name, const std::string& features,
            std::string* description, std::vector<std::string>* log,
            bool tarsel = false) {
    utt_ = BuildUtterance(word_name);
    if (utt_ == nullptr) return false;
    LinguisticItem* word = utt_->words().head();
    if (!features.empty() && !LoadParamsText(features, word)) return false;
    if (tarsel) utt_->features().set_val("tarsel_prons", new Val(true));
    const LinguisticBuilder builder(&params_, &voice_, &request_,
                                    attributes_.get());
    LogCapture capture;
    const bool ok = builder.FillPronFromLexicon(utt_.get(), word);
    *description = Describe(*word);
    *log = capture.Summary();
    return ok;
  }

  std::unique_ptr<LinguisticAttributes> attributes_;
  TreeMap params_;
  CombinedLexicon voice_;
  CombinedLexicon request_;
  std::unique_ptr<LinguisticUtterance> utt_;
};

TEST_F(PronTest, SyllablesAndStressFromTheTokens) {
  struct Case {
    const char* pron;
    const char* expected;
  };
  const Case kCases[] = {
      {"p t . a t1", "p-t . [1]a-t"},
      {". p a1", " . [1]p-a"},
      {"sil", "[sil]sil"},
      {"  p   a1  ", "[1]p-a"},
      // Of two stress names the later in index order ("2") wins, and the
      // phone is cut before its first occurrence.
      {"a12", "[2]a1"},
      {"a21", "[2]a"},
      {"p a0 . t o1 . n", "[0]p-a . [1]t-o . n"},
  };
  for (const Case& c : kCases) {
    std::string description;
    std::vector<std::string> log;
    EXPECT_TRUE(
        Fill("w", std::string("pron \"") + c.pron + "\" ;", &description, &log))
        << c.pron;
    EXPECT_EQ(description, c.expected) << c.pron;
    EXPECT_TRUE(log.empty()) << c.pron;
  }
}

TEST_F(PronTest, SourcesOfThePronunciation) {
  struct Case {
    const char* word;
    const char* features;
    bool tarsel;
    const char* expected;  // Description, or the error line.
  };
  const Case kCases[] = {
      // "pron" wins and no lexicon is consulted (the word is in none).
      {"nolex", "pron \"p a1\" ; variant \"x\" ;", false, "[1]p-a"},
      // The language prefix is added only when the variant lacks it.
      {"cat_n", "variant \"x\" ;", false, "[1]k-e-t"},
      {"cat_n", "variant \"en-GB.x\" ;", false, "[1]k-e-t"},
      {"cat_n", "variant \"my.en-GB.x\" ;", false,
       "4 Didn't find wordid \"cat_n\" variant \"my.en-GB.x\" in lexicon "},
      // The request lexicon holds "dog_n" only there.
      {"dog_n", "variant \"x\" ;", false, "[1]d-o-g"},
      // It holds "pig_n" too, without "en-GB.x": no fallback to the voice.
      {"pig_n", "variant \"y\" ;", false, "[1]r-a"},
      {"pig_n", "variant \"x\" ;", false,
       "4 Didn't find wordid \"pig_n\" variant \"en-GB.x\" in lexicon "},
      {"cow_n", "variant \"x\" ;", false,
       "4 Didn't find wordid \"cow_n\" variant \"en-GB.x\" in lexicon "},
      {"cat_n", "", false, "4 Wordid \"cat_n\" does not have a variant set!"},
      {"cat_n", "pron \"\" ;", false,
       "4 Didn't find wordid \"cat_n\" variant \"\" in lexicon "},
      {"cat_n", "pron \" \" ;", false,
       "4 Didn't find wordid \"cat_n\" variant \"\" in lexicon "},
      // Pronunciations came from upstream: a word without one has none.
      {"cat_n", "variant \"x\" ;", true,
       "4 Didn't find wordid \"cat_n\" variant \"\" in lexicon "},
      {"cat_n", "pron \"k a1\" ;", true, "[1]k-a"},
  };
  for (const Case& c : kCases) {
    std::string description;
    std::vector<std::string> log;
    const bool ok = Fill(c.word, c.features, &description, &log, c.tarsel);
    const std::string expected = c.expected;
    if (expected[0] == '4') {
      EXPECT_FALSE(ok) << c.word << " " << c.features;
      EXPECT_EQ(log, std::vector<std::string>{expected})
          << c.word << " " << c.features;
      // Nothing was appended.
      EXPECT_TRUE(utt_->syllables().empty());
      EXPECT_TRUE(utt_->segments().empty());
    } else {
      EXPECT_TRUE(ok) << c.word << " " << c.features;
      EXPECT_EQ(description, expected) << c.word << " " << c.features;
    }
  }
}

TEST_F(PronTest, MissingKeysFailTheWordWithoutEndingTheProcess) {
  std::string description;
  std::vector<std::string> log;
  // A combined voice lexicon needs the voice's "language".
  params_.clear();
  EXPECT_FALSE(Fill("cat_n", "variant \"x\" ;", &description, &log));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("'language'"), std::string::npos) << log[0];

  // A word without a name.
  utt_ = BuildUtterance("w");
  LinguisticItem* word = utt_->words().head();
  testing_util::EraseFeature(word, "name");
  const LinguisticBuilder builder(&params_, &voice_, nullptr,
                                  attributes_.get());
  LogCapture capture;
  EXPECT_FALSE(builder.FillPronFromLexicon(utt_.get(), word));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].text.find("'name'"), std::string::npos);

  // No request lexicon: the voice lexicon answers.
  LoadParamsText("language \"en-GB\" ;\n", &params_);
  utt_ = BuildUtterance("cat_n");
  word = utt_->words().head();
  word->set("variant", "x");
  EXPECT_TRUE(builder.FillPronFromLexicon(utt_.get(), word));
  EXPECT_EQ(Describe(*word), "[1]k-e-t");
}

// The segment features of the one word, one line per segment.
std::vector<std::string> SegmentFeatures(const LinguisticUtterance& utt) {
  std::vector<std::string> lines;
  for (const LinguisticItem* segment : Items(utt.segments())) {
    std::string line = StringOf(*segment, "name");
    for (const char* key : {"voicing_type", "duration_factor"}) {
      if (segment->contains(key))
        line += std::string(" ") + key + "=" + StringOf(*segment, key);
    }
    for (const char* key :
         {"start_word", "end_word", "vowel", "emphasis_point"}) {
      if (segment->contains(key)) {
        line += std::string(" ") + key + "=" + (segment->flag(key) ? "1" : "0");
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TEST_F(PronTest, WordSettingsReachTheSegments) {
  struct Case {
    const char* features;
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      {"pron \"p a . t\" ; voicing_type \"breathy\" ; duration_factor \"1.5\" "
       ";",
       {"p voicing_type=breathy duration_factor=1.5",
        "a voicing_type=breathy duration_factor=1.5",
        "t voicing_type=breathy duration_factor=1.5"}},
      // Emphasis on the one vowel with stress "1"; its type replaces the
      // word's voicing.
      {"pron \"p a1 . t o0\" ; prosmod.emph.emphtype \"stress\" ; "
       "voicing_type \"breathy\" ;",
       {"p voicing_type=stress start_word=1 vowel=0",
        "a voicing_type=stress vowel=1 emphasis_point=1",
        "t voicing_type=stress vowel=0",
        "o voicing_type=stress end_word=1 vowel=1"}},
      // No vowel with stress "1": every marked vowel is emphasised.
      {"pron \"p a2 . t o0\" ; prosmod.emph.emphtype \"stress\" ;",
       {"p voicing_type=stress start_word=1 vowel=0",
        "a voicing_type=stress vowel=1 emphasis_point=1",
        "t voicing_type=stress vowel=0",
        "o voicing_type=stress end_word=1 vowel=1 emphasis_point=1"}},
      // "end_word" belongs to the last token even when it is a ".".
      {"pron \"a1 .\" ; prosmod.emph.emphtype \"stress\" ;",
       {"a voicing_type=stress start_word=1 vowel=1 emphasis_point=1"}},
      // Another emphasis type is only a voicing setting.
      {"pron \"p a1\" ; prosmod.emph.emphtype \"loud\" ;",
       {"p voicing_type=loud", "a voicing_type=loud"}},
  };
  for (const Case& c : kCases) {
    std::string description;
    std::vector<std::string> log;
    EXPECT_TRUE(Fill("w", c.features, &description, &log)) << c.features;
    EXPECT_EQ(SegmentFeatures(*utt_), c.expected) << c.features;
  }
}

TEST_F(PronTest, WordsAppendInOrderAndLinkTheirItems) {
  utt_ = BuildUtterance("a b");
  const LinguisticBuilder builder(&params_, &voice_, &request_,
                                  attributes_.get());
  const char* const kProns[] = {"p a1 . t", "sil"};
  int i = 0;
  for (LinguisticItem* word : Items(utt_->words())) {
    word->set("pron", kProns[i++]);
    ASSERT_TRUE(builder.FillPronFromLexicon(utt_.get(), word));
  }
  EXPECT_EQ(Names(utt_->segments()),
            (std::vector<std::string>{"p", "a", "t", "sil"}));
  EXPECT_EQ(testing_util::CheckLinks(*utt_), "");
  EXPECT_EQ(utt_->syllables().tail()->parent(), utt_->words().tail());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
