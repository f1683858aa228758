// Damaged lexicon files through the loader: every truncation of the
// compressed form at and around its block boundaries and a sample inside
// the blocks, overwritten bytes, disagreeing sizes and values that do not
// cover their keys; truncated and overwritten combined files. A load may
// fail or succeed; it must not crash or set off a sanitizer, and what a
// successful load hands out is queried the way the engine queries it.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"

namespace speech {
namespace tavo {
namespace {

class LexiconDamageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = LoadCombined(TextToBinary(FixtureText())).release();
    compressed_ = new std::string(CompressedBytes(*source_));
  }
  static void TearDownTestSuite() {
    delete source_;
    delete compressed_;
  }

  // Loads `bytes` through the loader and, when that works, asks every
  // spelling and word id of the fixture.
  static bool LoadAndQuery(const std::string& bytes) {
    MappedBytes mapped(bytes);
    std::unique_ptr<Lexicon> lexicon(LexiconLoader::Load(mapped.resource()));
    if (lexicon == nullptr) return false;
    Query(*lexicon);
    return true;
  }

  static void Query(const Lexicon& lexicon) {
    for (const std::string& spelling : source_->AllSpellings()) {
      lexicon.IsValidSpelling(spelling);
      for (const std::string& id : lexicon.WordIdsFromSpelling(spelling)) {
        lexicon.AllProns(id);
        lexicon.PronAsVector(id, 1);
      }
    }
    for (const std::string& id : source_->AllWordIds()) {
      lexicon.NumProns(id);
      lexicon.Pron(id, 0);
    }
  }

  static CombinedLexicon* source_;
  static std::string* compressed_;
};
CombinedLexicon* LexiconDamageTest::source_ = nullptr;
std::string* LexiconDamageTest::compressed_ = nullptr;

TEST_F(LexiconDamageTest, EveryTruncationOfTheCompressedFormFails) {
  const CompressedParts parts = SplitCompressed(*compressed_);
  ASSERT_EQ(parts.blocks.size(), 7u);
  std::vector<size_t> cuts;
  size_t boundary = parts.header.size();
  for (const std::string& block : parts.blocks) {
    for (size_t d = 0; d < 6; ++d) {
      cuts.push_back(boundary + d);
      if (boundary >= d) cuts.push_back(boundary - d);
    }
    // A sample inside the block.
    for (size_t at = boundary; at < boundary + block.size(); at += 211) {
      cuts.push_back(at);
    }
    boundary += block.size();
  }
  LogCapture log;
  for (const size_t cut : cuts) {
    if (cut >= compressed_->size()) continue;
    EXPECT_FALSE(LoadAndQuery(compressed_->substr(0, cut))) << cut;
  }
  // The same through a copying load from a stdio file.
  for (size_t cut = parts.header.size(); cut < compressed_->size();
       cut += 997) {
    TempFile file(compressed_->substr(0, cut));
    std::unique_ptr<SimpleFileResource> stdio(
        SimpleFileResource::Open(file.path(), FileResource::kRead));
    ASSERT_EQ(ReadLexiconHeader(stdio.get()),
              Lexicon::kCompressedSpellingsMarisa);
    MarisaLexicon lexicon;
    EXPECT_FALSE(lexicon.Load(stdio.get(), false)) << cut;
  }
}

TEST_F(LexiconDamageTest, DisagreeingTotalSizesFail) {
  const CompressedParts parts = SplitCompressed(*compressed_);
  ASSERT_EQ(parts.blocks.size(), 7u);
  for (int block = 0; block < 3; ++block) {
    for (const int32_t delta : {-4, 4, 1 << 20}) {
      CompressedParts damaged = parts;
      uint32_t total = 0;
      memcpy(&total, damaged.blocks[block].data(), 4);
      total += delta;
      memcpy(&damaged.blocks[block][0], &total, 4);
      LogCapture log;
      EXPECT_FALSE(LoadAndQuery(damaged.Join())) << block << " " << delta;
      bool corrupt = false;
      for (const LogCapture::Line& line : log.lines()) {
        corrupt |= line.text.find("Corrupt trie structure") == 0;
      }
      EXPECT_TRUE(corrupt) << block << " " << delta;
    }
  }
}

TEST_F(LexiconDamageTest, KeysBeyondTheValuesFail) {
  CompressedParts parts = SplitCompressed(*compressed_);
  ASSERT_EQ(parts.blocks.size(), 7u);
  // Block 2 (spelling to fixed words) with the values of a trie of one key:
  // the other key ids have no value in the words.
  std::string& block = parts.blocks[1];
  const std::string one = KeyValueBlock({{"k", 0xabcdefu}});
  uint32_t trie_size = 0;
  memcpy(&trie_size, block.data() + 4, 4);
  uint32_t one_trie_size = 0;
  memcpy(&one_trie_size, one.data() + 4, 4);
  auto dictionary_end = [](uint32_t size) {
    return 4 + 4 + size + (4 - size % 4) % 4;
  };
  std::string damaged = block.substr(0, dictionary_end(trie_size)) +
                        one.substr(dictionary_end(one_trie_size));
  const uint32_t total = static_cast<uint32_t>(damaged.size());
  memcpy(&damaged[0], &total, 4);
  block = damaged;
  LogCapture log;
  EXPECT_FALSE(LoadAndQuery(parts.Join()));
  ASSERT_GE(log.lines().size(), 2u);
  EXPECT_THAT(log.lines()[0].text, ::testing::StartsWith("Trie values do not "
                                                         "cover its"));
}

TEST_F(LexiconDamageTest, OverwrittenBytesNeverCrash) {
  uint64_t state = 0x9e3779b97f4a7c15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Every byte but those inside the trie images: the header, sizes,
  // padding and values. (lexicon_bit_flip_test flips every bit of the
  // images.)
  const CompressedParts parts = SplitCompressed(*compressed_);
  ASSERT_EQ(parts.blocks.size(), 7u);
  std::vector<size_t> positions;
  size_t start = 0;
  for (size_t b = 0; b <= parts.blocks.size(); ++b) {
    const std::string& part = b == 0 ? parts.header : parts.blocks[b - 1];
    size_t image_begin = part.size(), image_end = part.size();
    if (b > 0) {
      image_begin = b <= 3 ? 8 : 4;
      uint32_t size = 0;
      memcpy(&size, part.data() + image_begin - 4, 4);
      image_end = image_begin + size;
    }
    for (size_t i = 0; i < part.size(); ++i) {
      if (i < image_begin || i >= image_end) positions.push_back(start + i);
    }
    start += part.size();
  }
  LogCapture log;
  for (int i = 0; i < 800; ++i) {
    std::string damaged = *compressed_;
    damaged[positions[next() % positions.size()]] = static_cast<char>(next());
    LoadAndQuery(damaged);
  }
  const std::string combined = TextToBinary(FixtureText());
  for (size_t cut = 0; cut < combined.size(); cut += 7) {
    LoadAndQuery(combined.substr(0, cut));
  }
  for (int i = 0; i < 300; ++i) {
    std::string damaged = combined;
    damaged[27 + next() % (damaged.size() - 27)] = static_cast<char>(next());
    LoadAndQuery(damaged);
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
