// The phonetic unit list, navigation in the utterance and spreading of
// word settings to the unit list.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/synthesizer/linguistic_builder.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::BuildUtterance;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::Items;
using testing_util::LoadParamsText;
using testing_util::Names;
using testing_util::SpecMode;

// Gives each syllable a "stress" ("sil" for silence, else "0" unless set).
std::unique_ptr<LinguisticUtterance> Stressed(const std::string& description,
                                              SpecMode mode) {
  std::unique_ptr<LinguisticUtterance> utt = BuildUtterance(description, mode);
  // A description BuildUtterance cannot parse yields null, which is handed straight back so
  // callers fail on the null utterance rather than inside this loop.
  if (utt == nullptr) return nullptr;
  for (LinguisticItem* syllable : Items(utt->syllables())) {
    // Silence is recognised by the syllable's name alone; a stress the description already set
    // (the quote in "pat/'p-a-t" ends up as "1" in the tests below) is kept, and only syllables
    // still missing one get "0".
    if (*syllable->features()["name"]->sval == "sil") {
      syllable->set("stress", "sil");
    } else if (!syllable->contains("stress")) {
      syllable->set("stress", "0");
    }
  }
  return utt;
}

std::string MfString(const LinguisticItem& item, const std::string& key) {
  const TreeMap* mf = feature_values::FindMap(item, "mf");
  if (mf == nullptr || !mf->contains(key)) return "<none>";
  const Val* value = (*mf)[key];
  return value->type == Val::STRING ? *value->sval : "<not a string>";
}

class UnitListTest : public ::testing::Test {
 protected:
  // Every test in the fixture runs the builder with the same attributes, so a failed load stops
  // the test here instead of in the builder.
  void SetUp() override {
    attributes_ = FixtureAttributes();
    ASSERT_NE(attributes_, nullptr);
  }

  // Parameters from text; the builder over them.
  bool Fill(const std::string& params_text, LinguisticUtterance* utt,
            bool with_times = false) {
    // Clearing first keeps keys from an earlier Fill in the same test out of this one.
    params_.clear();
    if (!LoadParamsText(params_text, &params_)) return false;
    // The builder is rebuilt for each call and reads params_ by pointer; params_ is a member, so
    // it outlives the builder.
    const LinguisticBuilder builder(&params_, nullptr, nullptr,
                                    attributes_.get());
    // with_times also stamps start, end, mid and phone_boundary times on the unit items, which the
    // timing tests read back.
    return builder.FillSpecification(utt, with_times);
  }

  // Owned by the fixture for the whole test; the builder only borrows it.
  std::unique_ptr<LinguisticAttributes> attributes_;
  TreeMap params_;
};

TEST_F(UnitListTest, PhoneModeNamesItemsAndKeysFeatures) {
  auto utt = Stressed("pat/'p-a-t", SpecMode::kPhones);
  // Only the second segment gets phone_num 7; the checks below show the second unit takes it over,
  // while the first unit, whose segment has none, gets 0.
  ItemAt(utt->segments(), 1)->set_val("phone_num", new Val(int64_t{7}));
  ASSERT_TRUE(
      Fill("unit_type \"Diphone\" ;\n"
           "specification.segment.prev { \"name\" } ;\n"
           "specification.segment.next_next { \"name\" \"phon_pos\" } ;\n"
           "specification.syllable.this { \"stress\" } ;\n",
           utt.get()));
  // "Diphone" is not "diphone": one item per phone.
  EXPECT_EQ(Names(utt->units()),
            (std::vector<std::string>{"p", "a", "t"}));
  const LinguisticItem* first = utt->units().head();
  // The first segment has no previous one: it is its own context.
  EXPECT_EQ(MfString(*first, "segment+prev+name"), "p");
  // With segments p, a, t, two steps on from p is t.
  EXPECT_EQ(MfString(*first, "segment+next_next+name"), "t");
  // The context value read from the third segment must equal the phon_pos stored on the tail unit
  // itself, so both paths give the same position.
  EXPECT_EQ(MfString(*first, "segment+next_next+phon_pos"),
            MfString(*utt->units().tail(), "phon_pos"));
  // The syllable feature reaches the unit through its segment, so the stressed syllable's "1"
  // appears on the unit for p.
  EXPECT_EQ(MfString(*first, "syllable+this+stress"), "1");
  EXPECT_EQ(MfString(*first, "name"), "p");
  EXPECT_EQ((*first)["phone_num"]->ival, 0);
  EXPECT_EQ((*ItemAt(utt->units(), 1))["phone_num"]->ival, 7);
  // Without the parameter "stress" the segments get none.
  EXPECT_FALSE(utt->segments().head()->contains("stress"));
}

