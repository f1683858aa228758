// Small enumerations shared by the HMM synthesizers.

#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_TYPES_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_TYPES_H_

namespace speech {
namespace tavo {
namespace hmm {

// The excitation generator of a request, by the option "excitation_type".
enum ExcitationType {
  kApServer = 0,          // "ap_server"
  kApEmbedded = 1,        // "ap_embedded"
  kApEmbeddedPulses = 2,  // "ap_embedded_pulses"
  kPulses = 3,            // any other text, and the default
  kInvalidExcitation = 4,
  kMireloMcep = 5,        // "mirelo_mcep"
  kMireloMcepBandAp = 6,  // "mirelo_mcep_band_ap"
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_TYPES_H_
