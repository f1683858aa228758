// Spectral samplers of the Mirelo vocoder: one amplitude, aperiodicity and
// initial phase per harmonic of a frame. Amplitudes are the mel-cepstral
// spectrum at the mel-warped harmonic frequencies, aperiodicities come from an
// aperiodicity cepstrum ("mirelo_mcep") or per-band values in dB
// ("mirelo_mcep_band_ap"), phases from one fixed random-phase pulse; finally
// the amplitudes are normalised for the harmonic count and the frequencies
// turned into table steps per sample (512 to a cycle).

#ifndef SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SAMPLER_H_
#define SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SAMPLER_H_

#include <vector>

#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/vocoder/speech_frame.h"

namespace speech {
namespace tavo {
namespace vocoder {

// The lowest F0 the vocoder synthesizes, Hz.
constexpr float kLowestF0 = 25.0f;

// Warped angular frequencies (radians) of the harmonics of every period.
template <typename T>
class MelFrequencyWarper {
 public:
  // alpha from the rate (0.31 at 8 kHz ... 0.46 from 22.05 kHz, linear
  // between); rows T = 0 ... ceil(fs / 25), row T holding one entry per
  // harmonic of a period of T samples up to the Nyquist frequency.
  bool Initialize(T sampling_rate);

  T alpha = 0;
  std::vector<std::vector<T>> warped_frequencies;
};

// The phases of one fixed pulse, drawn once.
template <typename T, typename R>
class RandomPhasePulseGenerator {
 public:
  // Reseeds the shared generator with 814 and draws ceil(fs / 2 / 25) phases:
  // 0, then uniform in [pin - dispersion, pin + dispersion].
  bool Initialize(T sampling_rate, T pin, T phase_dispersion);
  // The first phases->size() phases of the pulse into *phases.
  bool GeneratePulse(std::vector<T>* phases) const;

  const std::vector<T>& pulse() const { return random_phase_pulse_; }

 private:
  std::vector<T> random_phase_pulse_;
};

template <typename T, typename R>
class SpectralSamplerBase {
 public:
  virtual ~SpectralSamplerBase() = default;

  bool Initialize(T sampling_rate, T pin, T phase_dispersion);
  // Fills amplitudes, aperiodicities and phases and converts the frequencies;
  // true at once for a frame already sampled.
  virtual bool Sample(SpeechFrame<T>* frame) const = 0;

  T sampling_rate() const { return sampling_rate_; }
  T Hz_to_radians() const { return hz_to_steps_; }
  const MelFrequencyWarper<T>& mel_warper() const { return warper_; }
  bool GenerateRandomPulse(std::vector<T>* phases) const {
    return pulse_.GeneratePulse(phases);
  }

 protected:
  // The common steps of Sample around the aperiodicity step.
  bool CheckPeriod(const SpeechFrame<T>& frame) const;
  bool Finish(SpeechFrame<T>* frame) const;

 private:
  T sampling_rate_ = 0;
  T hz_to_steps_ = 0;
  MelFrequencyWarper<T> warper_;
  RandomPhasePulseGenerator<T, R> pulse_;
};

template <typename T, typename R>
class SpectralSamplerForMcep : public SpectralSamplerBase<T, R> {
 public:
  bool Sample(SpeechFrame<T>* frame) const override;
};

template <typename T, typename R>
class SpectralSamplerForMcepWithBandAperiodicities
    : public SpectralSamplerBase<T, R> {
 public:
  bool Sample(SpeechFrame<T>* frame) const override;
};

// exp of the mel-cepstral log spectrum mcep at the warped harmonics of row T.
template <typename T>
bool SampleMcepSpectraAtHarmonicFrequencies(const MelFrequencyWarper<T>& warper,
                                            const std::vector<T>& mcep, int t0,
                                            std::vector<T>* amplitudes);
// The same, and the aperiodicity cepstrum's spectrum (no longer than mcep)
// clipped to [0, 1].
template <typename T>
bool SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
    const MelFrequencyWarper<T>& warper, const std::vector<T>& mcep,
    const std::vector<T>& ap_cepstrum, int t0, std::vector<T>* amplitudes,
    std::vector<T>* aperiodicities);
// Per-band values in dB to one aperiodicity per harmonic of period T.
template <typename T>
bool SampleBandAperiodicities(T sampling_rate, const std::vector<T>& band_aper,
                              int t0, std::vector<T>* aperiodicities);
// Amplitudes times sqrt(f0 / nyquist), frequencies times h2s.
template <typename T>
bool NormalizeAmplitudesAndFrequencies(T nyquist, T h2s, SpeechFrame<T>* frame);

extern template bool SampleMcepSpectraAtHarmonicFrequencies<float>(
    const MelFrequencyWarper<float>&, const std::vector<float>&, int,
    std::vector<float>*);
extern template bool
SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies<float>(
    const MelFrequencyWarper<float>&, const std::vector<float>&,
    const std::vector<float>&, int, std::vector<float>*, std::vector<float>*);
extern template bool SampleBandAperiodicities<float>(float,
                                                     const std::vector<float>&,
                                                     int, std::vector<float>*);
extern template bool NormalizeAmplitudesAndFrequencies<float>(
    float, float, SpeechFrame<float>*);
extern template class MelFrequencyWarper<float>;
extern template class RandomPhasePulseGenerator<float, math::Random<float>>;
extern template class SpectralSamplerBase<float, math::Random<float>>;
extern template class SpectralSamplerForMcep<float, math::Random<float>>;
extern template class SpectralSamplerForMcepWithBandAperiodicities<
    float, math::Random<float>>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SAMPLER_H_
