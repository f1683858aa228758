/*
 * Tests MarisaDictionary end to end: a test subclass fills the protected pending keys, Build makes
 * the trie, Save gives record bytes, and Load reads them back from stdio, memory-mapped and
 * in-memory resources. Records made by Record are compared byte for byte with what Save writes
 * after a load, so a load and save must reproduce the file exactly. Failing loads are judged by
 * the last captured log line, which for truncated records differs between stdio and the mapped
 * sources.
 */
#include "speech/tavo/engine/common/core/marisa_dictionary.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/container_test_util.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace {

using container_test::Le32;
using container_test::OpenAs;
using container_test::SavedBytes;
using container_test::Source;

// A dictionary whose keys a test can give.
class TestDictionary : public MarisaDictionary {
 public:
  // Fills the protected pending list in one step; Build then uses these keys as if each had been
  // given to Add, duplicates and the empty key included.
  explicit TestDictionary(const std::vector<std::string>& keys) {
    pending_keys_ = keys;
  }
};

std::string Saved(const MarisaDictionary& dictionary) {
  return SavedBytes([&](FileResource* out) { return dictionary.Save(out); });
}

// The record of a dictionary of `keys`.
std::string Record(const std::vector<std::string>& keys) {
  // A failed Build marks the test failed through EXPECT_TRUE but does not stop it; the saved bytes
  // are returned either way.
  TestDictionary dictionary(keys);
  EXPECT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  return Saved(dictionary);
}

// Expects `dictionary` to hold exactly `keys`, with distinct ids restoring
// to them.
void ExpectKeys(const MarisaDictionary& dictionary,
                const std::vector<std::string>& keys) {
  // With the count equal to keys.size() and every id distinct and below it, the ids are exactly 0
  // to n-1, one per key: keys {a, b} must get 0 and 1 in some order.
  ASSERT_EQ(dictionary.num_keys(), keys.size());
  std::vector<bool> seen(keys.size(), false);
  for (const std::string& key : keys) {
    const int32_t id = dictionary.Lookup(key);
    ASSERT_GE(id, 0) << key;
    ASSERT_LT(id, static_cast<int32_t>(keys.size())) << key;
    EXPECT_FALSE(seen[id]) << key;
    seen[id] = true;
    std::string restored;
    EXPECT_TRUE(dictionary.RestoreKey(id, &restored));
    EXPECT_EQ(restored, key);
  }
}

TEST(MarisaDictionaryTest, Build) {
  TestDictionary dictionary({"b", "a", "b"});
  EXPECT_EQ(dictionary.num_keys(), 3u);  // Pending, duplicates included.
  ASSERT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  // After Build the repeated b is stored once, so the count drops from 3 to 2 and ExpectKeys
  // checks ids 0 and 1.
  ExpectKeys(dictionary, {"a", "b"});
  EXPECT_EQ(dictionary.Lookup("c"), -1);
  std::string bytes;
  ASSERT_TRUE(dictionary.trie()->WriteToString(&bytes));
  // trie_size is the trie's own serialised length, not the record's, which adds the 4-byte size
  // field and padding.
  EXPECT_EQ(dictionary.trie_size(), bytes.size());
}

TEST(MarisaDictionaryTest, EmptyDictionary) {
  TestDictionary dictionary({});
  ASSERT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  EXPECT_EQ(dictionary.trie(), nullptr);
  // With no trie the record is only a zero size, four zero bytes with nothing to pad.
  EXPECT_EQ(Saved(dictionary), Le32({0}));

  TempFile file(Le32({0}));
  std::unique_ptr<FileResource> in = OpenAs(Source::kStdio, file);
  MarisaDictionary loaded;
  // Loading that record succeeds and leaves no trie; RestoreKey of id 0 fails because 0 is not
  // below a key count of 0.
  ASSERT_TRUE(loaded.Load(in.get()));
  EXPECT_EQ(loaded.trie(), nullptr);
  EXPECT_EQ(loaded.num_keys(), 0u);
  EXPECT_EQ(loaded.Lookup(""), -1);
  std::string key = "kept";
  EXPECT_FALSE(loaded.RestoreKey(0, &key));
}

