// Phone-attribute context features.

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_util::CheckFeatures;
using testing_util::FeatureCase;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::StressedUtterance;

// Every phone of the fixture voice in one syllable, then a silence word.
enum Phone {
  // Each enumerator is the index of its segment in kAllPhones, passed to ItemAt. Keep both in the
  // same order: 27 phones, then kSil at 27.
  kA,
  kE,
  kI,
  kO,
  kU,
  kSchwa,
  kAi,
  kOi,
  kY,
  kP,
  kT,
  kK,
  kB,
  kD,
  kG,
  kS,
  kZ,
  kTh,
  kM,
  kN,
  kNg,
  kL,
  kR,
  kJ,
  kW,
  kH,
  kX,
  kSil
};
// Word "w" holds all 27 phones in one syllable (no "."), followed by a separate word holding the
// silence phone.
const char kAllPhones[] =
    "w/a-e-i-o-u-@-ai-oi-y-p-t-k-b-d-g-s-z-th-m-n-ng-l-r-j-w-h-x sil/sil";

class PhoneAttributeFeaturesTest : public testing::Test {
 protected:
  void SetUp() override {
    attributes_ = FixtureAttributes();
    ASSERT_NE(attributes_, nullptr);
    utt_ = StressedUtterance(kAllPhones);
    ASSERT_NE(utt_, nullptr);
  }

  std::unique_ptr<LinguisticAttributes> attributes_;
  std::unique_ptr<LinguisticUtterance> utt_;
};

TEST_F(PhoneAttributeFeaturesTest, Values) {
  // Gives "e" its own voicing type, so "voicing_type" of kE reads "breathy" while kA, which has
  // none, reads "none".
  ItemAt(utt_->segments(), kE)->set_val("voicing_type", new Val("breathy"));
  // Each case lists a feature name, a segment index and the expected value.
  const std::vector<FeatureCase> kCases = {
      {"name", kTh, "th"},
      {"description", kA, "vowel"},
      {"description", kT, "consonant"},
      // Silence.
      {"description", kSil, "sil"},
      {"height", kSil, "sil"},
      {"tar_height", kSil, "sil"},
      {"vpos", kSil, "sil"},
      {"poa", kSil, "sil"},
      {"manner", kSil, "sil"},
      {"manner_group", kSil, "sil"},
      {"voicing", kSil, "sil"},
      {"rounding", kSil, "sil"},
      {"diphthong", kSil, "sil"},
      {"quantity", kSil, "sil"},
      {"voicing_type", kSil, "unvoiced"},
      {"coronal", kSil, "none"},
      // Consonants have no vowel attributes, vowels no consonant ones.
      {"height", kT, "none"},
      {"vpos", kT, "none"},
      {"quantity", kT, "none"},
      {"poa", kA, "none"},
      {"manner", kA, "none"},
      // "i" is in "close" and "closemid": the earlier class wins.
      {"height", kI, "close"},
      {"height", kE, "closemid"},
      {"height", kSchwa, "mid"},
      {"vpos", kO, "back"},
      {"vpos", kSchwa, "central"},
      {"rounding", kU, "rounded"},
      {"rounding", kT, "unrounded"},
      {"quantity", kI, "long"},
      {"quantity", kE, "short"},
      {"poa", kT, "alveolar"},
      {"poa", kTh, "dental"},
      {"poa", kNg, "velar"},
      {"manner", kNg, "nasal"},
      {"manner", kL, "lateral"},
      {"manner", kS, "fricative"},
      {"manner_group", kT, "obstruent"},
      {"manner_group", kL, "sonorant"},
      {"voicing", kB, "voiced"},
      {"voicing", kP, "unvoiced"},
      {"voicing_type", kP, "unvoiced"},
      {"voicing_type", kE, "breathy"},
      {"voicing_type", kA, "none"},
      // A diphthong's targets; a monophthong's targets are its own values.
      {"diphthong", kAi, "diphthong"},
      {"diphthong", kA, "none"},
      {"diphthong", kT, "none"},
      {"height", kAi, "open"},
      {"tar_height", kAi, "mid"},
      {"diphthong_tar_height", kAi, "mid"},
      {"tar_vpos", kAi, "front"},
      {"diphthong_tar_vpos", kAi, "front"},
      {"tar_rounding", kAi, "unrounded"},
      {"diphthong_tar_rounding", kAi, "unrounded"},
      {"tar_height", kE, "closemid"},
      {"tar_vpos", kU, "back"},
      {"tar_rounding", kU, "rounded"},
      // Yes-or-no classes.
      {"liquid", kL, "liquid"},
      {"liquid", kN, "none"},
      {"schwa_vowels", kSchwa, "schwa_vowels"},
      {"retroflex", kR, "none"},
  };
  EXPECT_EQ(CheckFeatures(*attributes_, *utt_, kCases), "");

  std::string manner;
  // Manner is checked directly with a phone name, with no segment item involved.
  EXPECT_TRUE(attributes_->Manner("ng", &manner));
  EXPECT_EQ(manner, "nasal");
}

