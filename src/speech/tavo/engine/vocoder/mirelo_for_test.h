// A driver of the Mirelo vocoder for tests, tools and benchmarks, following
// the streaming synthesizer's protocol: frames pushed one by one, one pitch
// period synthesized at a time between the frame of the last pitch mark and
// the frame holding the next, blocks of one frame shift pulled out.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_MIRELO_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_VOCODER_MIRELO_FOR_TEST_H_

#include <vector>

#include "speech/tavo/engine/vocoder/mirelo.h"

namespace speech {
namespace tavo {
namespace vocoder {

class MireloDriverForTest {
 public:
  // bands: per-band aperiodicities in dB ("mirelo_mcep_band_ap"), else an
  // aperiodicity cepstrum ("mirelo_mcep").
  MireloDriverForTest(float fs, int frame_shift, bool bands);

  bool ok() const { return ok_; }
  // One frame of parameters (F0 0: unvoiced).
  bool Push(const std::vector<float>& mcep, const std::vector<float>& ap,
            float f0);
  // One block of frame-shift samples, or none (out empty, true) when more
  // frames are needed.
  bool Pull(std::vector<float>* out);
  // The periods synthesized so far.
  const std::vector<int>& periods() const { return periods_; }

 private:
  Mirelo mirelo_;
  bool ok_ = false;
  std::vector<int> periods_;
};

// Pushes one frame per F0 and pulls every block that is ready: the samples
// in order; empty when a step fails.
std::vector<float> RenderMirelo(MireloDriverForTest* driver,
                                const std::vector<float>& mcep,
                                const std::vector<float>& ap,
                                const std::vector<float>& f0s);

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_MIRELO_FOR_TEST_H_