// In diphone mode n segments give n-1 units: p, a, t give p-a and a-t.
TEST_F(UnitListTest, DiphoneModeJoinsPhones) {
  auto utt = Stressed("pat/'p-a-t", SpecMode::kDiphones);
  ASSERT_TRUE(
      Fill("unit_type \"diphone\" ;\n"
           "stress true ;\n"
           "specification.left.segment.this { \"name\" } ;\n"
           "specification.right.segment.this { \"name\" } ;\n"
           "specification.joint.segment.this { \"name\" \"phon_pos\" } ;\n",
           utt.get()));
  EXPECT_EQ(Names(utt->units()),
            (std::vector<std::string>{"p-a", "a-t"}));
  const LinguisticItem* item = utt->units().head();
  EXPECT_EQ(MfString(*item, "name"), "p-a");
  // left and right read the segment on each side of the join, while joint reads the diphone item
  // itself, so its name is the joined "p-a".
  EXPECT_EQ(MfString(*item, "left+segment+this+name"), "p");
  EXPECT_EQ(MfString(*item, "right+segment+this+name"), "a");
  EXPECT_EQ(MfString(*item, "joint+segment+this+name"), "p-a");
  EXPECT_EQ(MfString(*item, "joint+segment+this+phon_pos"),
            MfString(*item, "phon_pos"));
  // With the parameter "stress" every segment carries its stress.
  const LinguisticItem* segment = ItemAt(utt->segments(), 1);
  // Segment 1 is "a" in the stressed syllable; with "stress true" the builder writes it both as a
  // feature and into the segment's mf map.
  EXPECT_EQ(*(*segment)["stress"]->sval, "1");
  EXPECT_EQ(MfString(*segment, "stress"), "1");
}

TEST_F(UnitListTest, FailuresAreLoggedAndReported) {
  struct Case {
    const char* params;
    SpecMode mode;
    const char* error;
  };
  // The messages are matched exactly, so the two "Couldn't find" texts, which differ only in a
  // trailing ". ", show whether the phone or the diphone path failed.
  const Case kCases[] = {
      {"unit_type \"phone\" ;", SpecMode::kPhones,
       "Couldn't find the unit features definition in params file"},
      {"unit_type \"diphone\" ;", SpecMode::kDiphones,
       "Couldn't find the unit features definition in params file. "},
      {"specification.segment.this { \"name\" } ;", SpecMode::kPhones,
       "Feature 'unit_type' is missing or not a string"},
      {"unit_type \"phone\" ; specification.segment.this { \"name\" } ;",
       SpecMode::kNone, "Utterance does not contain unit features"},
      {"unit_type \"phone\" ; specification.segment.aside { \"name\" } ;",
       SpecMode::kPhones, "Failed to calculate linguistic feature"},
      {"unit_type \"phone\" ; specification.segment.this { \"nonsense\" } ;",
       SpecMode::kPhones, "Failed to calculate linguistic feature"},
      {"unit_type \"phone\" ; specification.segment.this 5 ;",
       SpecMode::kPhones,
       "Unit list entry 'this' is not a list of feature names"},
      {"unit_type \"diphone\" ; specification.right.utterance.prev { \"name\" "
       "} ;",
       SpecMode::kDiphones, "Failed to get 'name' feature"},
      // The joint value of the first diphone needs the segment before the
      // first one.
      {"unit_type \"diphone\" ; specification.joint.segment.prev { \"name\" } "
       ";",
       SpecMode::kDiphones, "Failed to get 'name' previous feature"},
      // The first segment has no diphone item to read a position from.
      {"unit_type \"diphone\" ; specification.joint.segment.prev { "
       "\"phon_pos\" } ;",
       SpecMode::kDiphones, "Failed to get 'phon_pos' feature"},
  };
  // A fresh utterance per case keeps units half-built by one failed Fill out of the next.
  for (const Case& c : kCases) {
    auto utt = Stressed("pat/'p-a-t", c.mode);
    LogCapture capture;
    EXPECT_FALSE(Fill(c.params, utt.get())) << c.params;
    // Guards back() below against an empty capture.
    ASSERT_FALSE(capture.lines().empty()) << c.params;
    // Only the last logged line is compared: the error the failing step reported last.
    EXPECT_EQ(capture.lines().back().text, c.error) << c.params;
  }
}

