/*
 * Implements the per-thread generator: one thread_local 64-bit state, shared by every
 * Random<float> on a thread, is advanced by Draw, which Uniform and RandGauss call. Seed sets both
 * the object's recorded seed and the thread's state.
 */
#include "speech/tavo/engine/hmm/dsp/random.h"

#include <cmath>

namespace speech {
namespace tavo {
namespace math {
namespace {

// The state starts at the default seed, so a thread that never seeds still has a fixed sequence.
thread_local uint64_t random_state = Random<float>::kDefaultSeed;

}  // namespace

void Random<float>::Seed(uint32_t seed) {
  seed_ = seed;
  random_state = seed;
}

uint64_t Random<float>::state() { return random_state; }

void Random<float>::set_state(uint64_t state) { random_state = state; }

int Random<float>::Draw() {
  // A 64-bit linear congruential step with wrapping; the draw is bits 48 to 62 of the state, a
  // value from 0 to 32767.
  random_state = random_state * 6364136223846793005ULL + 1;
  return static_cast<int>(((random_state >> 32) & 0x7fffffffu) >> 16);
}

float Random<float>::RandGauss(float variance, float) {
  float x, q;
  do {
    const float u = static_cast<float>(Draw()) / 32767.0f - 0.5f;
    // The expression reduces to 2u, so x and y lie in [-1, 1].
    x = ((2 * u + 1) * 0.5f + 0) * 2 - 1;
    const float v = static_cast<float>(Draw()) / 32767.0f - 0.5f;
    const float y = ((2 * v + 1) * 0.5f + 0) * 2 - 1;
    q = x * x + y * y;
  } while (!(q < 1.0f) || q == 0.0f);
  return sqrtf(variance) * x *
         static_cast<float>(std::sqrt(-2.0f * logf(q) / q));
}

}  // namespace math
}  // namespace tavo
}  // namespace speech
