/*
 * Checks the shared per-thread generator: exact values after seeding with 814, the range of
 * Uniform, and that a second thread reseeding in a loop leaves this thread's sequence unchanged.
 */
#include "speech/tavo/engine/hmm/dsp/random.h"

#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace math {
namespace {

TEST(RandomTest, KnownSequenceAfterSeed814) {
  Random<float> r(814);
  EXPECT_EQ(Random<float>::Draw(), 21654);
  EXPECT_EQ(Random<float>::Draw(), 14409);
  r.Seed(814);
  // Uniform(-2, 2) is 4 (21654 / 32767 - 0.5), about 0.64339, from the first draw after reseeding.
  EXPECT_NEAR(Random<float>::Uniform(-2, 2), 0.64339f, 1e-5);
  r.Seed(814);
  // The first Gaussian uses the first two draws: x about 0.3217 and y about -0.1205 give q about
  // 0.118, and x sqrt(-2 ln q / q) is about 1.936. The second Gaussian uses draws three and four.
  EXPECT_NEAR(Random<float>::RandGauss(1), 1.936f, 1e-3);
  EXPECT_NEAR(Random<float>::RandGauss(1), 0.5461f, 1e-4);
}

TEST(RandomTest, UniformStaysInRange) {
  Random<float> r(814);
  for (int i = 0; i < 10000; ++i) {
    const float u = Random<float>::Uniform(-0.7f, 0.7f);
    ASSERT_GE(u, -0.7f);
    ASSERT_LE(u, 0.7f);
  }
  for (int i = 0; i < 1000; ++i) {
    const float u = Random<float>::Uniform(2, 6);
    ASSERT_GE(u, 2.0f);
    ASSERT_LE(u, 6.0f);
  }
}

// Seeding on one thread leaves another thread's sequence alone.
TEST(RandomTest, OneSequencePerThread) {
  std::vector<int> alone, with_neighbour;
  {
    Random<float> r(814);
    for (int i = 0; i < 1000; ++i) alone.push_back(Random<float>::Draw());
  }
  // The other thread constructs a Random with seed 1 before every draw, which would change this
  // thread's values if the two threads shared one state.
  std::thread other([] {
    for (int i = 0; i < 1000; ++i) {
      Random<float> r(1);
      Random<float>::Draw();
    }
  });
  Random<float> r(814);
  for (int i = 0; i < 1000; ++i)
    with_neighbour.push_back(Random<float>::Draw());
  other.join();
  EXPECT_EQ(alone, with_neighbour);
}

}  // namespace
}  // namespace math
}  // namespace tavo
}  // namespace speech
