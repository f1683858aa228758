/*
 * Typed tests run every case for both value types. They build tries with Add and Build, save them
 * to bytes, and load those bytes back through stdio, mmap and memory resources. The cases cover
 * the exact record of an empty trie, duplicate and missing keys, an all-zero value array, a large
 * round trip whose re-save matches byte for byte, and CopyFrom. Others check that a wrong total
 * size, every truncation and corrupted parts each make Load fail and log. Helpers from the
 * container test utilities produce the bytes, open temp files as each source and capture log
 * lines.
 */
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"

#include <memory>
#include <string>
#include <utility>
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
using container_test::SourceName;

// Every load check is repeated over these three resource kinds.
const Source kSources[] = {Source::kStdio, Source::kMmap, Source::kMemory};

template <typename T>
class MarisaKeyValueTrieTest : public ::testing::Test {
 protected:
  using Trie = MarisaKeyValueTrie<T>;

  // The build result is only an EXPECT, so a failed Build is reported but the trie is still
  // returned to the test.
  static std::unique_ptr<Trie> Built(
      const std::vector<std::pair<std::string, T>>& pairs) {
    std::unique_ptr<Trie> trie(new Trie);
    for (const auto& pair : pairs) trie->Add(pair.first, pair.second);
    EXPECT_TRUE(trie->Build(MarisaDictionary::kDefaultCompression));
    return trie;
  }

  static std::string Saved(const Trie& trie) {
    return SavedBytes([&](FileResource* out) { return trie.Save(out); });
  }

  // Pairs with keys that share prefixes and values spread over T's range.
  static std::vector<std::pair<std::string, T>> ManyPairs(int n) {
    std::vector<std::pair<std::string, T>> pairs;
    for (int i = 0; i < n; ++i) {
      // The 64-bit product scatters i over the key space; for i = 1 it is 2654435761, giving the
      // key "w427799_1" and the value 20737779, which is 28403 as unsigned short. For i = 0 the
      // key is "w0_0" with value 3. The "_i" suffix keeps every key distinct.
      const uint64_t mixed = (uint64_t{static_cast<uint32_t>(i)} * 2654435761u);
      pairs.emplace_back(
          "w" + std::to_string(mixed % 1000003) + "_" + std::to_string(i),
          static_cast<T>(i % 7 == 0 ? 3 : mixed >> 7));
    }
    return pairs;
  }
};

using ValueTypes = ::testing::Types<unsigned short, unsigned int>;
TYPED_TEST_SUITE(MarisaKeyValueTrieTest, ValueTypes);