TEST_F(UnitListTest, SegmentsWithoutNamesOrItemsFail) {
  auto utt = Stressed("pat/'p-a-t", SpecMode::kDiphones);
  // The first segment loses its name, so building the first diphone has no phone name to join.
  testing_util::EraseFeature(utt->segments().head(), "name");
  LogCapture capture;
  EXPECT_FALSE(
      Fill("unit_type \"diphone\" ; specification.x.segment.this "
           "{ } ;",
           utt.get()));
  // rfind at position 0 tests for a prefix, so any text after "Failed to set phone" is accepted.
  EXPECT_EQ(capture.lines().back().text.rfind("Failed to set phone", 0), 0u);

  // A phone-mode segment that lost its item.
  utt = Stressed("pat/'p-a-t", SpecMode::kPhones);
  // Segment 2 now has no first daughter, leaving no unit item for it.
  ItemAt(utt->segments(), 2)->first_daughter(nullptr);
  capture.Clear();
  EXPECT_FALSE(Fill("unit_type \"phone\" ; specification.segment.this { } ;",
                    utt.get()));
  // Only that a line was logged is checked, not its wording.
  ASSERT_FALSE(capture.lines().empty());
}

// Times of the unit items: a float per item, NaN where absent.
std::vector<float> ItemTimes(const LinguisticUtterance& utt,
                             const std::string& key) {
  return testing_util::GetFloats(utt.units(), key);
}

TEST_F(UnitListTest, DiphoneTimesCutALongLeadingSilence) {
  // Both settings run on a fresh utterance, because Fill writes times into it.
  for (const bool normalise : {true, false}) {
    auto utt = Stressed("sil/sil a/a sil/sil", SpecMode::kDiphones);
    utt->set_name("utt1");
    // Segments sil 0.0-0.5, a 0.5-0.8, sil 0.8-1.6 give the diphones sil-a and a-sil.
    testing_util::SetFloats(utt->segments(), "start", {0.0f, 0.5f, 0.8f});
    testing_util::SetFloats(utt->segments(), "end", {0.5f, 0.8f, 1.6f});
    std::string params =
        "unit_type \"diphone\" ; specification.right.segment.this { } ;";
    if (normalise) params += " silence_normalisation true ;";
    ASSERT_TRUE(Fill(params, utt.get(), true));
    const std::vector<float> start = ItemTimes(*utt, "start");
    const std::vector<float> end = ItemTimes(*utt, "end");
    ASSERT_EQ(start.size(), 2u);
    // Normalised, the leading silence is cut to 0.1 s before its end: 0.5 - 0.1 = 0.4; otherwise
    // the diphone starts where the silence does, at 0.0.
    EXPECT_FLOAT_EQ(start[0], normalise ? 0.4f : 0.0f);
    // sil-a ends in the middle of "a": (0.5 + 0.8) / 2 = 0.65, which is also where a-sil starts.
    EXPECT_FLOAT_EQ(end[0], 0.65f);
    // The mid time of sil-a is its join, the sil/a boundary at 0.5; likewise a-sil's
    // phone_boundary is the a/sil boundary at 0.8.
    EXPECT_FLOAT_EQ(ItemTimes(*utt, "mid")[0], 0.5f);
    EXPECT_FLOAT_EQ(ItemTimes(*utt, "phone_boundary")[1], 0.8f);
    // The last diphone ends in the middle of the final silence, or 0.1 s
    // into it.
    EXPECT_FLOAT_EQ(start[1], 0.65f);
    // Normalised: 0.8 + 0.1 = 0.9; otherwise the middle of the silence, (0.8 + 1.6) / 2 = 1.2.
    EXPECT_FLOAT_EQ(end[1], normalise ? 0.9f : 1.2f);
    // filename comes from the utterance's name.
    EXPECT_EQ(*(*utt->units().head())["filename"]->sval, "utt1");
  }
}

