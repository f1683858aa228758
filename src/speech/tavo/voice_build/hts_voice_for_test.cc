/*
 * Builds a small HMM voice in the source layout (text header, then raw data blocks) from in-memory
 * arrays, for tests. SmallHtsSource fills an HtsSourceArrays with header lines, windows, densities
 * and tree text, all built from one shared question list and phone set. Callers may edit that
 * struct, for example with SetHeaderLine, position_overrides or block_suffixes, before calling
 * WriteHtsSource. WriteHtsSource lays the blocks out in data order and records each block's
 * inclusive byte range in [POSITION]. HtsTestLabels gives every left-centre-right combination of
 * the same phones, so each tree branch can be reached.
 */
#include "speech/tavo/voice_build/hts_voice_for_test.h"

#include <cstdint>
#include <cstring>

#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

// Both the question text and the labels use these phones, so every label's centre phone has a C-
// question; six phones give 6 × 6 × 6 = 216 labels.
const char* const kPhones[] = {"sil", "a", "i", "u", "m", "s"};

// Question text: one centre-phone question per phone, then the right-is-sil, voiced-centre and
// syllable-count questions, ended by a blank line so tree text can follow it.
std::string Questions() {
  std::string text;
  for (const char* phone : kPhones) {
    text += std::string("QS C-") + phone + " { \"*-" + phone + "+*\" }\n";
  }
  text += "QS R-sil { \"*+sil=*\" }\n";
  text += "QS C-Voiced { \"*-a+*\",\"*-i+*\",\"*-u+*\",\"*-m+*\" }\n";
  text += "QS Num-Syls_in_Utterance<=9 { \"*/J:?+*\" }\n\n";
  return text;
}

// The trailing number is the density id that the reader checks against the count; Leaf("mcp", 3,
// 2) yields "mcp_s3_2" in quotes.
std::string Leaf(const std::string& stream, int state, int pdf) {
  return "\"" + stream + "_s" + std::to_string(state) + "_" +
         std::to_string(pdf) + "\"";
}

// Writes no count; callers put any count first with AddInt.
void AddFloats(const std::vector<float>& values, std::string* out) {
  for (float value : values) {
    char bytes[4];
    memcpy(bytes, &value, 4);  // Little-endian like the source files.
    out->append(bytes, 4);
  }
}

void AddInt(int32_t value, std::string* out) {
  char bytes[4];
  memcpy(bytes, &value, 4);
  out->append(bytes, 4);
}

// Static means then small delta means; variances after.
std::vector<float> WithDeltas(const std::vector<float>& statics,
                              float variance) {
  // For S statics: S statics, S first-delta means (0.01 × static), S second-delta means (0.02 ×
  // static), then one variance per mean. With 45 statics that is 135 means and 135 variances, the
  // 2 × length × 3 floats the reader expects.
  std::vector<float> pdf = statics;
  for (int window = 1; window < 3; ++window) {
    for (size_t i = 0; i < statics.size(); ++i) {
      pdf.push_back(0.01f * window * statics[i]);
    }
  }
  const size_t means = pdf.size();
  for (size_t i = 0; i < means; ++i) {
    // The scale cycles with period 7: i = 8 gives 8 % 7 = 1, so variance × 1.1.
    pdf.push_back(variance * (1.0f + 0.1f * static_cast<float>(i % 7)));
  }
  return pdf;
}

}  // namespace

