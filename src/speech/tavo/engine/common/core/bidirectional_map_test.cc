/*
 * Checks BidirectionalMap for both id types. The tests cover numbering in order of first
 * appearance, Init starting over, the -1 result and error lines for missing ids and names, the
 * edges of the signed and unsigned id ranges, and Init reaching a derived override. LogCapture
 * collects the logged lines so the tests can compare them.
 */
#include "speech/tavo/engine/common/core/bidirectional_map.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace {

template <typename T>
class BidirectionalMapTest : public ::testing::Test {};
using IdTypes = ::testing::Types<short, unsigned short>;
// Each TYPED_TEST below runs once with short and once with unsigned short.
TYPED_TEST_SUITE(BidirectionalMapTest, IdTypes);

TYPED_TEST(BidirectionalMapTest, NumbersNamesInOrderOfFirstAppearance) {
  BidirectionalMap<TypeParam> map("phones");
  // The repeated "a" keeps id 0 and takes no new id, so three names give ids 0 to 2.
  map.Init({"a", "b", "a", "c"});
  EXPECT_EQ(map.size(), 3);
  EXPECT_EQ(map.names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(map.get_index("a"), 0);
  EXPECT_EQ(map.get_index("b"), 1);
  EXPECT_EQ(map.get_index("c"), 2);
  EXPECT_EQ(map.get_name(1), "b");

  // A name already present keeps its id and changes nothing.
  EXPECT_EQ(map.push_back("b"), 1);
  EXPECT_EQ(map.size(), 3);
  // A new name takes the next id, which is the current size.
  EXPECT_EQ(map.push_back("d"), 3);
  EXPECT_EQ(map.get_name(3), "d");
}

TYPED_TEST(BidirectionalMapTest, InitStartsOver) {
  BidirectionalMap<TypeParam> map("stress");
  map.Init({"x", "y", "z"});
  map.Init({"z", "w"});
  EXPECT_EQ(map.names(), (std::vector<std::string>{"z", "w"}));
  EXPECT_EQ(map.get_index("z"), 0);
  EXPECT_EQ(map.get_index("w"), 1);
  LogCapture log;
  // After the second Init, "x" is no longer present, so the lookup gives -1 and an error line.
  EXPECT_EQ(map.get_index("x"), static_cast<TypeParam>(-1));
  map.clear();
  EXPECT_EQ(map.size(), 0);
  // clear drops the names as well as the index, so a name from the last Init is missing too.
  EXPECT_EQ(map.get_index("z"), static_cast<TypeParam>(-1));
}

TYPED_TEST(BidirectionalMapTest, MissingIdsAndNamesAreLogged) {
  BidirectionalMap<TypeParam> map("vowel");
  map.Init({"a", "e"});
  LogCapture log;

  // Both -1 and the name count are missing ids.
  EXPECT_EQ(&map.get_name(static_cast<TypeParam>(-1)),
            &BidirectionalMap<TypeParam>::empty);
  // With two names, id 2 equals the name count and is the first id past the end.
  EXPECT_EQ(map.get_name(2), "");
  const std::string minus_one =
      std::to_string(static_cast<int>(static_cast<TypeParam>(-1)));
  EXPECT_EQ(log.Summary(),
            (std::vector<std::string>{
                "4 Request for missing index \"" + minus_one +
                    "\" in bidirectional map \"vowel\"",
                "4 Request for missing index \"2\" in bidirectional map "
                "\"vowel\""}));

  // "-1" is the caller's way of asking for no id: not an error.
  log.Clear();
  // The name "-1" gets the missing-id result without an error line.
  EXPECT_EQ(map.get_index("-1"), static_cast<TypeParam>(-1));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(map.get_index("xyz"), static_cast<TypeParam>(-1));
  EXPECT_EQ(log.Summary(),
            (std::vector<std::string>{
                "4 Request for missing entry 'xyz' in bidirectional map "
                "\"vowel\""}));
}

// -32768 taken as unsigned is 32768, well past a one-name map, so it is refused like any other
// negative id.
TEST(BidirectionalMapShortTest, NegativeIdsAreMissing) {
  BidirectionalMap<short> map("m");
  map.Init({"a"});
  LogCapture log;
  EXPECT_EQ(map.get_name(-32768), "");
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(BidirectionalMapUnsignedTest, AllOnesIdIsNeverANameEvenInAFullMap) {
  BidirectionalMap<unsigned short> map("questions");
  // The 65536th name takes id 65535, the all-ones value that get_name never returns a name for.
  for (int i = 0; i < 65536; ++i) map.push_back(std::to_string(i));
  EXPECT_EQ(map.get_name(65534), "65534");
  EXPECT_EQ(map.get_name(0), "0");
  LogCapture log;
  // The name stored at 65535 is still refused, with one error line.
  EXPECT_EQ(map.get_name(65535), "");
  EXPECT_EQ(log.lines().size(), 1u);
}

// A derived map may add to the list it is given, as the phone mapping does.
class WithSilence : public BidirectionalMap<short> {
 public:
  WithSilence() : BidirectionalMap<short>("phone_mapping") {}
  // The base Init starts over, and "sil" is then added after the given names.
  void Init(const std::vector<std::string>& names) override {
    BidirectionalMap<short>::Init(names);
    push_back("sil");
  }
};

TEST(BidirectionalMapShortTest, InitIsVirtual) {
  WithSilence derived;
  BidirectionalMap<short>& map = derived;
  map.Init({"p", "t"});
  // The call through the base reference reaches the override, so "sil" follows "p" and "t" with id
  // 2.
  EXPECT_EQ(map.get_index("sil"), 2);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
