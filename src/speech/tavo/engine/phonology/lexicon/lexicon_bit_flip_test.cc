// Every single bit of a small compressed lexicon flipped in turn, loaded
// through the loader and queried the way the engine queries it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/marisa_image_check.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"

namespace speech {
namespace tavo {
namespace {

// Everything a lexicon answers to the queries of the engine about the
// spellings and word ids of `source`.
std::string Answers(const Lexicon& source, const Lexicon& lexicon) {
  std::string answers;
  for (const std::string& spelling : source.AllSpellings()) {
    answers += spelling + (lexicon.IsValidSpelling(spelling) ? "+" : "-");
    for (const std::string& id : lexicon.WordIdsFromSpelling(spelling)) {
      answers += " " + id + ":";
      for (const std::string& pron : lexicon.AllProns(id)) {
        answers += pron + ";";
      }
    }
    answers += "\n";
  }
  for (const std::string& id : source.AllWordIds()) {
    answers += id + " " + std::to_string(lexicon.NumProns(id)) + " " +
               lexicon.Pron(id, 0) + "\n";
  }
  return answers;
}

// The spans of a compressed form that hold stored text or numbers: each
// trie's key text (labels, link targets, tails) and each key-value trie's
// values.
std::vector<MarisaImageSpan> StoredSpans(const std::string& compressed) {
  const CompressedParts parts = SplitCompressed(compressed);
  EXPECT_EQ(parts.blocks.size(), 7u);
  std::vector<MarisaImageSpan> stored;
  size_t start = parts.header.size();
  for (size_t b = 0; b < parts.blocks.size(); ++b) {
    const std::string& block = parts.blocks[b];
    const size_t image_begin = b < 3 ? 8 : 4;
    uint32_t size = 0;
    memcpy(&size, block.data() + image_begin - 4, 4);
    std::vector<MarisaImageSpan> key_text;
    if (size != 0) {
      EXPECT_TRUE(
          CheckMarisaImage(block.data() + image_begin, size, &key_text));
    }
    for (const MarisaImageSpan& span : key_text) {
      stored.push_back(
          {start + image_begin + span.begin, start + image_begin + span.end});
    }
    if (b < 3) {  // The values after the dictionary record.
      stored.push_back({start + image_begin + size + (4 - size % 4) % 4,
                        start + block.size()});
    }
    start += block.size();
  }
  return stored;
}

// Every single bit of a small compressed lexicon flipped in turn (its MD5
// would be declared to match): the load fails or the lexicon answers every
// query as before, unless the bit is stored text or a stored number, which
// no structure can tell from another word's.
TEST(LexiconBitFlipTest, EveryFlippedBitFailsOrAnswersAlike) {
  std::unique_ptr<CombinedLexicon> source = CombinedFromEntries(
      "w { id: \"the_det\" p { id: \"en-us\" v: \"dh ax\" } "
      "p { id: \"en-us.1\" v: \"dh iy1\" } s { id: \"s0\" v: \"the\" } "
      "c: \"\" syn: FUNCTION }\n"
      "w { id: \"read_present\" p { id: \"en-us\" v: \"r iy1 d\" } "
      "s { id: \"s0\" v: \"read\" } s { id: \"s1\" v: \"Read\" } "
      "c: \"\" syn: CONTENT }\n"
      "w { id: \"read_past\" p { id: \"en-us\" v: \"r eh1 d\" } "
      "s { id: \"s0\" v: \"read\" } c: \"\" syn: CONTENT }\n"
      "w { id: \"tomato_n\" p { id: \"en-us\" v: \"t ax . m ey1 . t ow\" } "
      "s { id: \"s0\" v: \"tomato\" } c: \"\" syn: CONTENT }\n");
  ASSERT_NE(source, nullptr);
  const std::string compressed = CompressedBytes(*source);
  const std::vector<MarisaImageSpan> stored = StoredSpans(compressed);
  auto is_stored = [&stored](size_t at) {
    for (const MarisaImageSpan& span : stored) {
      if (at >= span.begin && at < span.end) return true;
    }
    return false;
  };
  MappedBytes mapped(compressed);
  std::string expected;
  {
    std::unique_ptr<Lexicon> lexicon(LexiconLoader::Load(mapped.resource()));
    ASSERT_NE(lexicon, nullptr);
    expected = Answers(*source, *lexicon);
  }
  int refused = 0;
  for (size_t bit = 0; bit < 8 * compressed.size(); ++bit) {
    mapped.FlipBit(bit);
    {
      LogCapture log;
      std::unique_ptr<Lexicon> lexicon(LexiconLoader::Load(mapped.resource()));
      if (lexicon == nullptr) {
        ++refused;
      } else if (Answers(*source, *lexicon) != expected) {
        EXPECT_TRUE(is_stored(bit / 8))
            << "byte " << bit / 8 << " bit " << bit % 8;
      }
    }
    mapped.FlipBit(bit);
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