HtsSourceArrays SmallHtsSource() {
  HtsSourceArrays a;
  a.global_lines = {"HTS_VOICE_VERSION:1.0",
                    "SAMPLING_FREQUENCY:32000",
                    "FRAME_PERIOD:160",
                    "NUM_STATES:5",
                    "NUM_STREAMS:2",
                    "STREAM_TYPE:MCP,LF0",
                    "FULLCONTEXT_FORMAT:HTS_TTS_ENG",
                    "FULLCONTEXT_VERSION:1.0",
                    "GV_OFF_CONTEXT:\"*-sil+*\"",
                    "COMMENT:"};
  a.stream_lines = {"VECTOR_LENGTH[MCP]:45",  "VECTOR_LENGTH[LF0]:1",
                    "IS_MSD[MCP]:0",          "IS_MSD[LF0]:1",
                    "NUM_WINDOWS[MCP]:3",     "NUM_WINDOWS[LF0]:3",
                    "USE_GV[MCP]:1",          "USE_GV[LF0]:1",
                    "OPTION[MCP]:ALPHA=0.45", "OPTION[LF0]:"};
  // Each window is its width followed by that many coefficients, the form the reader parses.
  a.windows = {"1 1.0\n", "3 -0.5 0.0 0.5\n", "3 1.0 -2.0 1.0\n"};
  // NUM_STATES in the header says 5; if this count and that line differ, the reader rejects the
  // file's blocks.
  const int n = a.num_states;
  const std::string questions = Questions();
  // Durations: sil, voiced, others.
  const float frames[3] = {8.0f, 5.0f, 3.0f};
  // Each duration density is n means then n variances, the 2n floats the reader demands; for sil
  // the means are 8, 9, 8, 9, 8 and the variances 1.0 to 3.0 in steps of 0.5. Density ids follow
  // the order of frames: 1 sil, 2 voiced, 3 others.
  for (float f : frames) {
    std::vector<float> pdf;
    for (int s = 0; s < n; ++s) pdf.push_back(f + s % 2);
    for (int s = 0; s < n; ++s) pdf.push_back(1.0f + 0.5f * s);
    a.duration_pdfs.push_back(pdf);
  }
  // A single tree serves all states, headed [2] as the reader requires of the first tree; each
  // node line gives the no branch before the yes branch.
  a.duration_tree = questions +
                    "{*}[2]\n{\n 0 C-sil -1 \"dur_s2_1\"\n"
                    "-1 C-Voiced \"dur_s2_3\" \"dur_s2_2\"\n}\n";
  // Mel-cepstra of a, i, u and m.
  const std::vector<std::vector<double>> formants = {
      {750, 1300, 2600}, {300, 2300, 3000}, {320, 800, 2400}, {250, 1100}};
  const std::vector<std::vector<double>> bandwidths = {
      {90, 110, 160}, {70, 130, 170}, {70, 100, 150}, {100, 200}};
  a.mcp.pdfs.resize(n);
  a.lf0.pdfs.resize(n);
  for (int s = 0; s < n; ++s) {
    // The reader requires tree t to be headed {*}[t + 2], so state 0 gets [2].
    const int k = s + 2;
    // Four densities per state in the order a, i, u, m, so their ids are 1 to 4; the last argument
    // falls by 0.1 per state, so the states differ.
    for (size_t p = 0; p < formants.size(); ++p) {
      a.mcp.pdfs[s].push_back(WithDeltas(
          hmm::dsp::ResonatorMelCepstrum(formants[p], bandwidths[p], 44, 0.45,
                                         32000, 5.0 - 0.1 * s),
          0.01f));
    }
    // The no branch is written first, so C-u leads to density 3 and its no branch to density 4.
    a.mcp.tree += "{*}[" + std::to_string(k) + "]\n{\n 0 C-a -1 " +
                  Leaf("mcp", k, 1) + "\n-1 C-i -2 " + Leaf("mcp", k, 2) +
                  "\n-2 C-u " + Leaf("mcp", k, 4) + " " + Leaf("mcp", k, 3) +
                  "\n}\n";
    // Unvoiced, voiced, voiced before sil.
    const float weights[3] = {0.0f, 1.0f, 0.8f};
    for (int p = 0; p < 3; ++p) {
      // Seven floats: three means, three variances and the voiced weight last, which the reader
      // requires to lie in [0, 1].
      a.lf0.pdfs[s].push_back({5.0f + 0.1f * p, 0.001f, -0.002f, 0.02f, 0.001f,
                               0.002f, weights[p]});
    }
    a.lf0.tree += "{*}[" + std::to_string(k) + "]\n{\n 0 C-Voiced " +
                  Leaf("lf0", k, 1) + " -1\n-1 R-sil " + Leaf("lf0", k, 2) +
                  " " + Leaf("lf0", k, 3) + "\n}\n";
  }
  // The questions are prefixed once, after the loop, so they precede all n per-state trees in one
  // block.
  a.mcp.tree = questions + a.mcp.tree;
  a.lf0.tree = questions + a.lf0.tree;
  for (int g = 0; g < 2; ++g) {
    std::vector<float> gv;
    // Density g is scaled by g + 1, so at i = 0 the means are 0.01 and 0.02 and the two densities
    // stay distinct.
    for (int i = 0; i < 45; ++i) gv.push_back(0.01f * (g + 1) / (1 + i));
    for (int i = 0; i < 45; ++i) gv.push_back(0.0001f * (g + 1) / (1 + i));
    a.mcp.gv_pdfs.push_back(gv);
  }
  a.mcp.gv_tree = questions +
                  "{*}[2]\n{\n 0 Num-Syls_in_Utterance<=9 \"gv_mgc_2\" "
                  "\"gv_mgc_1\"\n}\n";
  // LF0 has vector length 1, so its single GV density is one mean and one variance.
  a.lf0.gv_pdfs = {{0.04f, 0.0005f}};
  a.lf0.gv_tree = questions + "{*}[2]\n \"gv_lf0_1\"\n";
  return a;
}

void SetHeaderLine(std::vector<std::string>* lines, const std::string& key,
                   const std::string& value, bool remove) {
  for (auto it = lines->begin(); it != lines->end(); ++it) {
    // Matching on "key:" means key "A" leaves a line "AB:1" alone. Only the first match is changed
    // or erased, and the return right after erase avoids using the invalidated iterator.
    if (it->compare(0, key.size() + 1, key + ":") == 0) {
      if (remove) {
        lines->erase(it);
      } else {
        *it = key + ":" + value;
      }
      return;
    }
  }
  // Removing an absent key changes nothing.
  if (!remove) lines->push_back(key + ":" + value);
}

