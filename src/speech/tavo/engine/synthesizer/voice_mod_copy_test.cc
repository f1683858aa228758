/*
 * Checks VoiceModCopyToItem on syllables of built utterances: numbered entries reach the matching
 * item of a run, the whole map reaches the first item when there is no last, and empty runs, a
 * null first item and non-map entries change nothing beyond their error lines.
 */
#include "speech/tavo/engine/synthesizer/voice_mod_copy.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing_util::BuildUtterance;
using testing_util::Items;
using testing_util::NestedFloat;

// A level map: key -> nested map {"rate": value}.
void AddEntry(TreeMap* level, const std::string& key, float rate) {
  // add returns the nested map under `key`, made when absent, so a second call for the same key
  // adds to it.
  level->add(key)->set_val("rate", new Val(rate));
}

std::vector<bool> HasVoicemod(const std::vector<LinguisticItem*>& items) {
  std::vector<bool> has;
  for (const LinguisticItem* item : items) {
    has.push_back(item->contains("voicemod"));
  }
  return has;
}

// Run 0 to 2 with entry "1": only syllables[1], the run's second item, gets a map.
TEST(VoiceModCopyToItemTest, NumberedEntriesGoToTheirItems) {
  auto utt = BuildUtterance("w/a.b.c.d");
  const std::vector<LinguisticItem*> syllables = Items(utt->syllables());
  TreeMap level;
  AddEntry(&level, "1", 1.5f);
  VoiceModCopyToItem(level, syllables[0], syllables[2]);
  EXPECT_THAT(HasVoicemod(syllables), ElementsAre(false, true, false, false));
  EXPECT_EQ(NestedFloat(*syllables[1], "voicemod", "rate"), 1.5f);

  // Numbering starts at the run's first item; merging keeps other values.
  TreeMap more;
  AddEntry(&more, "0", 2.0f);
  // Adds "pitch" beside "rate" in the same entry "0".
  more.add("0")->set_val("pitch", new Val(0.5f));
  AddEntry(&more, "5", 9.0f);  // Beyond the run.
  // Run from syllables[1]: entry "0" lands on syllables[1], overwriting its rate 1.5 with 2.0 and
  // adding pitch 0.5; entry "5" is past the three-item run.
  VoiceModCopyToItem(more, syllables[1], syllables[3]);
  EXPECT_EQ(NestedFloat(*syllables[1], "voicemod", "rate"), 2.0f);
  EXPECT_EQ(NestedFloat(*syllables[1], "voicemod", "pitch"), 0.5f);
  EXPECT_THAT(HasVoicemod(syllables), ElementsAre(false, true, false, false));
}

TEST(VoiceModCopyToItemTest, WithoutLastItemTheWholeMapGoesToFirst) {
  auto utt = BuildUtterance("w/a.b");
  const std::vector<LinguisticItem*> syllables = Items(utt->syllables());
  TreeMap level;
  level.set_val("rate", new Val(3.0f));
  VoiceModCopyToItem(level, syllables[1], nullptr);
  EXPECT_THAT(HasVoicemod(syllables), ElementsAre(false, true));
  EXPECT_EQ(NestedFloat(*syllables[1], "voicemod", "rate"), 3.0f);
}

TEST(VoiceModCopyToItemTest, EmptyRunsAndBadEntriesChangeNothing) {
  auto utt = BuildUtterance("w/a.b.c");
  const std::vector<LinguisticItem*> syllables = Items(utt->syllables());
  TreeMap level;
  AddEntry(&level, "0", 1.0f);
  level.set_val("1", new Val(2.0f));                      // Not a map.
  VoiceModCopyToItem(level, syllables[2], syllables[1]);  // Empty run.
  EXPECT_THAT(HasVoicemod(syllables), ElementsAre(false, false, false));
  LogCapture capture;
  VoiceModCopyToItem(level, nullptr, nullptr);
  VoiceModCopyToItem(level, syllables[1], syllables[2]);
  // One line for the null first item and one for entry "1", which is not a map; entry "0" still
  // merges onto syllables[1].
  EXPECT_EQ(capture.lines().size(), 2u);
  EXPECT_THAT(HasVoicemod(syllables), ElementsAre(false, true, false));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
