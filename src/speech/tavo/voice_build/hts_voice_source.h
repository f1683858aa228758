// The open HMM voice format read by the voice converter: LF lines "KEY:VALUE"
// under "[GLOBAL]", "[STREAM]" and "[POSITION]", then "[DATA]" and the binary
// and text blocks the POSITION ranges point to. Only the form of the US
// English voices is accepted: version 1.0, streams MCP (not multi-space) and
// LF0 (multi-space, one coefficient), HTS_TTS_ENG labels, three windows per
// stream and global variances for both streams.
#ifndef SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_SOURCE_H_
#define SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_SOURCE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace tavo {
namespace voice_build {

// The densities of one block, every density `floats_per_pdf` values.
struct HtsDensities {
  int floats_per_pdf = 0;
  // Per state (a single "state" for duration and global-variance blocks),
  // the densities one after another.
  std::vector<std::vector<float>> states;

  int num_pdfs(size_t state) const {
    return static_cast<int>(states[state].size() / floats_per_pdf);
  }
  const float* pdf(size_t state, int index) const {
    return &states[state][static_cast<size_t>(index) * floats_per_pdf];
  }
};

// One stream (MCP or LF0).
struct HtsStream {
  std::string name;
  int vector_length = 0;  // L
  bool is_msd = false;
  // Window coefficients from the leftmost offset on, static window first.
  std::vector<std::vector<float>> windows;
  // Per state and density: MCP L·W means then L·W variances, window-major;
  // LF0 W means, W variances and the voiced weight.
  HtsDensities pdfs;
  std::unique_ptr<hmm::RegularDecisionTreeSet> trees;  // One tree per state.
  // Global variance densities: L means then L variances.
  HtsDensities gv_pdfs;
  std::unique_ptr<hmm::RegularDecisionTreeSet> gv_trees;  // One tree.
};

struct HtsVoiceSource {
  int sample_rate = 0;
  int frame_period = 0;  // In samples.
  int num_states = 0;    // N
  double alpha = 0.0;    // Frequency warping of the MCP stream.
  // Per density: N means then N variances (one state entry).
  HtsDensities durations;
  std::unique_ptr<hmm::RegularDecisionTreeSet> duration_trees;  // One tree.
  HtsStream mcp;
  HtsStream lf0;
  uint32_t checksum = 0;  // The first four bytes of the file's MD5.
};

// Reads a whole source file. False after one error line naming the key or
// block at fault: a missing or repeated key, values other than the accepted
// form, a range outside the data, counts disagreeing with the size of their
// block, a non-finite value or negative variance, a voiced weight outside
// [0, 1], unreadable tree text, trees not one per state or leaves not naming
// every density of their state exactly from 1 to the count.
bool ReadHtsVoice(const std::string& bytes, HtsVoiceSource* voice);

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_SOURCE_H_