// "a/a-t" has a 0.0-0.2 and t 0.2-0.6 and one diphone a-t; with full_end_silence it ends at the
// end of t (0.6), not in its middle (0.4) as the last diphone above does.
TEST_F(UnitListTest, FullEndSilenceEndsAtTheLastPhone) {
  auto utt = Stressed("a/a-t", SpecMode::kDiphones);
  testing_util::SetFloats(utt->segments(), "start", {0.0f, 0.2f});
  testing_util::SetFloats(utt->segments(), "end", {0.2f, 0.6f});
  ASSERT_TRUE(
      Fill("unit_type \"diphone\" ; full_end_silence true ; "
           "specification.x.segment.this { } ;",
           utt.get(), true));
  EXPECT_FLOAT_EQ(ItemTimes(*utt, "start")[0], 0.0f);
  EXPECT_FLOAT_EQ(ItemTimes(*utt, "end")[0], 0.6f);
}

// Phone mode with normalisation shortens only the first and last silences.
TEST_F(UnitListTest, PhoneTimesCutOnlyEdgeSilences) {
  auto utt = Stressed("sil/sil a/a sil/sil b/b sil/sil", SpecMode::kPhones);
  testing_util::SetFloats(utt->segments(), "start",
                          {0.0f, 0.5f, 0.7f, 1.2f, 1.4f});
  testing_util::SetFloats(utt->segments(), "end",
                          {0.5f, 0.7f, 1.2f, 1.4f, 2.0f});
  ASSERT_TRUE(
      Fill("unit_type \"phone\" ; silence_normalisation true ; "
           "specification.segment.this { } ;",
           utt.get(), true));
  // The first silence now starts 0.1 s before its end (0.5 - 0.1 = 0.4) and the last ends 0.1 s
  // after its start (1.4 + 0.1 = 1.5); the middle silence keeps 0.7 to 1.2.
  EXPECT_EQ(ItemTimes(*utt, "start"),
            (std::vector<float>{0.4f, 0.5f, 0.7f, 1.2f, 1.4f}));
  EXPECT_EQ(ItemTimes(*utt, "end"),
            (std::vector<float>{0.5f, 0.7f, 1.2f, 1.4f, 1.5f}));

  // Segments without times give items at 0.
  utt = Stressed("a/a", SpecMode::kPhones);
  ASSERT_TRUE(Fill("unit_type \"phone\" ; specification.segment.this { } ;",
                   utt.get(), true));
  EXPECT_EQ(ItemTimes(*utt, "start"), std::vector<float>{0.0f});
  EXPECT_EQ(ItemTimes(*utt, "end"), std::vector<float>{0.0f});
}

TEST(NavigationTest, TargetsOfRelationsAndPositions) {
  auto utt = testing_util::PhrasedUtterance();
  ASSERT_NE(utt, nullptr);
  // Segments: 0 sil | 1 th 2 @ | 3 p 4 ai 5 l 6 @ 7 t | 8 @ 9 n | 10 @ |
  // 11 t 12 ai 13 n 14 i | 15 sil; phrases sil, P1, P2, sil.
  struct Case {
    int start;
    const char* relation;
    const char* position;
    int target;  // -1: null.
  };
  // Results are segments; at an edge with no target the call returns its own segment or a boundary
  // one instead of null, and null is expected only for an unknown relation or position or for
  // utterance prev.
  const Case kCases[] = {
      {5, "segment", "this", 5},
      {5, "segment", "prev_prev", 3},
      {0, "segment", "prev", 0},
      {15, "segment", "next", 15},
      {5, "syllable", "this", 5},
      {6, "syllable", "this", 5},
      {6, "syllable", "prev", 4},
      {6, "syllable", "next", 8},
      {1, "syllable", "next_next", 5},
      {12, "syllable", "next_next", 15},
      {13, "syllable", "next_next", 13},
      {0, "word", "prev", 0},
      {1, "word", "prev", 0},
      {3, "word", "prev", 2},
      {5, "word", "next", 8},
      {5, "token", "next_next", 10},
      {3, "phrase", "next", 8},
      {9, "phrase", "next", 15},
      {9, "phrase", "prev", 7},
      {1, "phrase", "prev", 0},
      {5, "utterance", "this", 5},
      {5, "utterance", "prev", -1},
      {5, "utterances", "this", -1},
      {5, "word", "aside", -1},
  };
  // All four arguments are null, so navigation here runs without params or attributes.
  const LinguisticBuilder builder(nullptr, nullptr, nullptr, nullptr);
  for (const Case& c : kCases) {
    LogCapture capture;
    const LinguisticItem* target = builder.NavigateUtterance(
        ItemAt(utt->segments(), c.start), c.relation, c.position);
    const LinguisticItem* expected =
        c.target < 0 ? nullptr : ItemAt(utt->segments(), c.target);
    EXPECT_EQ(target, expected)
        << c.start << " " << c.relation << " " << c.position;
    // A null result must come with exactly one log line and any other with none.
    EXPECT_EQ(capture.lines().size(), c.target < 0 ? 1u : 0u);
  }
}

