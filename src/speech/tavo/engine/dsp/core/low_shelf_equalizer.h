// A low-shelf biquad (corner 800 Hz, -12 dB below it) with an output gain of
// 5.5: about 1.38 at DC and 5.5 towards half the sampling rate. Runs before the
// compressor when "apply_low_shelf_equalizer" is set.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_LOW_SHELF_EQUALIZER_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_LOW_SHELF_EQUALIZER_H_

namespace speech {
namespace tavo {
namespace dsp {

class LowShelfEqualizer {
 public:
  // Sets the coefficients for the rate and clears the state.
  void Initialize(float sample_rate);

  float Process(float x) {
    const float y = c0_ * x + c1_ * x1_ + c2_ * x2_ + c3_ * y1_ + c4_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    y0_ = y;
    return y;
  }

 private:
  float c0_ = 0, c1_ = 0, c2_ = 0, c3_ = 0, c4_ = 0;
  float x1_ = 0, x2_ = 0, y0_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_LOW_SHELF_EQUALIZER_H_
