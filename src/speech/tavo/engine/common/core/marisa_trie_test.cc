/*
 * Exercises MarisaTrie through its factories. A trie built from keys is checked for dense,
 * distinct ids and for exact-match lookup, then serialised and reloaded both by Map and by Read.
 * Further cases check that Read survives its source bytes being overwritten, that out-of-range ids
 * and damaged images are refused with one logged line per refusal, and that an empty key list
 * still builds.
 */
#include "speech/tavo/engine/common/core/marisa_trie.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace {

using tavo::LogCapture;

// Config flags for every build: text tail mode and weight node order, ORed with 5 for the
// library's number of tries.
const int kFlags = 5 | MARISA_TEXT_TAIL | MARISA_WEIGHT_ORDER;

TEST(MarisaTrieTest, BuildLookupRestoreAndSerialise) {
  // The duplicate "b" collapses and the empty string is a key of its own, so five inputs give four
  // keys.
  std::unique_ptr<MarisaTrie> trie =
      MarisaTrie::Build({"b", "a", "b", "", "abc"}, kFlags);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(trie->num_keys(), 4u);
  // Ids must be dense: each of the four keys maps to a distinct value in [0, 4), and seen catches
  // any repeat.
  std::vector<bool> seen(4, false);
  for (const std::string key : {"a", "b", "", "abc"}) {
    int32_t id = trie->Lookup(key);
    ASSERT_GE(id, 0) << key;
    ASSERT_LT(id, 4) << key;
    EXPECT_FALSE(seen[id]);
    seen[id] = true;
    // Starting from "junk" shows that RestoreKey replaces the string rather than appending to it.
    std::string restored = "junk";
    EXPECT_TRUE(trie->RestoreKey(id, &restored));
    EXPECT_EQ(restored, key);
  }
  // A prefix of a stored key is not itself stored.
  EXPECT_EQ(trie->Lookup("ab"), MarisaTrie::kNoKey);
  // A key absent from the trie altogether, not just a prefix.
  EXPECT_EQ(trie->Lookup("c"), MarisaTrie::kNoKey);

  std::string bytes;
  ASSERT_TRUE(trie->WriteToString(&bytes));
  // Both reload paths must give back the same id for every key, so serialising keeps the id
  // assignment.
  for (bool in_place : {true, false}) {
    std::unique_ptr<MarisaTrie> copy =
        in_place ? MarisaTrie::Map(bytes.data(), bytes.size())
                 : MarisaTrie::Read(bytes.data(), bytes.size());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->num_keys(), 4u);
    for (const std::string key : {"a", "b", "", "abc"}) {
      EXPECT_EQ(copy->Lookup(key), trie->Lookup(key)) << key;
    }
  }
}

TEST(MarisaTrieTest, ReadKeepsItsOwnCopy) {
  std::unique_ptr<MarisaTrie> trie = MarisaTrie::Build({"x", "yz"}, kFlags);
  ASSERT_NE(trie, nullptr);
  std::string bytes;
  ASSERT_TRUE(trie->WriteToString(&bytes));
  std::unique_ptr<MarisaTrie> copy =
      MarisaTrie::Read(bytes.data(), bytes.size());
  ASSERT_NE(copy, nullptr);
  // Overwrites the source bytes after Read returns; the lookup still works only because Read kept
  // a private copy.
  bytes.assign(bytes.size(), '\xff');
  EXPECT_GE(copy->Lookup("yz"), 0);
}

TEST(MarisaTrieTest, IdsPastTheKeyCountAreRefused) {
  std::unique_ptr<MarisaTrie> trie = MarisaTrie::Build({"x", "y"}, kFlags);
  ASSERT_NE(trie, nullptr);
  LogCapture log;
  std::string key = "kept";
  // 2 equals the key count and is the first id out of range; 0xFFFFFFFF is the largest id and must
  // not pass as a small or negative value.
  EXPECT_FALSE(trie->RestoreKey(2, &key));
  EXPECT_FALSE(trie->RestoreKey(0xFFFFFFFFu, &key));
  // A refused call leaves the output string untouched, and each refusal logs exactly one line.
  EXPECT_EQ(key, "kept");
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(MarisaTrieTest, CorruptBytesAreRefused) {
  std::unique_ptr<MarisaTrie> trie =
      MarisaTrie::Build({"alpha", "beta", "gamma"}, kFlags);
  ASSERT_NE(trie, nullptr);
  std::string bytes;
  ASSERT_TRUE(trie->WriteToString(&bytes));

  std::string bad_header = bytes;
  // Flipping bits of the first byte spoils the header.
  bad_header[0] ^= 0x55;
  // A size field claiming far more than is there.
  std::string huge_size = bytes;
  for (int i = 16; i < 24; ++i) huge_size[i] = '\x7f';
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", bytes.substr(0, bytes.size() / 2)},
      {"header only", bytes.substr(0, 16)},
      {"bad header", bad_header},
      {"huge size", huge_size},
      {"one byte", std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    for (bool in_place : {true, false}) {
      LogCapture log;
      std::unique_ptr<MarisaTrie> loaded =
          in_place ? MarisaTrie::Map(c.bytes.data(), c.bytes.size())
                   : MarisaTrie::Read(c.bytes.data(), c.bytes.size());
      EXPECT_EQ(loaded, nullptr) << c.name << " in place " << in_place;
      // Exactly one logged line per refused image, whether it is mapped in place or copied.
      EXPECT_EQ(log.lines().size(), 1u) << c.name;
    }
  }
  // Null or zero-length input is refused too; these messages are captured but not counted.
  LogCapture log;
  EXPECT_EQ(MarisaTrie::Map(nullptr, 0), nullptr);
  EXPECT_EQ(MarisaTrie::Read(bytes.data(), 0), nullptr);
}

TEST(MarisaTrieTest, BuildFromNoKeys) {
  // An empty key list still builds a usable trie with no keys.
  std::unique_ptr<MarisaTrie> trie = MarisaTrie::Build({}, kFlags);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(trie->num_keys(), 0u);
  EXPECT_EQ(trie->Lookup("a"), MarisaTrie::kNoKey);
}

}  // namespace
}  // namespace speech
