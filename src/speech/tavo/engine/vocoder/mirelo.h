// The Mirelo harmonic vocoder as a frame-by-frame stream: frames of
// parameters (mel-cepstrum, aperiodicities, F0) are pushed one at a time
// into a ring of 256 frames; every pitch period whose closing frame has
// arrived is synthesized between the frame of its opening pitch mark and
// that frame; blocks of one frame shift of samples are pulled out.
#ifndef SPEECH_TAVO_ENGINE_VOCODER_MIRELO_H_
#define SPEECH_TAVO_ENGINE_VOCODER_MIRELO_H_

#include <memory>
#include <vector>

#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/vocoder/circular_buffer.h"
#include "speech/tavo/engine/vocoder/dsp_engine.h"
#include "speech/tavo/engine/vocoder/harmonic_shaping.h"
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

namespace speech {
namespace tavo {
namespace vocoder {

// The phases of the fixed pulse, in table steps: centre and spread.
constexpr float kPin = 640.0f;
constexpr float kPhaseDispersion = 64.0f;

class Mirelo {
 public:
  using Random = math::Random<float>;
  using Frame = SpeechFrame<float>;

  // What the aperiodicities of a frame are.
  enum class Kind {
    kMcep,                        // An aperiodicity cepstrum.
    kMcepWithBandAperiodicities,  // One value per band, in dB.
  };

  Mirelo() = default;
  Mirelo(const Mirelo&) = delete;
  Mirelo& operator=(const Mirelo&) = delete;

  // Sets the vocoder up for frames of `frame_period` samples at
  // `sample_rate` and starts an empty stream. False after error lines when
  // a part refuses the rate or the frame period.
  bool Initialize(Kind kind, int frame_period, int sample_rate);

  // Appends the next frame. False, after an error line, when the ring is
  // full or the vocoder is not set up.
  bool PushFrame(const std::vector<float>& amplitudes,
                 const std::vector<float>& aperiodicities, float f0);
  // Synthesizes pitch periods while less than a frame shift of samples
  // waits and the next period's closing frame has arrived; appends each
  // period's length to `periods` when given. False after error lines.
  bool SynthesizeAvailable(std::vector<int>* periods = nullptr);
  // PushFrame, then SynthesizeAvailable.
  bool PushFrameParameters(const std::vector<float>& amplitudes,
                           const std::vector<float>& aperiodicities, float f0);
  // Moves one frame shift of samples into `waveform`; empty when fewer
  // wait.
  void PullFrameWaveform(std::vector<float>* waveform);

  int frame_size() const { return frame_size_; }
  bool ready() const { return sampler_ != nullptr; }

 private:
  // The frame holding the last sample of a period of `t0` samples that
  // starts after the last synthesized sample.
  int ClosingFrame(int t0) const;

  int32_t frame_size_ = 0;
  int32_t last_frame_index_ = -1;
  std::vector<float> buffer_;
  int32_t time_ = -1;
  std::unique_ptr<CircularBuffer<Frame, 256>> frame_buffer_;
  std::unique_ptr<SpectralSamplerBase<float, Random>> sampler_;
  std::unique_ptr<ProcessHarmonicSpectra<float, Random>> processor_;
  std::unique_ptr<DspEngine<float, Random>> dsp_engine_;
  float sample_rate_ = 0;
  std::vector<float> period_wave_;
};

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_MIRELO_H_