TEST(NavigationTest, PhraseStepsSkipOnePause) {
  auto utt = BuildUtterance("a/a | sil/sil | b/b | sil/sil");
  // One segment per phrase, and the names are set in phrase order.
  const char* const kNames[] = {"P1", "sil", "P2", "sil"};
  int i = 0;
  for (LinguisticItem* phrase : Items(utt->phrases()))
    phrase->set("name", kNames[i++]);
  const LinguisticBuilder builder(nullptr, nullptr, nullptr, nullptr);
  const LinguisticItem* a = ItemAt(utt->segments(), 0);
  const LinguisticItem* b = ItemAt(utt->segments(), 2);
  // The step from a skips the "sil" phrase and lands on b; prev from b goes back the same way.
  EXPECT_EQ(builder.NavigateUtterance(a, "phrase", "next"), b);
  EXPECT_EQ(builder.NavigateUtterance(b, "phrase", "prev"), a);
  // The final pause has nothing after it: its own segment.
  EXPECT_EQ(builder.NavigateUtterance(b, "phrase", "next"),
            ItemAt(utt->segments(), 3));
  // A phrase without a name fails the navigation.
  testing_util::EraseFeature(ItemAt(utt->phrases(), 1), "name");
  LogCapture capture;
  // Once the pause has no name it can no longer be skipped, so the step fails with one logged
  // line.
  EXPECT_EQ(builder.NavigateUtterance(a, "phrase", "next"), nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(PropagationTest, SecondWordOnwardsReachesItsUnits) {
  for (const SpecMode mode : {SpecMode::kPhones, SpecMode::kDiphones}) {
    // The three words have 3, 2 and 3 phones: 8 phone units or 7 diphones.
    auto utt = BuildUtterance("one/w-a.n two/t-u three/th-r-i", mode);
    for (LinguisticItem* word : Items(utt->words())) {
      // Each word's unit_exclude is its own name, so the value on a unit shows which word reached
      // it.
      word->set("unit_exclude", *(*word)["name"]->sval);
    }
    ItemAt(utt->words(), 2)->set_val("unit_include", new Val(int64_t{3}));
    // "other" is not in the list, so it must reach no unit.
    ItemAt(utt->words(), 2)->set("other", "x");
    const LinguisticBuilder builder(nullptr, nullptr, nullptr, nullptr);
    // The list has an empty entry between its commas, and the call still succeeds.
    EXPECT_TRUE(builder.PropagateFeatureFromWordLevelToSpecification(
        "unit_exclude,,unit_include", utt.get()));
    std::vector<std::string> got;
    for (const LinguisticItem* item : Items(utt->units())) {
      std::string line =
          item->contains("unit_exclude") ? *(*item)["unit_exclude"]->sval : "-";
      if (item->contains("unit_include")) {
        line += "+" + std::to_string((*item)["unit_include"]->ival);
      }
      EXPECT_FALSE(item->contains("other"));
      got.push_back(line);
    }
    // The first word's values never arrive ("-"). A diphone takes the values of its right-hand
    // phone's word: n-t gets "two" and u-th gets "three+3".
    const std::vector<std::string> expected =
        mode == SpecMode::kPhones
            ? std::vector<std::string>{"-",   "-",       "-",       "two",
                                       "two", "three+3", "three+3", "three+3"}
            : std::vector<std::string>{"-",       "-",       "two",    "two",
                                       "three+3", "three+3", "three+3"};
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
