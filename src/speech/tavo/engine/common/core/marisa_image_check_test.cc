#include "speech/tavo/engine/common/core/marisa_image_check.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/marisa_trie.h"

namespace speech {
namespace {

using tavo::LogCapture;

// Words of a few letters with shared prefixes and suffixes, so that the
// tries get links, tails and nested tries.
std::vector<std::string> Words(int count, unsigned seed) {
  std::mt19937 random(seed);
  const std::string letters = "aeinorstlcdu";
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    std::string word;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int j = 0; j < length; ++j) word += letters[random() % letters.size()];
    words.push_back(word + (i % 3 == 0 ? "ing" : i % 3 == 1 ? "tion" : ""));
  }
  return words;
}

std::string Image(const std::vector<std::string>& keys, int flags) {
  std::unique_ptr<MarisaTrie> trie = MarisaTrie::Build(keys, flags);
  std::string bytes;
  EXPECT_TRUE(trie != nullptr && trie->WriteToString(&bytes));
  return bytes;
}

bool InSpans(const std::vector<MarisaImageSpan>& spans, size_t at) {
  for (const MarisaImageSpan& span : spans) {
    if (at >= span.begin && at < span.end) return true;
  }
  return false;
}

struct Shape {
  int flags;
  int num_keys;
  bool with_zero_bytes;  // Keys holding '\0' force a binary tail.
};

const Shape kShapes[] = {
    {1 | MARISA_TEXT_TAIL | MARISA_WEIGHT_ORDER, 30, false},
    {1 | MARISA_BINARY_TAIL | MARISA_LABEL_ORDER, 30, false},
    {3 | MARISA_TEXT_TAIL | MARISA_TINY_CACHE, 200, false},
    {5 | MARISA_TEXT_TAIL | MARISA_WEIGHT_ORDER, 40, false},
    {5 | MARISA_TEXT_TAIL | MARISA_WEIGHT_ORDER, 5000, false},
    {2 | MARISA_TEXT_TAIL | MARISA_HUGE_CACHE, 3000, true},
    {4 | MARISA_BINARY_TAIL | MARISA_LABEL_ORDER, 3000, false},
};

std::vector<std::string> ShapeKeys(const Shape& shape) {
  std::vector<std::string> keys = Words(shape.num_keys, shape.flags);
  if (shape.with_zero_bytes) {
    for (size_t i = 0; i < keys.size(); i += 7)
      keys[i] += std::string(1, '\0') + "z";
  }
  return keys;
}

TEST(MarisaImageCheckTest, AcceptsWhatTheLibraryBuilds) {
  for (const Shape& shape : kShapes) {
    const std::string image = Image(ShapeKeys(shape), shape.flags);
    EXPECT_TRUE(CheckMarisaImage(image.data(), image.size()))
        << std::hex << shape.flags << " " << std::dec << shape.num_keys;
    // Zero bytes after the image are allowed; anything else is not.
    std::string longer = image + std::string(5, '\0');
    EXPECT_TRUE(CheckMarisaImage(longer.data(), longer.size()));
    longer.back() = 1;
    LogCapture log;
    EXPECT_FALSE(CheckMarisaImage(longer.data(), longer.size()));
  }
  const std::string empty = Image({}, 3 | MARISA_TEXT_TAIL);
  EXPECT_TRUE(CheckMarisaImage(empty.data(), empty.size()));
}

TEST(MarisaImageCheckTest, TruncatedImagesAreRefused) {
  const std::string image = Image(Words(40, 1), 5 | MARISA_TEXT_TAIL);
  LogCapture log;
  for (size_t size = 0; size < image.size(); ++size) {
    EXPECT_FALSE(CheckMarisaImage(image.data(), size)) << size;
  }
}

// Every single flipped bit of small images, one per shape of trie: either
// the check refuses the image, or the mapped trie answers every look-up and
// reverse look-up as before, or the bit is key text (a label, link or tail
// byte), which no structure can tell from another key's text.
TEST(MarisaImageCheckTest, EveryFlippedBitIsRefusedOrHarmless) {
  const Shape small[] = {kShapes[0], kShapes[1], kShapes[3]};
  for (const Shape& shape : small) {
    const std::vector<std::string> keys = ShapeKeys(shape);
    const std::string image = Image(keys, shape.flags);
    std::vector<MarisaImageSpan> key_text;
    ASSERT_TRUE(CheckMarisaImage(image.data(), image.size(), &key_text));
    std::unique_ptr<MarisaTrie> original =
        MarisaTrie::Map(image.data(), image.size());
    ASSERT_NE(original, nullptr);
    std::vector<std::string> queries = keys;
    for (const std::string& key : keys) {
      queries.push_back(key.substr(0, key.size() / 2));
      queries.push_back(key + "e");
    }
    int refused = 0;
    int rewritten = 0;
    for (size_t bit = 0; bit < 8 * image.size(); ++bit) {
      std::string damaged = image;
      damaged[bit / 8] ^= static_cast<char>(1 << (bit % 8));
      LogCapture log;
      std::unique_ptr<MarisaTrie> trie =
          MarisaTrie::Map(damaged.data(), damaged.size());
      if (trie == nullptr) {
        ++refused;
        continue;
      }
      bool same = trie->num_keys() == original->num_keys();
      for (const std::string& query : queries) {
        const int32_t id = trie->Lookup(query);
        same = same && id == original->Lookup(query);
        std::string restored;
        if (id >= 0 && trie->RestoreKey(id, &restored)) {
          same = same && restored == query;
        }
      }
      for (uint32_t id = 0; id < trie->num_keys(); ++id) {
        std::string restored;
        trie->RestoreKey(id, &restored);
      }
      if (!same) {
        ++rewritten;
        EXPECT_TRUE(InSpans(key_text, bit / 8))
            << "flags " << std::hex << shape.flags << std::dec << " byte "
            << bit / 8 << " bit " << bit % 8;
      }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(rewritten, 0);  // Key text is there and is read.
  }
}

}  // namespace
}  // namespace speech
