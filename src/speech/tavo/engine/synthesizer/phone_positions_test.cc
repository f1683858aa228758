// Phone-position labels of the unit items.

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing_util::BuildUtterance;
using testing_util::EraseFeature;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::Items;
using testing_util::SpecMode;

// The "phon_pos" under "mf" of `item`, "." when there is none.
std::string PhonPos(const LinguisticItem* item) {
  // Returns "." for a null item, a missing "mf", or a "mf" without "phon_pos". It assumes "mf" is
  // a map and "phon_pos" a string.
  if (item == nullptr || !item->contains("mf")) return ".";
  const TreeMap* mf = (*item)["mf"]->tmval;
  if (!mf->contains("phon_pos")) return ".";
  return *(*mf)["phon_pos"]->sval;
}

// The label of each segment's unit item ("." without one).
std::vector<std::string> Labels(const LinguisticUtterance& utt) {
  std::vector<std::string> labels;
  for (const LinguisticItem* segment : Items(utt.segments())) {
    // Labels live on the segment's first daughter (its unit item), not on the segment itself.
    labels.push_back(PhonPos(segment->first_daughter()));
  }
  return labels;
}

class PhonePositionsTest : public testing::Test {
 protected:
  void SetUp() override {
    attributes_ = FixtureAttributes();
    ASSERT_NE(attributes_, nullptr);
  }

  std::unique_ptr<LinguisticAttributes> attributes_;
};

TEST_F(PhonePositionsTest, LabelsPhonesInSyllableAndWord) {
  // In "strength", the onset s-t-r gives i13, i23, i33, and the coda ng-th gives f12, f22. Only
  // the word's first and last phones get "#". In "bata", "t" starts the second syllable, so it is
  // i11 without "#".
  const struct {
    const char* description;
    std::vector<std::string> labels;
  } kCases[] = {
      {"strength/s-t-r-e-ng-th", {"#i13", "i23", "i33", "v", "f12", "f22#"}},
      {"a/a", {"#v#"}},
      {"bata/b-a.t-a", {"#i11", "v", "i11", "v#"}},
      {"the/th-@ ant/a-n-t", {"#i11", "v#", "#v", "f12", "f22#"}},
      // A consonant after a later vowel is still a coda consonant.
      {"ai/a-i-t", {"#v", "v", "f11#"}},
  };
  for (const auto& c : kCases) {
    auto utt = BuildUtterance(c.description, SpecMode::kPhones);
    LogCapture log;
    EXPECT_TRUE(attributes_->SetPhonePositions(utt.get(), false));
    EXPECT_THAT(Labels(*utt), ElementsAreArray(c.labels)) << c.description;
    // Well-formed utterances must produce no log lines at all.
    EXPECT_THAT(log.lines(), IsEmpty());
  }
}

TEST_F(PhonePositionsTest, DiphoneLabelsChainAcrossWords) {
  // The diphone chain starts from "sil" and carries across word boundaries. "s" gets sil-#i11,
  // then "a" gets #i11-v#, and "t" gets v#-#i11.
  auto utt = BuildUtterance("sa/s-a tu/t-u", SpecMode::kPhones);
  EXPECT_TRUE(attributes_->SetPhonePositions(utt.get(), true));
  EXPECT_THAT(Labels(*utt),
              ElementsAre("sil-#i11", "#i11-v#", "v#-#i11", "#i11-v#"));

  // In a diphone unit list the first segment has no item of its own.
  auto diphones = BuildUtterance("sa/s-a tu/t-u", SpecMode::kDiphones);
  EXPECT_TRUE(attributes_->SetPhonePositions(diphones.get(), true));
  EXPECT_THAT(Labels(*diphones),
              ElementsAre(".", "sil-v#", "v#-#i11", "#i11-v#"));
}

TEST_F(PhonePositionsTest, SegmentWithoutItemIsCountedButNotLabelled) {
  // The diphone unit list leaves "s" without an item: "t" is the first
  // labelled onset consonant of two.
  auto utt = BuildUtterance("sta/s-t-a", SpecMode::kDiphones);
  // The counting pass counts "s" even though it has no item, giving two onsets. The labelling pass
  // counts only labelled segments, so "t" is the 1st of 2. It gets no "#" because it is not the
  // syllable's first daughter.
  EXPECT_TRUE(attributes_->SetPhonePositions(utt.get(), false));
  EXPECT_THAT(Labels(*utt), ElementsAre(".", "i12", "v#"));
}