std::string WriteHtsSource(const HtsSourceArrays& a,
                           std::vector<size_t>* boundaries) {
  // Blocks in data order, with their POSITION keys.
  std::vector<std::pair<std::string, std::string>> blocks;
  std::string durations;
  // The count comes as an int32, then the floats, the layout that the reader's counted blocks
  // expect.
  AddInt(static_cast<int32_t>(a.duration_pdfs.size()), &durations);
  for (const auto& pdf : a.duration_pdfs) AddFloats(pdf, &durations);
  blocks.push_back({"DURATION_PDF", durations});
  blocks.push_back({"DURATION_TREE", a.duration_tree});
  for (const char* stream : {"MCP", "LF0"}) {
    for (const std::string& window : a.windows) {
      blocks.push_back({std::string("STREAM_WIN[") + stream + "]", window});
    }
  }
  for (const char* name : {"MCP", "LF0"}) {
    const HtsSourceArrays::Stream& stream = name[0] == 'M' ? a.mcp : a.lf0;
    std::string bytes;
    // All state counts precede any density, matching the reader, which takes n counts from the
    // block's start.
    for (const auto& state : stream.pdfs) {
      AddInt(static_cast<int32_t>(state.size()), &bytes);
    }
    for (const auto& state : stream.pdfs) {
      for (const auto& pdf : state) AddFloats(pdf, &bytes);
    }
    blocks.push_back({std::string("STREAM_PDF[") + name + "]", bytes});
  }
  blocks.push_back({"STREAM_TREE[MCP]", a.mcp.tree});
  blocks.push_back({"STREAM_TREE[LF0]", a.lf0.tree});
  for (const char* name : {"MCP", "LF0"}) {
    const HtsSourceArrays::Stream& stream = name[0] == 'M' ? a.mcp : a.lf0;
    std::string bytes;
    AddInt(static_cast<int32_t>(stream.gv_pdfs.size()), &bytes);
    for (const auto& pdf : stream.gv_pdfs) AddFloats(pdf, &bytes);
    blocks.push_back({std::string("GV_PDF[") + name + "]", bytes});
  }
  blocks.push_back({"GV_TREE[MCP]", a.mcp.gv_tree});
  blocks.push_back({"GV_TREE[LF0]", a.lf0.gv_tree});

  std::string data;
  std::vector<size_t> starts;
  std::vector<std::pair<std::string, std::string>> positions;
  for (auto& block : blocks) {
    const auto suffix = a.block_suffixes.find(block.first);
    // The suffix is appended before the range is computed, so the written range covers the extra
    // bytes.
    if (suffix != a.block_suffixes.end()) block.second += suffix->second;
    starts.push_back(data.size());
    // The range is inclusive and counts from the data's start: a 40-byte block at offset 120 gives
    // "120-159".
    const std::string range =
        std::to_string(data.size()) + "-" +
        std::to_string(data.size() + block.second.size() - 1);
    data += block.second;
    // Consecutive blocks with the same key share one line, so the three MCP windows become
    // "a-b,c-d,e-f".
    if (!positions.empty() && positions.back().first == block.first) {
      positions.back().second += "," + range;
    } else {
      positions.push_back({block.first, range});
    }
  }
  std::vector<std::string> lines = {"[GLOBAL]"};
  lines.insert(lines.end(), a.global_lines.begin(), a.global_lines.end());
  lines.push_back("[STREAM]");
  lines.insert(lines.end(), a.stream_lines.begin(), a.stream_lines.end());
  lines.push_back("[POSITION]");
  for (const auto& position : positions) {
    // An override replaces only the POSITION text; the block's bytes are still written.
    const auto found = a.position_overrides.find(position.first);
    lines.push_back(position.first + ":" +
                    (found != a.position_overrides.end() ? found->second
                                                         : position.second));
  }
  lines.push_back("[DATA]");
  std::string file;
  for (const std::string& line : lines) {
    file += line + "\n";
    // This records the offset after every line, "[DATA]" included, so the last of these equals the
    // header size.
    if (boundaries != nullptr) boundaries->push_back(file.size());
  }
  if (boundaries != nullptr) {
    const size_t header = file.size();
    // Block starts are shifted by the header size so that they index the returned string.
    for (size_t start : starts) boundaries->push_back(header + start);
  }
  return file + data;
}

// J gives 11 syllables. Since "?" in the question matches one character, the two-digit count fails
// Num-Syls_in_Utterance<=9, and the mcp GV tree picks density 2 for every label.
std::vector<std::string> HtsTestLabels() {
  std::vector<std::string> labels;
  for (const char* left : kPhones) {
    for (const char* centre : kPhones) {
      for (const char* right : kPhones) {
        labels.push_back(
            std::string("xx^") + left + "-" + centre + "+" + right +
            "=xx@xx_xx/A:xx_xx_xx/B:xx-xx-xx@xx-xx&xx-xx#xx-xx$xx-xx!xx-xx;"
            "xx-xx|xx/C:xx+xx+xx/D:xx_xx/E:xx+xx@xx+xx&xx+xx#xx+xx/F:xx_xx/"
            "G:xx_xx/H:xx=xx^xx=xx|xx/I:xx_xx/J:11+8-1");
      }
    }
  }
  return labels;
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
