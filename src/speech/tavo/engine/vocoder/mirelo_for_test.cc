/*
 * Wraps a Mirelo for tests. The constructor initializes it and keeps the result in ok_, Push
 * forwards one frame, and Pull first synthesizes whatever the pushed frames allow, recording each
 * period length, then takes at most one frame-shift block.
 */
#include "speech/tavo/engine/vocoder/mirelo_for_test.h"

namespace speech {
namespace tavo {
namespace vocoder {

// mirelo_ is declared before ok_, so it is already constructed when its Initialize runs here.
MireloDriverForTest::MireloDriverForTest(float fs, int frame_shift, bool bands)
    : ok_(mirelo_.Initialize(bands ? Mirelo::Kind::kMcepWithBandAperiodicities
                                   : Mirelo::Kind::kMcep,
                             frame_shift, static_cast<int>(fs))) {}

bool MireloDriverForTest::Push(const std::vector<float>& mcep,
                               const std::vector<float>& ap, float f0) {
  return mirelo_.PushFrame(mcep, ap, f0);
}

bool MireloDriverForTest::Pull(std::vector<float>* out) {
  if (!mirelo_.SynthesizeAvailable(&periods_)) return false;
  mirelo_.PullFrameWaveform(out);
  return true;
}

std::vector<float> RenderMirelo(MireloDriverForTest* driver,
                                const std::vector<float>& mcep,
                                const std::vector<float>& ap,
                                const std::vector<float>& f0s) {
  std::vector<float> samples, block;
  if (!driver->ok()) return {};
  for (float f0 : f0s) {
    if (!driver->Push(mcep, ap, f0)) return {};
    // Blocks are pulled until one comes back empty, which means more frames are needed.
    while (true) {
      if (!driver->Pull(&block)) return {};
      if (block.empty()) break;
      samples.insert(samples.end(), block.begin(), block.end());
    }
  }
  return samples;
}

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
