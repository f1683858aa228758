/*
 * Checks ConvertF0 against hand-computed cases covering both Box-Cox branches, the F0 multiplier
 * and offset, and the rule that only positive values below 10 Hz become 0.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/vocoder_data.h"

#include <cmath>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace embedded {
namespace {

TEST(VocoderDataTest, F0Conversion) {
  SynthParams cfg;
  struct Case {
    float lambda;
    float multiply;
    float add;
    float x;
    float f0;
  };
  // Example: the fourth case gives 7 - 20 = -13, which lies outside (0, 10) and is kept.
  const Case cases[] = {
      {0.0f, 1.0f, 0.0f, std::log(120.0f), 120.0f},
      {0.5f, 1.0f, 0.0f, 20.0f, 121.0f},             // (0.5 x + 1)^2.
      {0.0f, 1.0f, 0.0f, std::log(7.0f), 0.0f},      // Below 10 Hz: unvoiced.
      {0.0f, 1.0f, -20.0f, std::log(7.0f), -13.0f},  // Negative stays.
      {0.0f, 2.0f, 0.0f, std::log(100.0f), 200.0f},
  };
  for (const Case& c : cases) {
    // One `cfg` is reused, and each case sets only the multiplier and offset.
    cfg.multiply_f0 = c.multiply;
    cfg.add_f0 = c.add;
    EXPECT_NEAR(VocoderData::ConvertF0(cfg, c.lambda, c.x), c.f0, 1e-3f)
        << c.lambda << " " << c.x;
  }
}

}  // namespace
}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
