// The light-weight mixed excitation of the HMM synthesizers (16 and 22.05 kHz
// only): a voiced stream and a noise stream from the generator Impl are each
// filtered by a 33-tap symmetric filter, a per-frame mixture of fixed
// band-pass filters weighted by the frame's band aperiodicity, and added.
// Instances: CosineExcitationImpl and PulsesExcitationImpl over an utterance's
// F0 track, CosineExcitationImplBuf over the streaming driver's F0 ring.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_ME_EMBEDDED_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_ME_EMBEDDED_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/hmm/dsp/ap_bands.h"
#include "speech/tavo/engine/hmm/dsp/embedded_generators.h"
#include "speech/tavo/engine/hmm/dsp/symmetric_filter.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

template <typename Impl>
class MeEmbedded {
 public:
  static constexpr uint32_t kFilterLength = 33;

  MeEmbedded();

  // Sets the generator up for frames of S samples at rate fs. Fails (Error)
  // for rates other than 16000 and 22050 Hz and for S below 1.
  bool Initialize(int frame_length, int sample_rate);

  // Starts an utterance over its F0 track (kept by the caller while the
  // utterance runs; for the ring generator, the first F0 values) of num_frames
  // frames. False when the generator refuses the values.
  bool SetUtterance(const std::vector<float>& f0s, unsigned num_frames = 0);

  // One frame: ap holds one value per band (dB, or linear when set); out gets
  // S samples. Without initialisation or utterance, logs an Error, writes S
  // zeros (when set up with a frame length) and returns false.
  bool GenerateFrame(const float* ap, float* out);

  void set_linear_aperiodicity(bool linear) { linear_aperiodicity_ = linear; }
  Impl* generator() { return generator_.get(); }
  const std::vector<float>& band_weights() const { return band_weights_; }
  const std::vector<float>& pulse_coefficients() const {
    return pulse_coefficients_;
  }
  const std::vector<float>& noise_coefficients() const {
    return noise_coefficients_;
  }

 private:
  int32_t frame_length_ = 0;
  int32_t sample_rate_ = 0;
  std::unique_ptr<ApBands> bands_;
  bool initialized_ = false;
  bool utterance_set_ = false;
  uint32_t filter_length_ = kFilterLength;
  uint32_t buffer_length_ = 0;
  bool linear_aperiodicity_ = false;
  std::vector<float> band_weights_;
  std::vector<float> pulse_coefficients_;
  std::vector<float> noise_coefficients_;
  std::unique_ptr<Impl> generator_;
  bool first_frame_ = true;
  SpecializedSymmetricFilterForHmmVocoder<float> pulse_filter_;
  SpecializedSymmetricFilterForHmmVocoder<float> noise_filter_;
  std::vector<float> pulse_input_, noise_input_;
  std::vector<float> pulse_output_, noise_output_;
};

extern template class MeEmbedded<CosineExcitationImpl>;
extern template class MeEmbedded<CosineExcitationImplBuf>;
extern template class MeEmbedded<PulsesExcitationImpl>;

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_ME_EMBEDDED_H_
