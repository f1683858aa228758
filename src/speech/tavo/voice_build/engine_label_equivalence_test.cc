// The rewritten questions on labels from the engine's front end: each
// exactly mapped question answers on the engine's label of a phone as the
// source question does on a hand-written source-layout label of the same
// context, and every field code the questions use stands once in every
// label.

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/decision_trees/string_pattern_matcher.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"
#include "speech/tavo/engine/testing/utterance_builder.h"
#include "speech/tavo/voice_build/cmudict.h"
#include "speech/tavo/voice_build/engine_label_question_rewriter.h"
#include "speech/tavo/voice_build/english_lexicon_maker.h"
#include "speech/tavo/voice_build/voice_build_test_util.h"
#include "speech/tavo/voice_build/voice_labels_test_util.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

using hmm::StringPatternMatcher;
using tavo::testing_util::Items;

// The tone synthesizer over the test's parameters: it builds the utterance
// and its HMM labels as every HMM voice does.
class Probe : public tavo::testing_util::ToneSynthesizerForTest {
 public:
  bool Use(TreeMap* params, Lexicon* lexicon) {
    params_ = params;
    lexicon_ = lexicon;
    return CompileLinguisticAttributes();
  }
};

// Two phrases between pauses: first and last words, one-syllable words,
// function words, stressed and unstressed syllables.
// Words of the English lexicon tool's fixture dictionary, in two phrases
// between pauses: first and last words, one-syllable words, function words,
// stressed and unstressed syllables, a syllable without a vowel.
const char* const kPhrases[][3] = {{"the", "hundred", nullptr},
                                   {"a", "chasm", "one"}};

// The same utterance as the source voice's front end labels it, one label
// per phone. Only the exactly mapped fields are written; the others are "x".
// Beyond the utterance's ends the source writes x where the engine pads the
// context with silence; the rewrite reads x in a phone field as silence, so
// these labels write pau there.
const char* const kSourceLabels[] = {
    "pau^pau-pau+dh=ax@x_x/A:x_x_x/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:x+x+x"
    "/D:x_x/E:x+x@x+x&x+x#x+x/F:x_x/G:x_x/H:x=x@x=x|x/I:x_x/J:7+5-2",
    "pau^pau-dh+ax=hh@1_2/A:x_x_x/B:0-x-2@1-1&1-3#x-1$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+1@1+2&0+1#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "pau^dh-ax+hh=ah@2_1/A:x_x_x/B:0-x-2@1-1&1-3#x-1$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+1@1+2&0+1#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "dh^ax-hh+ah=n@1_3/A:x_x_x/B:1-x-3@1-2&2-2#x-0$x-x!x-x;x-x|ah/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "ax^hh-ah+n=d@2_2/A:x_x_x/B:1-x-3@1-2&2-2#x-0$x-x!x-x;x-x|ah/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "hh^ah-n+d=r@3_1/A:x_x_x/B:1-x-3@1-2&2-2#x-0$x-x!x-x;x-x|ah/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "ah^n-d+r=ax@1_4/A:x_x_x/B:0-x-4@2-1&3-1#x-0$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "n^d-r+ax=d@2_3/A:x_x_x/B:0-x-4@2-1&3-1#x-0$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "d^r-ax+d=pau@3_2/A:x_x_x/B:0-x-4@2-1&3-1#x-0$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "r^ax-d+pau=ax@4_1/A:x_x_x/B:0-x-4@2-1&3-1#x-0$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+2@2+1&0+0#x+x/F:x_x/G:x_x/H:3=2@1=2|x/I:x_x/J:7+5-2",
    "ax^d-pau+ax=k@x_x/A:x_x_x/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:x+x+x"
    "/D:x_x/E:x+x@x+x&x+x#x+x/F:x_x/G:x_x/H:x=x@x=x|x/I:x_x/J:7+5-2",
    "d^pau-ax+k=ae@1_1/A:x_x_x/B:0-x-1@1-1&1-4#x-2$x-x!x-x;x-x|ax/C:x+x+x"
    "/D:x_x/E:x+1@1+3&0+2#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "pau^ax-k+ae=z@1_2/A:x_x_x/B:1-x-2@1-2&2-3#x-1$x-x!x-x;x-x|ae/C:x+x+x"
    "/D:x_x/E:x+2@2+2&0+1#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "ax^k-ae+z=m@2_1/A:x_x_x/B:1-x-2@1-2&2-3#x-1$x-x!x-x;x-x|ae/C:x+x+x"
    "/D:x_x/E:x+2@2+2&0+1#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "k^ae-z+m=w@1_2/A:x_x_x/B:0-x-2@2-1&3-2#x-1$x-x!x-x;x-x|novowel/C:x+x+x"
    "/D:x_x/E:x+2@2+2&0+1#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "ae^z-m+w=ah@2_1/A:x_x_x/B:0-x-2@2-1&3-2#x-1$x-x!x-x;x-x|novowel/C:x+x+x"
    "/D:x_x/E:x+2@2+2&0+1#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "z^m-w+ah=n@1_3/A:x_x_x/B:1-x-3@1-1&4-1#x-0$x-x!x-x;x-x|ah/C:x+x+x"
    "/D:x_x/E:x+1@3+1&1+0#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "m^w-ah+n=pau@2_2/A:x_x_x/B:1-x-3@1-1&4-1#x-0$x-x!x-x;x-x|ah/C:x+x+x"
    "/D:x_x/E:x+1@3+1&1+0#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "w^ah-n+pau=pau@3_1/A:x_x_x/B:1-x-3@1-1&4-1#x-0$x-x!x-x;x-x|ah/C:x+x+x"
    "/D:x_x/E:x+1@3+1&1+0#x+x/F:x_x/G:x_x/H:4=3@2=1|x/I:x_x/J:7+5-2",
    "ah^n-pau+pau=pau@x_x/A:x_x_x/B:x-x-x@x-x&x-x#x-x$x-x!x-x;x-x|x/C:x+x+x"
    "/D:x_x/E:x+x@x+x&x+x#x+x/F:x_x/G:x_x/H:x=x@x=x|x/I:x_x/J:7+5-2",
};

