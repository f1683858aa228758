// ProsodyTransplanter: writes target durations and F0 values onto the
// unit items, so that the HMM parameter generation of the hybrid
// synthesizer follows a given prosody instead of its own prediction.
//
// Targets go into each unit item's nested map "uf"; which of them
// to follow goes into its nested map "morph" (bools "f0" and "duration").
// Durations and times are in seconds, F0 in the unit of its source.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_PROSODY_TRANSPLANTER_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_PROSODY_TRANSPLANTER_H_

#include <string>

#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/ling_arch/track.h"

namespace speech {
namespace tavo {

class ProsodyTransplanter {
 public:
  // After a unit selection (the first unit item has "path_0"):
  // copies each selected unit's duration ("val_duration_all" for phone
  // units, else "val_duration_left" + "val_duration_right") and five F0
  // points into "uf", then sets "morph" by `copycat_type` ("all", "dur",
  // "f0"; anything else follows neither). Without a selection and with
  // diphone units: restates the HMM's own prediction ("uf" "duration" and
  // "f0_first" ... "f0_last") in the same form, without "morph". Errors
  // (an empty unit list, phone units without a selection, a value that
  // is missing) are logged and end the call; items done before stay done.
  void Transplant(LinguisticUtterance* utt, bool phone_units,
                  const std::string& copycat_type) const;

  // Measures the prosody of a natural recording: the segment times of
  // `reference` (the same text, as many unit items as `utt`) and
  // the F0 in channel 0 of `natural`. Unit type "phone": one duration and
  // five F0 points per item (the first and last items last 35 ms). Unit type
  // "diphone": half-phone durations, the boundary and end times and six F0
  // points per item, a negative F0 read as 100. Other unit types write
  // nothing. False, after an error, when the lengths differ, the track has
  // no frames or channels, or a reference time is missing.
  bool CopyCat(LinguisticUtterance* utt, const Track& natural,
               const LinguisticUtterance& reference,
               const std::string& unit_type) const;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_PROSODY_TRANSPLANTER_H_
