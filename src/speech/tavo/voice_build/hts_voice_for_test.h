// Small open-format HMM voices made from arrays, for the tests of the reader
// and the converter and for the fuzz seed. Five states, phones sil a i u m s
// in labels of the source's layout.
//
// Trees (every stream carries every question): mcp per state C-a → 1,
// C-i → 2, C-u → 3, else 4; lf0 per state not C-Voiced → 1 (unvoiced),
// R-sil → 3, else 2; dur C-sil → 1, C-Voiced → 2, else 3; mcp GV
// Num-Syls_in_Utterance<=9 → 1, else 2; lf0 GV a single leaf.
#ifndef SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_FOR_TEST_H_
#define SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_FOR_TEST_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace speech {
namespace tavo {
namespace voice_build {

struct HtsSourceArrays {
  std::vector<std::string> global_lines;  // "KEY:VALUE" under [GLOBAL]
  std::vector<std::string> stream_lines;  // … under [STREAM]
  // POSITION values to write instead of the computed ranges.
  std::map<std::string, std::string> position_overrides;
  // Bytes appended to a block, by its POSITION key.
  std::map<std::string, std::string> block_suffixes;
  int num_states = 5;
  int mcp_length = 45;
  std::vector<std::vector<float>> duration_pdfs;  // N means, N variances.
  std::string duration_tree;
  std::vector<std::string> windows;  // Text of each of the three windows.
  struct Stream {
    // Per state, per density: the floats of the source layout.
    std::vector<std::vector<std::vector<float>>> pdfs;
    std::string tree;
    std::vector<std::vector<float>> gv_pdfs;  // L means, L variances.
    std::string gv_tree;
  };
  Stream mcp;
  Stream lf0;
};

// The small voice: mcp of order 44 at warping 0.45 and 32 kHz from the
// envelopes of a, i, u and m; GV densities 1 and 2 of distinct values.
HtsSourceArrays SmallHtsSource();

// Sets the line of `key` to "KEY:value" (appends it when missing); with
// `remove`, drops it.
void SetHeaderLine(std::vector<std::string>* lines, const std::string& key,
                   const std::string& value, bool remove = false);

// The file; `boundaries` (if given) receives the offset after every header
// line and of the start of every block.
std::string WriteHtsSource(const HtsSourceArrays& arrays,
                           std::vector<size_t>* boundaries = nullptr);

// Every triphone label over the phones, in the source's layout, of a
// sentence of 8 words, 11 syllables and 1 phrase.
std::vector<std::string> HtsTestLabels();

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_HTS_VOICE_FOR_TEST_H_
