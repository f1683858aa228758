// The timing points of one request: after each chunk of audio the engine
// rebuilds the timing info and reports, for every word whose token ends
// beyond the last point reported, the end time of the word's last timed
// phoneme together with the code-point index at which its token ends. The
// values therefore rise strictly, and a token spoken as several words is
// reported once, at the end of its first word.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TIMEPOINTS_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TIMEPOINTS_H_

#include <vector>

#include "speech/client/synthesis_service/tts_timepoint_listener.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/public/virelle_output_info.pb.h"

namespace speech_client_synthesis_service {

// Reports the points of `info` past `*last_value` (-1 before the first
// pass, which first reports the opening point (0.0, 0)) and updates it. A
// word whose token index is unset or outside the token list, whose token
// has no end, or none of whose phonemes has an end time reports nothing.
void ReportTimepoints(const speech::tavo::output_info::Utterance& info,
                      TtsTimepointListener* listener, int* last_value);

// The same points for one request chunk by chunk, in time linear in the
// utterance over the whole request: the synthesizer makes the timing info
// once, and after each chunk only the phone times of the words from the
// first one not yet settled are read again. A word is settled once reported
// or once its token ends at or before the last point; the walk stops at the
// first word that has phonemes none of which is timed yet, since back ends
// time the phones in order. After the last chunk every word is looked at,
// as ReportTimepoints would.
class ChunkTimepoints {
 public:
  // False when the synthesizer cannot make the timing info (tried again at
  // the next chunk).
  bool Report(const speech::tavo::Synthesizer& synthesizer,
              const speech::tavo::SynthesisOutput& output, bool last_chunk,
              TtsTimepointListener* listener, int* last_value);

 private:
  bool made_ = false;
  speech::tavo::output_info::Utterance info_;
  // The word items behind info_'s words; empty when they do not match one
  // to one, and then the info is made afresh at every chunk.
  std::vector<const speech::tavo::LinguisticItem*> words_;
  int next_ = 0;  // Words before it are settled.
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TIMEPOINTS_H_
