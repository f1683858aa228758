// EngineLabelQuestionRewriter: the rewrite of each source field, the limits
// and the refusals.

#include "speech/tavo/voice_build/engine_label_question_rewriter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/voice_build/voice_labels_test_util.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

typedef std::vector<std::string> Patterns;
using testing_util::LoadVoiceLabels;
using testing_util::TestFunctionWords;

// Builds a rewriter from the test voice labels with `extra` parameter text added by
// LoadVoiceLabels, so each test can break one entry; null when that text does not load.
std::unique_ptr<EngineLabelQuestionRewriter> MakeRewriter(
    const std::string& extra = "") {
  TreeMap params;
  if (!LoadVoiceLabels(&params, extra)) return nullptr;
  return EngineLabelQuestionRewriter::Create(params, TestFunctionWords());
}

// Each case checks the rewritten patterns together with the class and drop count recorded under
// the question's name.
TEST(EngineLabelQuestionRewriterTest, RewritesEachSourceField) {
  const MappingClass kExact = MappingClass::kExact;
  const MappingClass kNear = MappingClass::kNear;
  const MappingClass kApproximate = MappingClass::kApproximate;
  const MappingClass kConstant = MappingClass::kConstant;
  struct Case {
    Patterns source;
    Patterns expected;
    MappingClass mapping_class;
    int dropped;
  };
  // Each case is source patterns, expected engine patterns, class and dropped count. Expected
  // lists are in byte order, and duplicates merge: the three source pauses give one "*-sil+*". A
  // dropped pattern leaves the class of the others ("*=5@*" with "*=x@*" stays exact, one
  // dropped). Only a question left with no pattern is constant. A known category with no words
  // ("wp") yields nothing without counting as dropped.
  const Case kCases[] = {
      // The quinphone context; the source's pauses are the engine's "sil".
      {{"*-pau+*"}, {"*-sil+*"}, kExact, 0},
      {{"*-pau+*", "*-h#+*", "*-brth+*"}, {"*-sil+*"}, kExact, 0},
      {{"aa^*"}, {"<aa^*"}, kExact, 0},
      {{"*^x-*"}, {"*^sil-*"}, kExact, 0},
      {{"*+ch=*"}, {"*+ch=*"}, kExact, 0},
      {{"*=aa@*"}, {"*=aa>*"}, kExact, 0},
      // A number between "=" and "@" is h2, and so is "x".
      {{"*=5@*"}, {"*/pPW:5:*"}, kExact, 0},
      {{"*=x@*"}, {}, kConstant, 1},
      {{"*=5@*", "*=x@*"}, {"*/pPW:5:*"}, kExact, 1},
      // "?" stays a wildcard.
      {{"*/J:?+*"}, {"*/uUS:?:*"}, kNear, 0},
      {{"*/J:1?+*", "*/J:20+*"}, {"*/uUS:1?:*", "*/uUS:20:*"}, kNear, 0},
      {{"*+10-*"}, {"*/uUW:10:*"}, kNear, 0},
      {{"*-2"}, {"*/uUP:2:*"}, kExact, 0},
      // Segment and syllable positions and counts.
      {{"*@1_*"}, {"*/PF:1:*"}, kExact, 0},
      {{"*_3/A:*"}, {"*/PB:3:*"}, kExact, 0},
      {{"*-1@*", "*-x@*"}, {"*/sNP:1:*"}, kExact, 1},
      {{"*@2-*"}, {"*/sSWF:2:*"}, kExact, 0},
      {{"*-2&*"}, {"*/sSWB:2:*"}, kExact, 0},
      {{"*&3-*"}, {"*/sSPF:3:*"}, kExact, 0},
      {{"*-3#*"}, {"*/sSPB:3:*"}, kExact, 0},
      {{"*#1-*"}, {"*/sSSB:1:*"}, kNear, 0},
      {{"*-1$*"}, {"*/sSSA:1:*"}, kExact, 0},
      {{"*!2-*"}, {"*/sDPS:2:*"}, kNear, 0},
      {{"*-2;*"}, {"*/sDNS:2:*"}, kNear, 0},
      {{"*|aa/C:*"}, {"*/sVN:aa:*"}, kExact, 0},
      {{"*|novowel/C:*"}, {"*/sVN:sil:*"}, kExact, 0},
      {{"*_2/B:*"}, {"*/p1sNP:2:*"}, kNear, 0},
      // No syllable before: a silence before this one, in the first phrase.
      {{"*_0/B:*"},
       {"*/p1sST:sil:*/pPPF:1:*", "*/pPPF:1:*/p1sST:sil:*"},
       kNear,
       0},
      {{"*+2/D:*"}, {"*/n1sNP:2:*"}, kNear, 0},
      // Stress 1 is primary or secondary stress.
      {{"*/B:1-*"}, {"*/sST:1:*", "*/sST:2:*"}, kExact, 0},
      {{"*/B:0-*"}, {"*/sST:0:*"}, kExact, 0},
      {{"*/A:1_*"}, {"*/p1sST:1:*", "*/p1sST:2:*"}, kNear, 0},
      {{"*/C:0+*"}, {"*/n1sST:0:*"}, kNear, 0},
      // Word fields.
      {{"*+2@*"}, {"*/wNS:2:*"}, kExact, 0},
      {{"*_0/E:*"}, {"*/p1wNS:0:*"}, kNear, 0},
      {{"*_1/G:*"}, {"*/n1wNS:1:*"}, kNear, 0},
      {{"*@1+*"}, {"*/wWPF:1:*"}, kExact, 0},
      {{"*+1&*"}, {"*/wWPB:1:*"}, kExact, 0},
      {{"*&2+*"}, {"*/wCWB:2:*"}, kExact, 0},
      {{"*+0#*"}, {"*/wCWA:0:*"}, kExact, 0},
      {{"*#1+*"}, {"*/wDPC:1:*"}, kNear, 0},
      {{"*+1/F:*"}, {"*/wDNC:1:*"}, kNear, 0},
      // Phrase fields.
      {{"*/G:4_*"}, {"*/p1pPS:4:*"}, kNear, 0},
      {{"*_4/H:*"}, {"*/p1pPW:4:*"}, kNear, 0},
      {{"*/H:7=*"}, {"*/pPS:7:*"}, kExact, 0},
      {{"*@1=*"}, {"*/pPPF:1:*"}, kExact, 0},
      {{"*=2|*"}, {"*/pPPB:2:*"}, kExact, 0},
      {{"*/I:0=*"}, {"*/n1pPS:0:*"}, kNear, 0},
      {{"*=3/J:*"}, {"*/n1pPW:3:*"}, kNear, 0},
      // Accent counts and distances by stress.
      {{"*$2-*"}, {"*/sSSB:2:*"}, kApproximate, 0},
      {{"*-2!*"}, {"*/sSSA:2:*"}, kApproximate, 0},
      {{"*;1-*"}, {"*/sDPS:1:*"}, kApproximate, 0},
      {{"*-1|*", "*-x|*"}, {"*/sDNS:1:*"}, kApproximate, 1},
      // Accent: stressed in a content word, the two fields in either order.
      {{"*-1-*"},
       {"*/sST:1:*/sWT:content:*", "*/sST:2:*/sWT:content:*",
        "*/sWT:content:*/sST:1:*", "*/sWT:content:*/sST:2:*"},
       kApproximate,
       0},
      // Accent 0: unstressed, silence or a function word.
      {{"*_0_*"},
       {"*/p1sST:0:*", "*/p1sST:sil:*", "*/p1sWT:a:*", "*/p1sWT:he:*",
        "*/p1sWT:of:*", "*/p1sWT:sil:*", "*/p1sWT:the:*"},
       kApproximate,
       0},
      // Part of speech: a category is its function words.
      {{"*/E:det+*"}, {"*/wWT:a:*", "*/wWT:the:*"}, kApproximate, 0},
      {{"*/D:0_*"}, {"*/p1wWT:sil:*"}, kApproximate, 0},
      {{"*/F:content_*"}, {"*/n1wWT:content:*"}, kApproximate, 0},
      {{"*/E:wp+*"}, {}, kConstant, 0},
      // The end tone is always L-L%.
      {{"*|L-L%/I:*"}, {"*"}, kConstant, 0},
      {{"*|L-H%/I:*"}, {}, kConstant, 1},
      {{"*|NONE/I:*", "*|L-L%/I:*"}, {"*"}, kConstant, 1},
  };
  // A fresh rewriter per case keeps questions() down to the one entry "Q".
  for (const Case& c : kCases) {
    std::unique_ptr<EngineLabelQuestionRewriter> rewriter = MakeRewriter();
    ASSERT_NE(rewriter, nullptr);
    // Seeded with a stale entry so the check below shows that Rewrite replaces the output rather
    // than appending to it.
    Patterns out = {"stale"};
    ASSERT_TRUE(rewriter->Rewrite("Q", c.source, &out)) << c.source[0];
    EXPECT_EQ(out, c.expected) << c.source[0];
    const RewrittenQuestion& question = rewriter->questions().at("Q");
    EXPECT_EQ(question.mapping_class, c.mapping_class) << c.source[0];
    EXPECT_EQ(question.dropped_patterns, c.dropped) << c.source[0];
    EXPECT_EQ(question.patterns, c.expected) << c.source[0];
    // Among these cases, only the accent-0 question "*_0_*" is marked negated.
    EXPECT_EQ(question.negated, c.source[0] == "*_0_*") << c.source[0];
    // always_true holds just when the whole result is the single wildcard, as for the L-L%
    // end-tone cases.
    EXPECT_EQ(question.always_true, c.expected == Patterns{"*"}) << c.source[0];
  }
}

