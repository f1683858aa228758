// The seeded random source of the excitation generators and the harmonic
// vocoder. Every object draws from one generator per thread (a 64-bit linear
// congruential recurrence, 15-bit draws), so seeding any object restarts the
// sequence for all objects of that thread: the order of calls fixes the
// samples, and engines on different threads do not disturb each other.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_RANDOM_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_RANDOM_H_

#include <cstdint>

namespace speech {
namespace tavo {
namespace math {

template <typename T>
class Random;

template <>
class Random<float> {
 public:
  static constexpr uint32_t kDefaultSeed = 814;

  explicit Random(uint32_t seed = kDefaultSeed) { Seed(seed); }

  // Restarts this thread's sequence from the seed.
  void Seed(uint32_t seed);
  uint32_t seed() const { return seed_; }

  // The next 15-bit draw, 0 ... 32767.
  static int Draw();

  // The position of this thread's sequence, to draw a side sequence and then
  // resume where it was.
  static uint64_t state();
  static void set_state(uint64_t state);

  // A uniform value in [lo, hi] from one draw.
  static float Uniform(float lo, float hi) {
    const float u = static_cast<float>(Draw()) / 32767.0f - 0.5f;
    const float c = (lo + hi) * 0.5f;
    const float h = (hi - lo) * 0.5f;
    return c + h * (u + u);
  }

  // A zero-mean Gaussian value of the variance (polar method; the second
  // value of each pair is dropped). The second argument is not used.
  static float RandGauss(float variance, float unused = 0);

 private:
  uint32_t seed_ = kDefaultSeed;
};

}  // namespace math
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_RANDOM_H_
