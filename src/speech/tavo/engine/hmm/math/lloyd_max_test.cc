#include "speech/tavo/engine/hmm/math/lloyd_max.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace scalar_quant {
namespace {

using ::testing::ElementsAre;

TEST(LloydMaxTest, KnownTables) {
  const struct {
    const char* name;
    std::vector<float> data;
    unsigned int levels;
    std::vector<float> expected;
  } cases[] = {
      // Initial levels 1 and 3; 2 ties and goes to level 0.
      {"two levels", {1, 2, 3, 4}, 2, {1.5f, 3.5f}},
      {"one level", {1, 2, 3, 6}, 1, {3.0f}},
      // Every value goes to level 0 at first; the others become 0.
      {"fewer values than levels", {5, 7}, 4, {6.0f, 0.0f, 0.0f, 0.0f}},
      // Initial picks in data order, not sorted.
      {"unsorted picks", {9, 8, 1, 2}, 2, {8.5f, 1.5f}},
      {"no data", {}, 3, {0.0f, 0.0f, 0.0f}},
      {"no levels", {1, 2}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> codebook = {42.0f};
    lloyd_max(c.data, c.levels, 100, 1e-6f, &codebook, false);
    EXPECT_EQ(codebook, c.expected);
  }
}

TEST(LloydMaxTest, EqualDataRunsToThePassLimit) {
  // With zero distortion only the pass limit stops the loop; the result is
  // still exact.
  std::vector<float> codebook;
  lloyd_max(std::vector<float>(50, 2.5f), 4, 3, 1e-6f, &codebook, false);
  EXPECT_THAT(codebook, ElementsAre(2.5f, 0.0f, 0.0f, 0.0f));
}

TEST(LloydMaxTest, NearestLevelTiesGoToTheLowestIndex) {
  const std::vector<float> levels = {3.0f, 1.0f, 5.0f};
  EXPECT_EQ(NearestLevel(levels, 2.0f), 0u);
  EXPECT_EQ(NearestLevel(levels, 4.0f), 0u);
  EXPECT_EQ(NearestLevel(levels, 0.0f), 1u);
  EXPECT_EQ(NearestLevel(levels, 9.0f), 2u);
}

}  // namespace
}  // namespace scalar_quant
}  // namespace tavo
}  // namespace speech