// Repeating a name is allowed only for the same set of source patterns. Order does not matter,
// since the output is sorted and merged.
TEST(EngineLabelQuestionRewriterTest, OneListPerNameWhateverTheOrder) {
  std::unique_ptr<EngineLabelQuestionRewriter> rewriter = MakeRewriter();
  ASSERT_NE(rewriter, nullptr);
  Patterns first;
  Patterns second;
  ASSERT_TRUE(
      rewriter->Rewrite("Seg_Fw<=2", {"*@2_*", "*@1_*", "*@x_*"}, &first));
  ASSERT_TRUE(
      rewriter->Rewrite("Seg_Fw<=2", {"*@x_*", "*@1_*", "*@2_*"}, &second));
  EXPECT_EQ(first, second);
  // Another set under the same name cannot share the name's one list.
  LogCapture log;
  // The name was first rewritten from {2, 1, x}, so the set {1} is refused and logged as a
  // conflict.
  EXPECT_FALSE(rewriter->Rewrite("Seg_Fw<=2", {"*@1_*"}, &second));
  EXPECT_EQ(log.Texts(LogLevel::Error),
            Patterns{"Question \"Seg_Fw<=2\" asks for other patterns than "
                     "before"});
}

// Each refusal logs exactly one error and records nothing. The limits are then probed at their
// exact edges.
TEST(EngineLabelQuestionRewriterTest, RefusesWhatItCannotWrite) {
  Patterns many;
  for (int i = 0; i < 256; ++i) {
    many.push_back("*/J:" + std::to_string(i) + "+*");
  }
  const std::string long_phone(260, 'a');
  struct Case {
    Patterns source;
    const char* error;
  };
  // A bare "*" is refused like any unknown field, because a source pattern must test something.
  // "*-2-*" is refused since accent takes only 0 or 1.
  const Case kCases[] = {
      {{"*/Z:1+*"},
       "Question \"Q\": the pattern \"*/Z:1+*\" tests no known "
       "field"},
      {{"*-1*"}, "Question \"Q\": the pattern \"*-1*\" tests no known field"},
      {{"*/B:one-*"},
       "Question \"Q\": the pattern \"*/B:one-*\" tests no known field"},
      {{"*-a*a+*"},
       "Question \"Q\": the pattern \"*-a*a+*\" tests no known field"},
      {{"*"}, "Question \"Q\": the pattern \"*\" tests no known field"},
      {{"*/E:nn+*"},
       "Question \"Q\": part of speech \"nn\" is no known category"},
      {{"*-2-*"}, "Question \"Q\": accent \"2\" is neither 0 nor 1"},
      {many, "Question \"Q\": 256 patterns, more than 255"},
      {{"*-" + long_phone + "+*"},
       nullptr},  // the message holds the pattern itself
  };
  for (const Case& c : kCases) {
    std::unique_ptr<EngineLabelQuestionRewriter> rewriter = MakeRewriter();
    ASSERT_NE(rewriter, nullptr);
    LogCapture log;
    Patterns out;
    EXPECT_FALSE(rewriter->Rewrite("Q", c.source, &out)) << c.source[0];
    const Patterns errors = log.Texts(LogLevel::Error);
    // Exactly one error per refusal, so a failing question does not go on to report its later
    // patterns.
    ASSERT_EQ(errors.size(), 1u) << c.source[0];
    if (c.error != nullptr) {
      EXPECT_EQ(errors[0], c.error);
    } else {
      // The message holds the 264-byte pattern itself, so only its fixed tail is matched.
      EXPECT_NE(errors[0].find("is longer than 254 bytes"), std::string::npos);
    }
    // A refused question leaves no entry in questions().
    EXPECT_TRUE(rewriter->questions().empty());
  }
  // 255 patterns of 254 bytes are within the limits.
  std::unique_ptr<EngineLabelQuestionRewriter> rewriter = MakeRewriter();
  many.pop_back();
  Patterns out;
  EXPECT_TRUE(rewriter->Rewrite("Q", many, &out));
  EXPECT_EQ(out.size(), 255u);
  // "*-" plus 250 bytes plus "+*" is 254 bytes. A centre phone is written unchanged, so the
  // rewrite is also exactly kMaxPatternBytes.
  const std::string longest(254 - 4, 'b');
  EXPECT_TRUE(rewriter->Rewrite("L", {"*-" + longest + "+*"}, &out));
  EXPECT_EQ(out[0].size(), 254u);
}

