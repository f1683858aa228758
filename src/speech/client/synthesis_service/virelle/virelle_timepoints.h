// The timing points of one request: after each chunk of audio the engine
// rebuilds the timing info and reports, for every word whose token ends
// beyond the last point reported, the end time of the word's last timed
// phoneme together with the code-point index at which its token ends. The
// values therefore rise strictly, and a token spoken as several words is
// reported once, at the end of its first word.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TIMEPOINTS_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TIMEPOINTS_H_

#include "speech/client/synthesis_service/tts_timepoint_listener.h"
#include "speech/tavo/public/virelle_output_info.pb.h"

namespace speech_client_synthesis_service {

// Reports the points of `info` past `*last_value` (-1 before the first
// pass, which first reports the opening point (0.0, 0)) and updates it. A
// word whose token index is unset or outside the token list, whose token
// has no end, or none of whose phonemes has an end time reports nothing.
void ReportTimepoints(const speech::tavo::output_info::Utterance& info,
                      TtsTimepointListener* listener, int* last_value);

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TIMEPOINTS_H_
