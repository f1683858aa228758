// The context features with phrase counts in force against the same
// features walking the items (the reference): equal values on every segment
// of random utterances and of the fixture's damaged forms.

#include "speech/tavo/engine/synthesizer/context_counts.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::DropPhrases;
using testing_util::EraseFeature;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::Items;
using testing_util::PhrasedUtterance;
using testing_util::StressedUtterance;

// The features walked, then with counts in force: equal.
void ExpectSameFeatures(const LinguisticAttributes& attributes,
                        const LinguisticUtterance& utt) {
  LogCapture log;  // The damaged forms log errors, either way.
  EXPECT_EQ(testing_util::CompareFeaturesWithCounts(attributes, utt), "");
}

// A random utterance of the fixture's phones: phrases of tokens of words
// (function, content and silence words, now and then several per token or
// none with syllables), syllables stressed at random.
std::string RandomDescription(std::mt19937* random) {
  const char* const kWords[] = {"the/th-@",
                                "of/@-n",
                                "a/@",
                                "pilot/'p-ai.l-@-t",
                                "tiny/'t-ai.n-i",
                                "sil/sil",
                                "notes/n-ou-t-s",
                                "pit/p-i-t",
                                "lot/l-o.'t-@",
                                "nothing"};
  auto pick = [random](int n) {
    return static_cast<int>((*random)() % static_cast<unsigned>(n));
  };
  std::string text;
  const int phrases = 1 + pick(5);
  for (int p = 0; p < phrases; ++p) {
    if (p > 0) text += " | ";
    const int tokens = 1 + pick(6);
    for (int t = 0; t < tokens; ++t) {
      if (t > 0) text += ' ';
      const int words = pick(8) == 0 ? 2 : 1;
      for (int w = 0; w < words; ++w) {
        if (w > 0) text += '+';
        text += kWords[pick(sizeof(kWords) / sizeof(kWords[0]))];
      }
    }
  }
  return text;
}

TEST(ContextCountsTest, RandomUtterancesGiveTheWalkedValues) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  std::mt19937 random(20240611);
  for (int i = 0; i < 60; ++i) {
    const std::string description = RandomDescription(&random);
    SCOPED_TRACE(description);
    auto utt = StressedUtterance(description);
    ASSERT_NE(utt, nullptr);
    // Phrases named as the engine names them; some stress marks gone.
    for (LinguisticItem* phrase : Items(utt->phrases())) {
      phrase->set_val("name", new Val(random() % 4 == 0 ? "sil" : "P"));
    }
    for (LinguisticItem* syllable : Items(utt->syllables())) {
      if (random() % 7 == 0) EraseFeature(syllable, "stress");
    }
    ExpectSameFeatures(*attributes, *utt);
  }
}

TEST(ContextCountsTest, DamagedUtterancesGiveTheWalkedValues) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  {
    SCOPED_TRACE("as built");
    ExpectSameFeatures(*attributes, *PhrasedUtterance());
  }
  {
    SCOPED_TRACE("without phrases");
    auto utt = PhrasedUtterance();
    DropPhrases(utt.get());
    ExpectSameFeatures(*attributes, *utt);
  }
  {
    SCOPED_TRACE("a phrase without name");
    auto utt = PhrasedUtterance();
    ItemAt(utt->phrases(), 1)->set_val("name", new Val(1.5f));
    ExpectSameFeatures(*attributes, *utt);
  }
  {
    SCOPED_TRACE("a word without name");
    auto utt = PhrasedUtterance();
    EraseFeature(ItemAt(utt->words(), 4), "name");
    ExpectSameFeatures(*attributes, *utt);
  }
  {
    SCOPED_TRACE("no function words");
    auto without = FixtureAttributes({"word_type"});
    ASSERT_NE(without, nullptr);
    ExpectSameFeatures(*without, *PhrasedUtterance());
  }
}

// Counts made for one utterance are not used for another.
TEST(ContextCountsTest, CountsServeOnlyTheirUtterance) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto first = PhrasedUtterance();
  auto second = StressedUtterance("a/@ | pilot/'p-ai.l-@-t");
  ASSERT_NE(second, nullptr);
  ScopedContextCounts counts(first.get(), attributes.get());
  EXPECT_NE(ContextCounts::Active(*first), nullptr);
  EXPECT_EQ(ContextCounts::Active(*second), nullptr);
  std::string out;
  ASSERT_TRUE(
      attributes->CalculateFeature(second.get(), "num_syllables_in_utterance",
                                   ItemAt(second->segments(), 0), &out));
  EXPECT_EQ(out, "3");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