// Each edit breaks one thing Create needs, and must give null with exactly that one error. The
// unedited labels at the end must still load.
TEST(EngineLabelQuestionRewriterTest, NeedsEveryCodeItMaps) {
  struct Case {
    const char* edit;
    const char* error;
  };
  // Engine codes join a level prefix to the feature's code. Coding the after-count as "SSB" makes
  // it "sSSB", the same as the before-count, and Create refuses the clash.
  const Case kCases[] = {
      {"unit_type \"diphone\" ;",
       "Voice labels: \"unit_type\" must name phone units"},
      {"hmm_quinphone_context false ;",
       "Voice labels: \"hmm_quinphone_context\" must be true"},
      {"hts_features \"none\" ;",
       "Voice labels: \"hts_features\" or \"specification\" missing"},
      {"hts_features.stress \"\" ;",
       "Voice labels: no code for feature \"stress\""},
      {"hts_features.num_words_in_phrase \"phone_defs\" ;",
       "Voice labels: no code for feature \"num_words_in_phrase\""},
      {"specification.syllable.prev { \"stress\" \"word_type\" } ;",
       "Voice labels: the specification lacks syllable.prev "
       "\"num_phonemes_in_syllable\""},
      {"specification.utterance \"this\" ;",
       "Voice labels: the specification lacks utterance.this "
       "\"num_syllables_in_utterance\""},
      {"hts_features.num_stressed_syllables_after_this_in_phrase \"SSB\" ;",
       "Voice labels: \"syllable+this+num_stressed_syllables_before_this_in_"
       "phrase\" and \"syllable+this+num_stressed_syllables_after_this_in_"
       "phrase\" share the code \"sSSB\""},
  };
  for (const Case& c : kCases) {
    LogCapture log;
    // The edit is added after the test labels, so its value replaces the one loaded for that key.
    EXPECT_EQ(MakeRewriter(c.edit), nullptr) << c.edit;
    EXPECT_EQ(log.Texts(LogLevel::Error), Patterns{c.error});
  }
  EXPECT_NE(MakeRewriter(), nullptr);
}