TYPED_TEST(MarisaKeyValueTrieTest, EmptyTrie) {
  auto trie = this->Built({});
  const std::string record = this->Saved(*trie);
  // Seven little-endian uint32 values: total 28, trie size 0 with no padding, the two 64-bit
  // header words as four zeros, and a word count of 0.
  EXPECT_EQ(record, Le32({28, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(trie->total_size(), 28u);
  TypeParam value = 42;
  // The empty key is absent as well, and neither miss touches `value`.
  EXPECT_FALSE(trie->GetValue("", &value));
  EXPECT_FALSE(trie->GetValue("a", &value));
  EXPECT_EQ(value, 42);

  TempFile file(record);
  for (Source source : kSources) {
    std::unique_ptr<FileResource> in = OpenAs(source, file);
    ASSERT_NE(in, nullptr);
    MarisaKeyValueTrie<TypeParam> loaded;
    // The same 28 bytes must load from every resource kind and give an empty dictionary.
    ASSERT_TRUE(loaded.Load(in.get())) << SourceName(source);
    EXPECT_FALSE(loaded.GetValue("a", &value));
    EXPECT_EQ(loaded.num_keys(), 0u);
  }
}

TYPED_TEST(MarisaKeyValueTrieTest, DuplicateKeysKeepTheLastValue) {
  // "x" is given twice, so there are two distinct keys and "x" keeps 9.
  auto trie = this->Built({{"x", 5}, {"y", 7}, {"x", 9}});
  EXPECT_EQ(trie->num_keys(), 2u);
  TypeParam value = 0;
  ASSERT_TRUE(trie->GetValue("x", &value));
  EXPECT_EQ(value, 9);
  ASSERT_TRUE(trie->GetValue("y", &value));
  EXPECT_EQ(value, 7);
}

TYPED_TEST(MarisaKeyValueTrieTest, MissingKeysLeaveTheOutputAlone) {
  auto trie = this->Built({{"abc", 1}, {"abd", 2}});
  TypeParam value = 77;
  // A prefix, an extension, the empty key and an unrelated key all miss, and none of them
  // overwrites 77.
  for (const char* key : {"ab", "abcd", "", "b"}) {
    EXPECT_FALSE(trie->GetValue(key, &value)) << key;
    EXPECT_EQ(value, 77) << key;
  }
}

// An array of zeros is stored without words; its keys still have value 0.
TYPED_TEST(MarisaKeyValueTrieTest, AllZeroValues) {
  auto trie = this->Built({{"a", 0}, {"b", 0}, {"c", 0}});
  const std::string record = this->Saved(*trie);
  TempFile file(record);
  for (Source source : kSources) {
    std::unique_ptr<FileResource> in = OpenAs(source, file);
    ASSERT_NE(in, nullptr);
    MarisaKeyValueTrie<TypeParam> loaded;
    ASSERT_TRUE(loaded.Load(in.get())) << SourceName(source);
    TypeParam value = 9;
    // The 9 being replaced by 0 shows the key was found and read from the header of a storage with
    // no words.
    EXPECT_TRUE(loaded.GetValue("b", &value));
    EXPECT_EQ(value, 0);
  }
}

TYPED_TEST(MarisaKeyValueTrieTest, LoadsAgreeOnALargeSet) {
  const auto pairs = this->ManyPairs(50000);
  auto trie = this->Built(pairs);
  const std::string record = this->Saved(*trie);
  EXPECT_EQ(record.size(), trie->total_size());
  // The extra "tail" bytes make Load stop at the record's end, which the check on Tell confirms.
  TempFile file(record + "tail");

  for (Source source : kSources) {
    SCOPED_TRACE(SourceName(source));
    std::unique_ptr<FileResource> in = OpenAs(source, file);
    ASSERT_NE(in, nullptr);
    MarisaKeyValueTrie<TypeParam> loaded;
    ASSERT_TRUE(loaded.Load(in.get()));
    EXPECT_EQ(in->Tell(), static_cast<int64_t>(record.size()));
    EXPECT_EQ(loaded.num_keys(), pairs.size());
    int mismatches = 0;
    for (const auto& pair : pairs) {
      TypeParam value = 0;
      if (!loaded.GetValue(pair.first, &value) || value != pair.second) {
        ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
    // Re-saving the loaded trie gives the same bytes, so Load kept the total, the trie and the
    // words unchanged.
    EXPECT_EQ(this->Saved(loaded), record);
  }
}

TYPED_TEST(MarisaKeyValueTrieTest, CopyFrom) {
  auto source = this->Built({{"one", 1}, {"two", 2}, {"three", 3}});
  MarisaKeyValueTrie<TypeParam> copy;
  ASSERT_TRUE(copy.CopyFrom(*source, MarisaDictionary::kDefaultCompression));
  EXPECT_EQ(copy.num_keys(), 3u);
  TypeParam value = 0;
  ASSERT_TRUE(copy.GetValue("two", &value));
  EXPECT_EQ(value, 2);

  MarisaKeyValueTrie<TypeParam> empty_copy;
  // An empty source copies successfully without any Build.
  auto empty = this->Built({});
  EXPECT_TRUE(
      empty_copy.CopyFrom(*empty, MarisaDictionary::kDefaultCompression));
  EXPECT_EQ(empty_copy.num_keys(), 0u);

  // The empty key restores as a failure, so a trie holding it cannot be
  // copied.
  auto with_empty = this->Built({{"", 4}});
  MarisaKeyValueTrie<TypeParam> failed;
  LogCapture log;
  EXPECT_FALSE(
      failed.CopyFrom(*with_empty, MarisaDictionary::kDefaultCompression));
  // The failing copy must log exactly this one line.
  EXPECT_EQ(log.Summary(),
            std::vector<std::string>{"4 Failed to restore key for ID 0"});
}

TYPED_TEST(MarisaKeyValueTrieTest, TotalSizeMustMatchTheRecord) {
  for (Source source : kSources) {
    // The "more" bytes supply the 29th byte, so the failure comes from the size comparison and not
    // from a short read.
    TempFile file(Le32({29, 0, 0, 0, 0, 0, 0}) + "more");
    std::unique_ptr<FileResource> in = OpenAs(source, file);
    ASSERT_NE(in, nullptr);
    LogCapture log;
    MarisaKeyValueTrie<TypeParam> loaded;
    EXPECT_FALSE(loaded.Load(in.get()));
    EXPECT_EQ(log.Summary(),
              std::vector<std::string>{
                  "4 Corrupt trie structure: Expected 29 bytes, got 28!"})
        << SourceName(source);
  }
}

// Every prefix of a record is refused, whatever the resource.
TYPED_TEST(MarisaKeyValueTrieTest, TruncatedRecordsFail) {
  const std::string record = this->Saved(*this->Built(this->ManyPairs(40)));
  // Each cut from 1 byte to one short of the whole record must fail. Afterwards GetValue still
  // answers false because Load dropped the reader first.
  for (size_t cut = 1; cut < record.size(); ++cut) {
    TempFile file(record.substr(0, cut));
    for (Source source : kSources) {
      std::unique_ptr<FileResource> in = OpenAs(source, file);
      ASSERT_NE(in, nullptr);
      LogCapture log;
      MarisaKeyValueTrie<TypeParam> loaded;
      EXPECT_FALSE(loaded.Load(in.get())) << cut << SourceName(source);
      TypeParam value = 0;
      EXPECT_FALSE(loaded.GetValue("w0_0", &value));
      EXPECT_FALSE(log.lines().empty());
    }
  }
}

TYPED_TEST(MarisaKeyValueTrieTest, CorruptRecordsFail) {
  const auto pairs = this->ManyPairs(200);
  const std::string big = this->Saved(*this->Built(pairs));
  const std::string small = this->Saved(*this->Built({{"k", 1}, {"l", 2}}));
  // The parts of a record: its dictionary record and its value storage.
  auto split = [](const std::string& record) {
    // The trie size N is read at offset 4, after the total; the dictionary record is 4 + N +
    // padding bytes, so N = 10 gives 16, and the storage is the rest.
    uint32_t trie_size;
    memcpy(&trie_size, record.data() + 4, 4);
    const size_t dictionary = 4 + trie_size + (4 - trie_size % 4) % 4;
    return std::make_pair(record.substr(4, dictionary),
                          record.substr(4 + dictionary));
  };
  // A fresh total is put in front of the parts, so a mixed record passes the size check.
  auto assemble = [](const std::string& dictionary,
                     const std::string& storage) {
    return Le32({static_cast<uint32_t>(4 + dictionary.size() +
                                       storage.size())}) +
           dictionary + storage;
  };
  std::string bad_trie = big;
  // Bytes 8 to 15 come after the total and the trie size, inside the trie bytes, so the dictionary
  // load fails.
  for (int i = 8; i < 16; ++i) bad_trie[i] ^= 0x21;  // The trie's header.

  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"corrupt trie", bad_trie, "4 Failed to load trie!"},
      {"values of a smaller trie",
       assemble(split(big).first, split(small).second),
       "4 Trie values do not cover its 200 keys"},
  };
  for (const Case& c : cases) {
    TempFile file(c.bytes);
    for (Source source : kSources) {
      std::unique_ptr<FileResource> in = OpenAs(source, file);
      ASSERT_NE(in, nullptr);
      LogCapture log;
      MarisaKeyValueTrie<TypeParam> loaded;
      EXPECT_FALSE(loaded.Load(in.get())) << c.name;
      TypeParam value = 5;
      EXPECT_FALSE(loaded.GetValue(pairs[0].first, &value)) << c.name;
      ASSERT_FALSE(log.lines().empty()) << c.name;
      // Only the last log line, the one from the failing step, is compared.
      EXPECT_EQ(log.Summary().back(), c.error)
          << c.name << " " << SourceName(source);
    }
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