TEST(MarisaDictionaryTest, EmptyKeyRestoresAsFailure) {
  TestDictionary dictionary({"", "x"});
  ASSERT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  // The empty key is stored and gets an id, but restoring it reports false and still clears the
  // output from kept to empty.
  const int32_t id = dictionary.Lookup("");
  ASSERT_GE(id, 0);
  std::string key = "kept";
  EXPECT_FALSE(dictionary.RestoreKey(id, &key));
  EXPECT_EQ(key, "");
}

TEST(MarisaDictionaryTest, IdsPastTheKeyCountFail) {
  TestDictionary dictionary({"x", "y"});
  ASSERT_TRUE(dictionary.Build(MarisaDictionary::kDefaultCompression));
  LogCapture log;
  std::string key;
  // Id 2 equals the key count, the first id out of range; 0x80000000 would be negative as an
  // int32_t. Each refusal logs one line, hence two lines.
  EXPECT_FALSE(dictionary.RestoreKey(2, &key));
  EXPECT_FALSE(dictionary.RestoreKey(0x80000000u, &key));
  EXPECT_EQ(log.lines().size(), 2u);
}

class MarisaDictionaryLoadTest : public ::testing::TestWithParam<Source> {};

// Each load test runs once per resource kind; the bad-record cases tell kStdio apart from the two
// mapped kinds.
INSTANTIATE_TEST_SUITE_P(Sources, MarisaDictionaryLoadTest,
                         ::testing::Values(Source::kStdio, Source::kMmap,
                                           Source::kMemory),
                         [](const ::testing::TestParamInfo<Source>& info) {
                           return container_test::SourceName(info.param);
                         });

TEST_P(MarisaDictionaryLoadTest, RoundTrip) {
  // al, a prefix of alpha, and the empty key are stored alongside longer keys, while alph, never
  // added, must still miss.
  const std::vector<std::string> keys = {"alpha", "beta", "", "gamma", "al"};
  const std::string record = Record(keys);
  ASSERT_EQ(record.size() % 4, 0u);
  // An empty record and stray bytes follow, so each Load must stop exactly at its own record's
  // end: the first at record.size(), the second 4 bytes later.
  TempFile file(record + Le32({0}) + "tail");
  std::unique_ptr<FileResource> in = OpenAs(GetParam(), file);
  ASSERT_NE(in, nullptr);
  MarisaDictionary loaded;
  MarisaDictionary empty;
  ASSERT_TRUE(loaded.Load(in.get()));
  EXPECT_EQ(in->Tell(), static_cast<int64_t>(record.size()));
  ASSERT_TRUE(empty.Load(in.get()));
  EXPECT_EQ(in->Tell(), static_cast<int64_t>(record.size()) + 4);

  EXPECT_EQ(loaded.Lookup("alph"), -1);
  ASSERT_EQ(loaded.num_keys(), keys.size());
  for (const std::string& key : keys) {
    const int32_t id = loaded.Lookup(key);
    ASSERT_GE(id, 0) << key;
    std::string restored = "x";
    // RestoreKey should fail only for the empty key, yet restored must still equal the key, so the
    // x is cleared to empty.
    EXPECT_EQ(loaded.RestoreKey(id, &restored), !key.empty());
    EXPECT_EQ(restored, key);
  }
  // Saving the loaded dictionary must give back the very bytes it was loaded from.
  EXPECT_EQ(Saved(loaded), record);
}