// A phone that no class of a value set holds fails the feature with the
// feature's own message; the output keeps what it held, except for
// "description", which writes "none" first.
TEST_F(PhoneAttributeFeaturesTest, PhonesOutsideTheValueSets) {
  // `out` is what the output string must hold after the failed call: the preset "kept", or "none"
  // for "description".
  const struct {
    const char* feature;
    int segment;
    const char* error;
    const char* out;
  } kCases[] = {
      {"height", kY, "Couldn't find vowel height description for \"y\"",
       "kept"},
      {"tar_height", kY, "Couldn't find vowel height description for \"y\"",
       "kept"},
      {"tar_height", kOi, "Cannot find vowel height description for \"oi\"",
       "kept"},
      {"vpos", kY, "Couldn't find vowel position description for \"y\"",
       "kept"},
      {"tar_vpos", kOi,
       "Couldn't find vowel target position description for \"oi\"", "kept"},
      {"poa", kX, "Couldn't find place of articulation feature for \"x\"",
       "kept"},
      {"manner", kX, "Cannot find manner feature for \"x\"", "kept"},
      {"manner_group", kX, "Cannot find manner group feature for \"x\"",
       "kept"},
      {"voicing", kX, "Couldn't find voicing feature for \"x\"", "kept"},
      {"rounding", kY, "Couldn't find rounding feature for \"y\"", "kept"},
      {"tar_rounding", kOi, "Couldn't find rounding feature for \"oi\"",
       "kept"},
      {"diphthong", kX, "Couldn't find diphthong feature for \"x\"", "kept"},
      {"quantity", kY, "Couldn't find quantity feature for \"y\"", "kept"},
      {"description", kX, "No description feature for: x", "none"},
  };
  for (const auto& c : kCases) {
    LogCapture log;
    // Preset so the test can tell whether a failing feature wrote to the output.
    std::string out = "kept";
    // Each failure must log exactly two lines: the feature's own message, then the generic "Failed
    // to calculate feature" line.
    EXPECT_FALSE(attributes_->CalculateFeature(
        utt_.get(), c.feature, ItemAt(utt_->segments(), c.segment), &out));
    EXPECT_EQ(out, c.out) << c.feature;
    EXPECT_THAT(log.Summary(),
                ElementsAre(std::string("4 ") + c.error,
                            std::string("4 Failed to calculate feature for ") +
                                c.feature));
  }
}

TEST_F(PhoneAttributeFeaturesTest, SegmentWithoutName) {
  LinguisticItem* segment = ItemAt(utt_->segments(), kT);
  // "name" is present but is an integer, so no string name is found, and every phone feature fails
  // in PhoneName.
  segment->set_val("name", new Val(7));
  const std::string dump = segment->ToString();
  for (const char* feature :
       {"description", "height", "tar_height", "vpos", "tar_vpos", "poa",
        "manner", "manner_group", "voicing", "voicing_type", "rounding",
        "tar_rounding", "diphthong", "quantity", "coronal"}) {
    LogCapture log;
    std::string out = "kept";
    EXPECT_FALSE(
        attributes_->CalculateFeature(utt_.get(), feature, segment, &out));
    // The yes-or-no feature "coronal" keeps its own name in the output, since YNCF reads the class
    // from `out` and fails before changing it.
    EXPECT_EQ(out, std::string(feature) == "coronal" ? "coronal" : "kept");
    EXPECT_THAT(log.Summary(),
                ElementsAre("4 Phoneme doesn't have name! Item dump: " + dump,
                            std::string("4 Failed to calculate feature for ") +
                                feature));
  }
  // "name" goes through NameCF, whose message carries no item dump.
  LogCapture log;
  std::string out;
  EXPECT_FALSE(
      attributes_->CalculateFeature(utt_.get(), "name", segment, &out));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Feature 'name' not found",
                          "4 Failed to calculate feature for name"));
}

// The fixture voice lacks the four listed classes.
TEST_F(PhoneAttributeFeaturesTest, VoiceWithoutClasses) {
  // Target classes are tested quietly; other missing classes are logged.
  auto attributes =
      FixtureAttributes({"target_mid", "target_front", "close", "voiced"});
  ASSERT_NE(attributes, nullptr);
  LogCapture log;
  std::string out;
  // "ai" is a diphthong, but "target_mid" is gone, so no target height is found. The missing
  // target classes themselves log nothing.
  EXPECT_FALSE(attributes->CalculateFeature(
      utt_.get(), "tar_height", ItemAt(utt_->segments(), kAi), &out));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Cannot find vowel height description for \"ai\"",
                          "4 Failed to calculate feature for tar_height"));
  log.Clear();
  // "close" is missing and logged once; the search then continues and "closemid" still matches
  // "e".
  EXPECT_TRUE(attributes->CalculateFeature(utt_.get(), "height",
                                           ItemAt(utt_->segments(), kE), &out));
  EXPECT_EQ(out, "closemid");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Missing feature definition in phone_def: close"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
