// Converts an open HMM voice (see hts_voice_source.h) into the engine's
// flexible HMM voice: mel-cepstra re-expanded for the target rate, warping
// and order, log F0 as three streams with their voicing, durations and
// windows copied, one global-variance model per stream, and every tree
// question passed through a QuestionRewriter. Densities only nodes removed
// by the rewriting reached are dropped and the leaves numbered again.
#ifndef SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_CONVERTER_H_
#define SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_CONVERTER_H_

#include <string>
#include <vector>

#include "speech/tavo/voice_build/hts_voice_source.h"
#include "speech/tavo/voice_build/question_rewriter.h"

namespace speech {
namespace tavo {

class FileResource;

namespace voice_build {

struct ConversionOptions {
  int order = 24;           // Mel-cepstral order of the written voice.
  double alpha = 0.42;      // Its frequency warping.
  int sample_rate = 16000;  // Its rate; at most the source's.
};

// What a conversion did, for the tool to print.
struct ConversionReport {
  int source_order = 0;
  int order = 0;
  int windows = 0;
  int frame_period = 0;
  int duration_pdfs = 0;
  std::vector<int> mcp_pdfs;  // Per state.
  std::vector<int> lf0_pdfs;  // Per state.
  int mcp_gv_leaf = 0;        // The global-variance densities chosen.
  int lf0_gv_leaf = 0;
  int questions = 0;              // Distinct question names rewritten.
  int never_true = 0;             // Of them, rewritten to no pattern.
  int nodes_removed = 0;          // Nodes asking those, replaced by their "no".
  int densities_dropped = 0;      // Named by no leaf left; not written.
  double distance_mean_db = 0.0;  // Log-spectral distance of the converted
  double distance_max_db = 0.0;   // static means to the source's, 0 … fs/2.
};

// The label of the source's layout that selects the global variance: a
// sentence of 8 words, 11 syllables and 1 phrase, every other field "xx".
std::string GlobalVarianceReferenceLabel();

// Writes the converted voice, voice-info line first, to `out`. The source's
// trees are moved into the written voice (the source keeps none). False
// after an error line.
bool ConvertHtsVoice(const ConversionOptions& options,
                     QuestionRewriter* rewriter, HtsVoiceSource* source,
                     FileResource* out, ConversionReport* report);

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_CONVERTER_H_