// Records whose trie size is not a multiple of four carry zero padding; a
// trie may be followed by bytes it does not use.
TEST_P(MarisaDictionaryLoadTest, PaddingIsSkippedAndWrittenBack) {
  const std::string record = Record({"one", "two", "three"});
  // size is the trie bytes plus the record's padding, a multiple of four; claiming size + 1 counts
  // one extra zero byte as trie, which then needs 3 padding bytes. For size 100 the claim is 101,
  // padded to 104, 108 bytes with the size field.
  const uint32_t size = record.size() - 4;
  const std::string padded =
      Le32({size + 1}) + record.substr(4) + std::string(1 + 3, '\0');
  TempFile file(padded + "next");
  std::unique_ptr<FileResource> in = OpenAs(GetParam(), file);
  ASSERT_NE(in, nullptr);
  MarisaDictionary loaded;
  ASSERT_TRUE(loaded.Load(in.get()));
  EXPECT_EQ(in->Tell(), static_cast<int64_t>(padded.size()));
  // The extra byte stays part of the trie, so trie_size reports size + 1 and the save below writes
  // the same odd size and padding back.
  EXPECT_EQ(loaded.trie_size(), size + 1);
  ExpectKeys(loaded, {"one", "two", "three"});
  EXPECT_EQ(Saved(loaded), padded);
}

TEST_P(MarisaDictionaryLoadTest, BadRecordsFail) {
  const std::string record = Record({"alpha", "beta", "gamma"});
  std::string corrupt = record;
  for (size_t i = 4; i < 12; ++i) corrupt[i] ^= 0x5A;  // The trie's header.
  std::string huge_count = record;
  // Eight bytes past the trie's header are set to 0x7f while sizes and lengths stay intact, so
  // this fails only when the trie is mapped, with the same message for every source.
  for (size_t i = 20; i < 28; ++i) huge_count[i] = '\x7f';
  // For mmap and in-memory resources a truncated trie is reported with its byte counts; for stdio
  // it shows up as a failed read.
  const bool mapped = GetParam() != Source::kStdio;
  struct Case {
    const char* name;
    std::string bytes;
    std::string last_error;
  };
  // In padding cut short the size claims one byte more than the trie and its padding, needing 3
  // padding bytes, but only one zero follows: a 100-byte record claims 97 trie bytes and has 97
  // left. 0xFFFFFFF0 is 4294967280, a multiple of four, hence 0 padding.
  const Case cases[] = {
      {"size cut short", record.substr(0, 3), "4 Failed to read trie size"},
      {"trie cut short", record.substr(0, record.size() / 2),
       mapped
           ? "4 Truncated trie record: " + std::to_string(record.size() - 4) +
                 " trie bytes and 0 padding, " +
                 std::to_string(record.size() / 2 - 4) + " left"
           : "4 Failed to read trie buffer!"},
      {"padding cut short",
       Le32({static_cast<uint32_t>(record.size() - 3)}) + record.substr(4) +
           std::string(1, '\0'),
       "4 Truncated trie record: " + std::to_string(record.size() - 3) +
           " trie bytes and 3 padding, " + std::to_string(record.size() - 3) +
           " left"},
      {"size beyond any file", Le32({0xFFFFFFF0u}) + record.substr(4),
       mapped ? "4 Truncated trie record: 4294967280 trie bytes and 0 "
                "padding, " +
                    std::to_string(record.size() - 4) + " left"
              : "4 Failed to read trie buffer!"},
      {"corrupt trie header", corrupt, "4 Failed to memory map the trie"},
      {"corrupt trie count", huge_count, "4 Failed to memory map the trie"},
  };
  for (const Case& c : cases) {
    TempFile file(c.bytes);
    std::unique_ptr<FileResource> in = OpenAs(GetParam(), file);
    ASSERT_NE(in, nullptr) << c.name;
    LogCapture log;
    MarisaDictionary loaded;
    // A failed Load leaves no trie behind, so Lookup still answers -1.
    EXPECT_FALSE(loaded.Load(in.get())) << c.name;
    EXPECT_EQ(loaded.trie(), nullptr) << c.name;
    EXPECT_EQ(loaded.Lookup("alpha"), -1) << c.name;
    ASSERT_FALSE(log.lines().empty()) << c.name;
    EXPECT_EQ(log.Summary().back(), c.last_error) << c.name;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