// The fields the source labels above spell out; on a pause only the
// context and the utterance's counts are defined.
const char* const kExactFields[] = {"p1",  "p2", "p3", "p4", "p5", "p6", "p7",
                                    "b1",  "b3", "b4", "b5", "b6", "b7", "b9",
                                    "b16", "e2", "e3", "e4", "e5", "e6", "h1",
                                    "h2",  "h3", "h4", "j3"};
const char* const kPauseFields[] = {"p1", "p2", "p3", "p4", "p5", "j3"};

// The source pattern of `field` asking for `value`.
std::string SourcePatternOf(const SourceField& field,
                            const std::string& value) {
  const std::string start = field.left[0] == '\0' ? "" : "*";
  const std::string end = field.right[0] == '\0' ? "" : "*";
  return start + field.left + value + field.right + end;
}

// Questions on one field: each value alone, and runs of values as the
// source's "<=" questions ask them.
std::vector<std::vector<std::string>> QuestionsOn(const SourceField& field) {
  std::vector<std::string> values;
  switch (field.kind) {
    case SourceValueKind::kPhone:
      // The source's three silences are the engine's one "sil"; its front
      // end writes "pau", and its questions ask for the three together.
      values = {"pau", "aa", "ae", "ah", "ax", "d", "dh", "hh",
                "k",   "m",  "n",  "r",  "w",  "z", "zh"};
      break;
    case SourceValueKind::kVowel:
      values = {"aa", "ae", "ah", "ax", "iy", "novowel"};
      break;
    default:
      values = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "?", "1?"};
      break;
  }
  std::vector<std::vector<std::string>> questions;
  std::vector<std::string> run;
  if (field.kind == SourceValueKind::kPhone) {
    questions.push_back({SourcePatternOf(field, "pau"),
                         SourcePatternOf(field, "h#"),
                         SourcePatternOf(field, "brth")});
  } else {
    run.push_back(SourcePatternOf(field, "x"));
  }
  for (const std::string& value : values) {
    questions.push_back({SourcePatternOf(field, value)});
    run.push_back(SourcePatternOf(field, value));
    questions.push_back(run);
  }
  return questions;
}

bool Answers(const std::string& label,
             const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    if (StringPatternMatcher::Match(label.c_str(), pattern.c_str())) {
      return true;
    }
  }
  return false;
}

class EngineLabelEquivalenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lexicon and its parameters as make_english_lexicon makes them
    // (the fixture's bad lines logged aside).
    LogCapture bad_lines;
    std::vector<DictEntry> entries;
    int skipped = 0;
    ASSERT_TRUE(ParseCmudict(tavo::testing_util::Fixture("cmudict_fixture.out"),
                             "fixture", EnglishLexiconMaker::Phones(), &entries,
                             &skipped));
    EnglishLexiconMaker maker(1);
    maker.AddDictionary(entries);
    maker.ReadFixedIds(tavo::testing_util::Fixture("en-us/fixed_word_ids.txt"),
                       "fixed");
    maker.ReadFunctionWords(
        tavo::testing_util::Fixture("en-us/function_words.txt"), "function");
    maker.ReadContractions(
        tavo::testing_util::Fixture("en-us/contractions.txt"), "contractions");
    ASSERT_TRUE(maker.Make());
    std::string binary;
    ASSERT_TRUE(LoadCombinedLexiconText(maker.LexiconText(), "fixture", "test",
                                        &binary, &lexicon_));
    ASSERT_TRUE(
        tavo::testing_util::LoadParamsText(maker.ParamsText(), &params_));
    ASSERT_TRUE(testing_util::LoadVoiceLabels(
        &params_, "language \"en-US\" ; synthesis_method \"embedded_hmm\" ;"));
    ASSERT_TRUE(probe_.Use(&params_, &lexicon_));

    // The words by their ids, each speaking its first variant.
    std::string description = "sil";
    for (const auto& phrase : kPhrases) {
      description += " |";
      for (const char* spelling : phrase) {
        if (spelling == nullptr) continue;
        const std::vector<std::string> ids =
            lexicon_.WordIdsFromSpelling(spelling);
        ASSERT_EQ(ids.size(), 1u) << spelling;
        description += " " + ids[0];
      }
      description += " | sil";
    }
    output_.utterance_ =
        tavo::testing_util::BuildUtterance(description).release();
    ASSERT_NE(output_.utterance_, nullptr);
    for (LinguisticItem* word : Items(output_.utterance_->words())) {
      if (*word->features()["name"]->sval == "sil") {
        word->set("pron", "sil");
      } else {
        word->set("variant", "0");
      }
    }
    for (LinguisticItem* phrase : Items(output_.utterance_->phrases())) {
      const LinguisticItem* word = phrase->first_daughter()->first_daughter();
      if (*word->features()["name"]->sval == "sil") phrase->set("name", "sil");
    }
    ASSERT_TRUE(probe_.WordIdsToUnits(&output_));
    for (const LinguisticItem* unit : Items(output_.utterance_->units())) {
      ASSERT_TRUE(unit->contains("hmm_label"));
      labels_.push_back(*unit->features()["hmm_label"]->sval);
    }
    ASSERT_EQ(labels_.size(), sizeof(kSourceLabels) / sizeof(kSourceLabels[0]));

    FunctionWords function_words;
    ASSERT_TRUE(ParseFunctionWords(
        tavo::testing_util::Fixture("en-us/function_words.txt"), "function",
        &function_words));
    rewriter_ = EngineLabelQuestionRewriter::Create(params_, function_words);
    ASSERT_NE(rewriter_, nullptr);
  }

  TreeMap params_;
  CombinedLexicon lexicon_;
  Probe probe_;
  SynthesisOutput output_;
  std::vector<std::string> labels_;
  std::unique_ptr<EngineLabelQuestionRewriter> rewriter_;
};

TEST_F(EngineLabelEquivalenceTest, ExactQuestionsAnswerAsOnTheSourceLabels) {
  int questions = 0;
  int yes = 0;
  for (const char* field_name : kExactFields) {
    const SourceField* field = FindSourceField(field_name);
    ASSERT_NE(field, nullptr);
    bool on_pauses = false;
    for (const char* name : kPauseFields)
      on_pauses |= field_name == std::string(name);
    for (const std::vector<std::string>& source : QuestionsOn(*field)) {
      const std::string name = "Q" + std::to_string(questions++);
      std::vector<std::string> engine;
      ASSERT_TRUE(rewriter_->Rewrite(name, source, &engine)) << source[0];
      ASSERT_EQ(rewriter_->questions().at(name).mapping_class,
                MappingClass::kExact)
          << source[0];
      for (size_t i = 0; i < labels_.size(); ++i) {
        const std::string source_label = kSourceLabels[i];
        if (!on_pauses && source_label.find("-pau+") != std::string::npos) {
          continue;
        }
        const bool expected = Answers(source_label, source);
        yes += expected;
        EXPECT_EQ(Answers(labels_[i], engine), expected)
            << source.back() << " on phone " << i << "\n  source "
            << source_label << "\n  engine " << labels_[i];
      }
    }
  }
  // The questions are no empty test: many of them hold somewhere.
  EXPECT_GT(yes, 500);
}

// "No syllable before" holds, as in the source, on the utterance's leading
// silence and its first syllable ("the"), not on the pause between the
// phrases nor on the syllable after it: the leading silence chooses the
// voice's models of a recording's start, not those of a pause after speech.
TEST_F(EngineLabelEquivalenceTest, NoSyllableBeforeOnlyAtTheStart) {
  std::vector<std::string> engine;
  ASSERT_TRUE(rewriter_->Rewrite("L-Syl_Num-Segs==0", {"*_0/B:*"}, &engine));
  std::vector<size_t> holds;
  for (size_t i = 0; i < labels_.size(); ++i) {
    if (Answers(labels_[i], engine)) holds.push_back(i);
  }
  EXPECT_EQ(holds, (std::vector<size_t>{0, 1, 2}));
}

TEST_F(EngineLabelEquivalenceTest, EveryCodeStandsOnceInEveryLabel) {
  const std::vector<std::string> codes = rewriter_->Codes();
  EXPECT_EQ(codes.size(), 43u);
  for (const std::string& label : labels_) {
    for (const std::string& code : codes) {
      const std::string field = "/" + code + ":";
      const size_t first = label.find(field);
      EXPECT_NE(first, std::string::npos) << code << " in " << label;
      EXPECT_EQ(label.find(field, first + 1), std::string::npos)
          << code << " in " << label;
    }
  }
}

}  // namespace
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