// FromFile reads the voice's own parameter file and the function-word list beside it.
TEST(EngineLabelQuestionRewriterTest, ReadsTheVoiceFiles) {
  const std::string voice = std::string(TAVO_TESTDATA_DIR) + "/../voices/en-us";
  std::unique_ptr<EngineLabelQuestionRewriter> rewriter =
      EngineLabelQuestionRewriter::FromFile(voice + "/voice_labels.params");
  ASSERT_NE(rewriter, nullptr);
  Patterns out;
  EXPECT_TRUE(rewriter->Rewrite("C-Word_GPOS==det", {"*/E:det+*"}, &out));
  // In the real list, "the" is a determiner, so it appears among the word-type patterns for "det".
  EXPECT_NE(std::find(out.begin(), out.end(), "*/wWT:the:*"), out.end());
  LogCapture log;
  EXPECT_EQ(EngineLabelQuestionRewriter::FromFile(voice + "/missing.params"),
            nullptr);
  // Only the last error is checked, as reading may log more than one line.
  EXPECT_EQ(log.Texts(LogLevel::Error).back(),
            "Cannot read the voice labels " + voice + "/missing.params");
  log.Clear();
  // Beside a parameter file that has no function-word list.
  EXPECT_EQ(
      EngineLabelQuestionRewriter::FromFile(std::string(TAVO_TESTDATA_DIR) +
                                            "/synthesizer/phone_defs.params"),
      nullptr);
  // The parameter file reads, so the failure comes from the function-word list, named by its path
  // in the same directory.
  EXPECT_EQ(log.Texts(LogLevel::Error).back(),
            "Cannot read the function words " + std::string(TAVO_TESTDATA_DIR) +
                "/synthesizer/function_words.txt");
}

// Fields are split on any whitespace, so tabs and leading or trailing spaces are accepted. Words
// keep file order within a category ("the" before "a").
TEST(EngineLabelQuestionRewriterTest, ReadsFunctionWords) {
  FunctionWords words;
  ASSERT_TRUE(ParseFunctionWords(
      "# comment\n\nthe det\n  a\tdet \nof in\nwho wp", "fw", &words));
  EXPECT_EQ(
      words,
      (FunctionWords{{"det", {"the", "a"}}, {"in", {"of"}}, {"wp", {"who"}}}));
  // Three malformed lines, in turn: one field, three fields, and an unknown category.
  for (const char* bad : {"the", "the det x", "the noun"}) {
    LogCapture log;
    FunctionWords kept = words;
    EXPECT_FALSE(ParseFunctionWords(std::string("a det\n") + bad, "fw", &kept));
    EXPECT_EQ(log.Texts(LogLevel::Error),
              Patterns{std::string("fw:2: not \"word category\" with a known "
                                   "category: ") +
                       bad});
    // Parsing is all or nothing: on failure the map is left as it was, and the valid first line is
    // not added.
    EXPECT_EQ(kept, words);
  }
}

}  // namespace
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
