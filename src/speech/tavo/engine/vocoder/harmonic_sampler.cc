/*
 * Explicit float instantiations of every sampler template, paired with the extern declarations in
 * harmonic_sampler.h so that other translation units link to these copies instead of instantiating
 * the bodies from harmonic_sampler-inl.h themselves.
 */
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

#include "speech/tavo/engine/vocoder/harmonic_sampler-inl.h"

namespace speech {
namespace tavo {
namespace vocoder {

// The free sampling functions are instantiated one by one, since they are not members of any class
// instantiated below.
template bool SampleMcepSpectraAtHarmonicFrequencies<float>(
    const MelFrequencyWarper<float>&, const std::vector<float>&, int,
    std::vector<float>*);
template bool SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies<float>(
    const MelFrequencyWarper<float>&, const std::vector<float>&,
    const std::vector<float>&, int, std::vector<float>*, std::vector<float>*);
template bool SampleBandAperiodicities<float>(float, const std::vector<float>&,
                                              int, std::vector<float>*);
template bool NormalizeAmplitudesAndFrequencies<float>(float, float,
                                                       SpeechFrame<float>*);
// Instantiating a class template emits all of its members, including the Initialize and Sample
// bodies from the -inl header.
template class MelFrequencyWarper<float>;
template class RandomPhasePulseGenerator<float, math::Random<float>>;
template class SpectralSamplerBase<float, math::Random<float>>;
template class SpectralSamplerForMcep<float, math::Random<float>>;
template class SpectralSamplerForMcepWithBandAperiodicities<
    float, math::Random<float>>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