TEST_F(PhonePositionsTest, SilencePhones) {
  // The silence word's segment gets "sil" in its unit label. The final pass puts "#sil#" on every
  // silence segment itself, including one outside all syllables.
  auto utt = BuildUtterance("sil/sil a/a", SpecMode::kPhones);
  // A silence segment outside every syllable.
  LinguisticItem* outside = utt->segments().Append();
  outside->set_val("name", new Val("sil"));
  // An existing "mf" map is kept and added to.
  LinguisticItem* spec = utt->segments().head()->first_daughter();
  // A "stress" entry already in "mf" must survive the labelling.
  spec->add("mf")->set_val("stress", new Val("sil"));

  EXPECT_TRUE(attributes_->SetPhonePositions(utt.get(), true));
  // The outside segment has no unit item, so its label is ".". The chain gives sil-sil, then
  // sil-#v#.
  EXPECT_THAT(Labels(*utt), ElementsAre("sil-sil", "sil-#v#", "."));
  EXPECT_EQ(*(*spec->add("mf"))["stress"]->sval, "sil");
  EXPECT_EQ(PhonPos(utt->segments().head()), "#sil#");
  EXPECT_EQ(PhonPos(outside), "#sil#");
  EXPECT_EQ(PhonPos(ItemAt(utt->segments(), 1)), ".");

  // A second, non-diphone run overwrites the unit labels.
  EXPECT_TRUE(attributes_->SetPhonePositions(utt.get(), false));
  EXPECT_THAT(Labels(*utt), ElementsAre("sil", "#v#", "."));
}

TEST_F(PhonePositionsTest, VoiceWithoutVowelClass) {
  // Without a "vowel" class, "a" counts as a consonant: the only onset of one, with "#" on both
  // sides. The missing class is logged once in each of the two passes.
  auto attributes = FixtureAttributes({"vowel"});
  ASSERT_NE(attributes, nullptr);
  auto utt = BuildUtterance("a/a", SpecMode::kPhones);
  LogCapture log;
  EXPECT_TRUE(attributes->SetPhonePositions(utt.get(), false));
  EXPECT_THAT(Labels(*utt), ElementsAre("#i11#"));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Missing feature definition in phone_def: vowel",
                          "4 Missing feature definition in phone_def: vowel"));
}

// Syllables are labelled in order, so labels written before the failure remain. Each case logs
// exactly one line.
TEST_F(PhonePositionsTest, MissingNamesFail) {
  const struct {
    const char* what;
    void (*damage)(LinguisticUtterance*);
    const char* error;
    std::vector<std::string> labels;  // What the call leaves.
  } kCases[] = {
      {"word without name",
       [](LinguisticUtterance* utt) {
         // The second word's syllable fails before it is labelled, leaving only the first word's
         // labels.
         EraseFeature(ItemAt(utt->words(), 1), "name");
       },
       "4 Word does not contain name: ",
       {"#i11", "v#", ".", "."}},
      {"segment without name",
       [](LinguisticUtterance* utt) {
         // The "u" segment is checked in the counting pass, so the whole second syllable,
         // including "t", stays unlabelled.
         ItemAt(utt->segments(), 3)->set_val("name", new Val(3));
       },
       "4 Phoneme does not contain name: ",
       {"#i11", "v#", ".", "."}},
      {"segment outside syllables without name",
       [](LinguisticUtterance* utt) { utt->segments().Append(); },
       "4 Phone doesn't have a name! Item dump: ",
       {"#i11", "v#", "#i11", "v#", "."}},
      {"syllable without word",
       [](LinguisticUtterance* utt) {
         // Appended after the real syllables, so both words are labelled before the missing parent
         // stops the call.
         LinguisticItem* syllable = utt->syllables().Append();
         syllable->set_val("name", new Val("x"));
       },
       "4 Syllable does not belong to a word! Item dump: ",
       {"#i11", "v#", "#i11", "v#"}},
  };
  for (const auto& c : kCases) {
    auto utt = BuildUtterance("sa/s-a tu/t-u", SpecMode::kPhones);
    c.damage(utt.get());
    LogCapture log;
    EXPECT_FALSE(attributes_->SetPhonePositions(utt.get(), false)) << c.what;
    ASSERT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_THAT(log.Summary()[0], testing::StartsWith(c.error)) << c.what;
    EXPECT_THAT(Labels(*utt), ElementsAreArray(c.labels)) << c.what;
  }
  LogCapture log;
  // A null utterance fails, while an empty one succeeds with nothing to label.
  EXPECT_FALSE(attributes_->SetPhonePositions(nullptr, false));
  LinguisticUtterance empty;
  EXPECT_TRUE(attributes_->SetPhonePositions(&empty, true));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
