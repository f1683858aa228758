/*
 * Generates a small, deterministic HMM voice in code and writes it as one flexible voice.
 * HTS-style question and tree text is parsed for each stream, density pools are filled from fixed
 * per-phone tables, and global variances and regression classes are derived from those pools. Tree
 * leaves name densities by their 1-based position, so the leaf numbers chosen in PhoneChain and
 * StreamBody must follow the push order in BuildPools. TestHmmVoiceParams supplies the matching
 * parameter file.
 */
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"

#include <cmath>
#include <memory>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"
#include "strings/stringprintf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Tree and density names number states from 2, so state 0 is written as "[2]" and "_s2_".
constexpr int kStates = 5;
// Gives 25 static coefficients, and 75 values per density once deltas are added.
constexpr int kOrder = 24;
constexpr float kAlpha = 0.42f;

// Values index kEnvelopes, kDurations and TestHmmVoicePhones(), whose string order must match this
// one. The leaf number of a phone is its value + 1.
enum Phone { kSil, kA, kE, kI, kO, kU, kM, kN, kS, kNumPhones };

bool IsVowel(int phone) { return phone >= kA && phone <= kU; }
bool IsVoiced(int phone) { return phone != kSil && phone != kS; }

struct Envelope {
  double formants[2];
  double bandwidths[2];
  int count;
  double gain;
};

// Indexed by Phone. Only the first `count` formants and bandwidths are used, so sil yields empty
// lists and s yields a single resonance.
const Envelope kEnvelopes[kNumPhones] = {
    {{0, 0}, {0, 0}, 0, -1.0},          // sil
    {{750, 1300}, {90, 110}, 2, 5.0},   // a
    {{500, 1900}, {80, 120}, 2, 5.0},   // e
    {{300, 2300}, {70, 130}, 2, 5.0},   // i
    {{500, 900}, {80, 100}, 2, 5.0},    // o
    {{320, 800}, {70, 100}, 2, 5.0},    // u
    {{250, 1100}, {100, 200}, 2, 4.0},  // m
    {{250, 1600}, {100, 200}, 2, 4.0},  // n
    {{5500, 0}, {1500, 0}, 1, 3.0},     // s
};

const int kDurations[kNumPhones][kStates] = {
    {4, 8, 10, 8, 4}, {3, 5, 6, 5, 3}, {3, 5, 6, 5, 3},
    {3, 5, 6, 5, 3},  {3, 5, 6, 5, 3}, {3, 5, 6, 5, 3},
    {2, 3, 4, 3, 2},  {2, 3, 4, 3, 2}, {3, 5, 6, 5, 3}};

// Mel-cepstrum c[0..kOrder] of a phone: the envelope sampled on the warped
// axis and turned into cosine coefficients; c[0] carries the gain.
std::vector<float> PhoneMelCepstrum(int phone, double fs) {
  const Envelope& envelope = kEnvelopes[phone];
  return dsp::ResonatorMelCepstrum(
      std::vector<double>(envelope.formants,
                          envelope.formants + envelope.count),
      std::vector<double>(envelope.bandwidths,
                          envelope.bandwidths + envelope.count),
      kOrder, kAlpha, fs, envelope.gain);
}

// Mean and variance of the static part, zero-mean deltas.
std::vector<OneDimPdf> WithDeltas(const std::vector<float>& statics,
                                  float variance) {
  std::vector<OneDimPdf> pdf;
  for (float mean : statics) pdf.push_back({mean, variance});
  // Statics come first, then all deltas, then all delta-deltas, not interleaved per coefficient.
  // Window 1 gets a tenth of the variance and window 2 a fifth, so 0.01 gives 0.001 and 0.002. The
  // result is three times the input length.
  for (int window = 1; window < 3; ++window) {
    for (size_t i = 0; i < statics.size(); ++i) {
      pdf.push_back({0.0f, variance * 0.1f * window});
    }
  }
  return pdf;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The question definitions every stream carries.
std::string Questions() {
  std::string text;
  for (const std::string& phone : TestHmmVoicePhones()) {
    // Patterns match labels shaped "^left-centre+right=/st:s:". So "^a-*" tests the left phone,
    // "*-a+*" the centre phone and "*+a=*" the right phone.
    text += "QS L-" + phone + " { " + Quoted("^" + phone + "-*") + " }\n";
    text += "QS C-" + phone + " { " + Quoted("*-" + phone + "+*") + " }\n";
    text += "QS R-" + phone + " { " + Quoted("*+" + phone + "=*") + " }\n";
  }
  text += "QS C-Vowel { \"*-a+*\",\"*-e+*\",\"*-i+*\",\"*-o+*\",\"*-u+*\" }\n";
  text += "QS C-Unvoiced { \"*-sil+*\",\"*-s+*\" }\n";
  text += "QS Stressed { \"*/st:1:*\" }\n";
  return text;
}

// A tree asking "C-<phone>" for every phone but the last, in a chain, with
// leaf <stream>_s<state + 2>_<pdf_of_phone[p]> for phone p; a phone with a
// stressed PDF gets a "Stressed" node in place of its leaf.
std::string PhoneChain(const std::string& stream, int state,
                       const std::vector<int>& pdf_of_phone,
                       const std::vector<int>& stressed_pdf_of_phone) {
  // Tree header for one state. Each node line has the form "id question no-branch yes-branch",
  // where a zero or negative number names another node and a quoted name is a leaf.
  std::string text = StringPrintf("{*}[%d]\n{\n", state + 2);
  const auto& phones = TestHmmVoicePhones();
  std::string extra;
  // Chain nodes 0, -1, ..., -7 each ask about phone p, and a no moves to the next node. The last
  // node's no branch is the leaf of the final phone, s, so s needs no question of its own.
  for (int p = 0; p + 1 < kNumPhones; ++p) {
    const int id = p == 0 ? 0 : -p;
    std::string yes = Quoted(
        StringPrintf("%s_s%d_%d", stream.c_str(), state + 2, pdf_of_phone[p]));
    // Stressed nodes take ids -(kNumPhones + p), for example -10 for a, which lie below the
    // chain's lowest id of -7. They are appended after the chain, and their no branch holds the
    // plain leaf while their yes branch holds the stressed leaf.
    if (!stressed_pdf_of_phone.empty() && stressed_pdf_of_phone[p] > 0) {
      const int sub = -(kNumPhones + p);
      extra +=
          StringPrintf("%d Stressed %s %s\n", sub, yes.c_str(),
                       Quoted(StringPrintf("%s_s%d_%d", stream.c_str(),
                                           state + 2, stressed_pdf_of_phone[p]))
                           .c_str());
      yes = std::to_string(sub);
    }
    std::string no = p + 2 < kNumPhones
                         ? std::to_string(-(p + 1))
                         : Quoted(StringPrintf("%s_s%d_%d", stream.c_str(),
                                               state + 2, pdf_of_phone[p + 1]));
    text += StringPrintf("%d C-%s %s %s\n", id, phones[p].c_str(), no.c_str(),
                         yes.c_str());
  }
  // For DUR and phone a, this yields "-1 C-a -2 -10" in the chain and "-10 Stressed "dur_s2_2"
  // "dur_s2_10"" at the end.
  return text + extra + "}\n";
}

std::string StreamBody(ModelType stream) {
  std::string text = Questions();
  std::vector<int> pdf_of_phone;
  for (int p = 0; p < kNumPhones; ++p) pdf_of_phone.push_back(p + 1);
  switch (stream) {
    case DUR: {
      std::vector<int> stressed(kNumPhones, 0);
      // Stressed vowel leaves 10 to 14 point past the nine plain durations, to the densities
      // BuildPools appends for stressed a through u.
      for (int p = kA; p <= kU; ++p) stressed[p] = kNumPhones + p;
      return text + PhoneChain("dur", 0, pdf_of_phone, stressed);
    }
    case MCP:
      for (int s = 0; s < kStates; ++s) {
        text += PhoneChain("mcp", s, pdf_of_phone, {});
      }
      return text;
    case ME:
      for (int s = 0; s < kStates; ++s) {
        // Voiced phones take the no branch to density 1, and sil or s take density 2, matching the
        // push order of the ME pool.
        text += StringPrintf(
            "{*}[%d]\n{\n0 C-Unvoiced \"me_s%d_1\" \"me_s%d_2\"\n}\n", s + 2,
            s + 2, s + 2);
      }
      return text;
    case LF0:
      for (int s = 0; s < kStates; ++s) {
        const int k = s + 2;
        // Unvoiced is asked first, then a following sil, then stress. A stressed vowel before sil
        // therefore gets density 2 (ln 105), not 3. Densities 1 to 4 follow the order of `means`
        // in BuildPools.
        text += StringPrintf(
            "{*}[%d]\n{\n0 C-Unvoiced -1 \"lf0_s%d_1\"\n"
            "-1 R-sil -2 \"lf0_s%d_2\"\n"
            "-2 Stressed \"lf0_s%d_4\" \"lf0_s%d_3\"\n}\n",
            k, k, k, k, k);
      }
      return text;
  }
  return text;
}

bool BuildTrees(const std::vector<ModelType>& streams,
                RegularDecisionTreeRegistry* registry) {
  for (ModelType stream : streams) {
    const std::string body = StreamBody(stream);
    MemoryFileResourceImpl<SimpleFileResource> resource(
        body.data(), static_cast<int64_t>(body.size()));
    // Deleted here only when parsing fails; otherwise it is passed to the registry through
    // Replace.
    auto* set = new RegularDecisionTreeSet;
    if (!LoadHts(&resource, "", set)) {
      delete set;
      return false;
    }
    registry->Replace(stream, set);
  }
  return true;
}

void BuildPools(const TestHmmVoiceOptions& options, bool has_me,
                StandardPdfPools* pools) {
  pools->num_states = kStates;
  // Durations: one density per phone, then the stressed vowels.
  std::vector<std::vector<std::vector<OneDimPdf>>> durations(kStates);
  std::vector<std::vector<std::vector<OneDimPdf>>> mcp(kStates);
  for (int s = 0; s < kStates; ++s) {
    for (int p = 0; p < kNumPhones; ++p) {
      const float frames = static_cast<float>(kDurations[p][s]);
      durations[s].push_back({{frames, 1.0f}});
      // Every state gets the same cepstrum for a given phone.
      mcp[s].push_back(WithDeltas(
          PhoneMelCepstrum(p, static_cast<double>(options.sample_rate)),
          0.01f));
    }
    // Appended after all nine phones, so stressed a through u take positions 10 to 14, as the DUR
    // tree expects. For example, stressed a in the middle state lasts 6 * 1.4 = 8.4 frames.
    for (int p = kA; p <= kU; ++p) {
      durations[s].push_back({{kDurations[p][s] * 1.4f, 1.0f}});
    }
  }
  FillPool(1, durations, &pools->durations);
  FillPool(3 * (kOrder + 1), mcp, &pools->mcp);
  pools->mcp_dimension = 3 * (kOrder + 1);

  if (has_me) {
    // Uses five bands at 16 kHz and seven at 22.05 kHz, the only other rate accepted.
    const int bands = options.sample_rate == 16000 ? 5 : 7;
    std::vector<float> voiced;
    for (int b = 0; b < bands; ++b) {
      // Rises linearly from -30 in band 0 to -3 in the last band. With five bands this gives -30,
      // -23.25, -16.5, -9.75, -3.
      voiced.push_back(-30.0f + 27.0f * b / (bands - 1));
    }
    std::vector<std::vector<std::vector<OneDimPdf>>> me(kStates);
    for (int s = 0; s < kStates; ++s) {
      me[s].push_back(WithDeltas(voiced, 4.0f));
      me[s].push_back(WithDeltas(std::vector<float>(bands, 0.0f), 4.0f));
    }
    FillPool(3 * bands, me, &pools->me);
    pools->me_dimension = 3 * bands;
  }

  // Log F0: unvoiced, before sil, stressed, plain.
  const float means[] = {std::log(120.0f), std::log(105.0f), std::log(135.0f),
                         std::log(120.0f)};
  std::vector<std::vector<F0Pdf>> f0(kStates);
  for (int s = 0; s < kStates; ++s) {
    for (int k = 0; k < 4; ++k) {
      F0Pdf pdf;
      // A static log-F0 mean with small variance, then zero-mean delta and delta-delta. Entry 0 is
      // the unvoiced density.
      pdf.streams = {{means[k], 0.01f}, {0.0f, 0.001f}, {0.0f, 0.002f}};
      pdf.voiced = k != 0;
      f0[s].push_back(pdf);
    }
  }
  FillF0Pool(3, f0, false, &pools->f0);
  pools->f0_stream_count = 3;
}

// Regression classes of every density key: 1 vowels, 2 consonants, 3 sil.
std::vector<std::pair<std::string, uint16_t>> RegressionClasses(bool has_me) {
  std::vector<std::pair<std::string, uint16_t>> classes;
  auto phone_class = [](int p) -> uint16_t {
    return p == kSil ? 3 : IsVowel(p) ? 1 : 2;
  };
  // Each state adds 9 cepstral keys, 2 or 0 aperiodicity keys and 12 log-F0 keys: 115 keys in all
  // with ME, 105 without.
  for (int s = 0; s < kStates; ++s) {
    for (int p = 0; p < kNumPhones; ++p) {
      classes.push_back(
          {StringPrintf("mcp_s%d_untied_%d", s + 2, p + 1), phone_class(p)});
    }
    for (int k = 1; k <= (has_me ? 2 : 0); ++k) {
      classes.push_back(
          {StringPrintf("me_s%d_untied_%d", s + 2, k), k == 1 ? 1 : 2});
    }
    // The engine numbers the three log-F0 streams from 3.
    for (int k = 1; k <= 4; ++k) {
      for (int stream = 0; stream < 3; ++stream) {
        classes.push_back(
            {StringPrintf("lf0_s%d_untied_%d-%d", s + 2, k, stream + 3),
             k == 1 ? 2 : 1});
      }
    }
  }
  return classes;
}

// GV of a stream: the spread of its static means over the phones.
void SetGlobalVariances(const StandardPdfPools& pools, bool has_me,
                        VoiceBuilder* builder) {
  // Reads only state 0's densities, which is enough because every state holds the same means. By
  // WithDeltas' layout, the first `dimension` entries of each density are the statics.
  auto spread = [](const StandardPdfPool& pool, uint32_t dimension,
                   ModelType stream, VoiceBuilder* target) {
    const auto& densities = pool.densities[0];
    std::vector<double> mean(dimension, 0.0);
    std::vector<double> variance(dimension, 0.0);
    for (uint32_t d = 0; d < dimension; ++d) {
      double sum = 0;
      double square = 0;
      for (const auto& pdf : densities) {
        sum += pdf[d].mean;
        square += static_cast<double>(pdf[d].mean) * pdf[d].mean;
      }
      const double n = static_cast<double>(densities.size());
      // Population variance of the means across densities, floored at 1e-4. For example, ME band 0
      // with means -30 and 0 gives 450 - 225 = 225, and its GV variance is then 225 squared plus
      // 1e-6.
      mean[d] = std::max(1e-4, square / n - (sum / n) * (sum / n));
      variance[d] = mean[d] * mean[d] + 1e-6;
    }
    target->SetGlobalVariance(stream, mean, variance);
  };
  spread(pools.mcp, kOrder + 1, MCP, builder);
  if (has_me) spread(pools.me, pools.me_dimension / 3, ME, builder);
  // Fixed values that follow the same squared rule, since 0.02 squared is 0.0004, but without the
  // 1e-6.
  builder->SetGlobalVariance(LF0, {0.02}, {0.0004});
}

}  // namespace

const std::vector<std::string>& TestHmmVoicePhones() {
  // Allocated once and never freed, so the reference stays valid during static destruction. The
  // order must match the Phone enum.
  static const std::vector<std::string>* const phones =
      new std::vector<std::string>{"sil", "a", "e", "i", "o",
                                   "u",   "m", "n", "s"};
  return *phones;
}

// 9 * 9 * 9 contexts times two stress values gives 1458 labels, in the shape the Questions
// patterns match.
std::vector<std::string> TestHmmVoiceLabels() {
  std::vector<std::string> labels;
  for (const std::string& left : TestHmmVoicePhones()) {
    for (const std::string& centre : TestHmmVoicePhones()) {
      for (const std::string& right : TestHmmVoicePhones()) {
        for (const char* stress : {"0", "1"}) {
          labels.push_back("^" + left + "-" + centre + "+" + right +
                           "=/st:" + stress + ":");
        }
      }
    }
  }
  return labels;
}

bool WriteTestHmmVoice(const TestHmmVoiceOptions& options, FileResource* file) {
  // Only these rates and voice types are accepted; rate 8000, for example, fails here before
  // anything is written.
  if ((options.sample_rate != 16000 && options.sample_rate != 22050) ||
      (options.voice_type != 5 && options.voice_type != 0)) {
    TAVO_ERROR("Test voice options not supported: rate %u, voice type %u",
               options.sample_rate, options.voice_type);
    return false;
  }
  BaseSectionsVoice voice;
  VoiceBuilder builder(&voice);
  VoiceHeader header;
  header.voice_type = options.voice_type;
  header.sample_rate = options.sample_rate;
  header.frame_period = 80;
  header.frequency_warping = kAlpha;
  builder.SetHeader(header);
  builder.SetStandardWindows();
  // Read from `voice` only after SetHeader, since the builder writes into it. model_types below
  // comes from the same object.
  const bool has_me = voice.has_mixed_excitation();

  RegularDecisionTreeRegistry trees;
  StandardPdfPools pools;
  if (!BuildTrees(voice.model_types(), &trees)) return false;
  BuildPools(options, has_me, &pools);
  SetGlobalVariances(pools, has_me, &builder);
  if (!builder.SetRegressionClasses(RegressionClasses(has_me))) return false;

  return WriteFlexibleVoice(voice, trees, pools, file);
}

std::string TestHmmVoiceParams(const TestHmmVoiceOptions& options) {
  // "st" is the stress code that puts "/st:0:" or "/st:1:" into the labels, which is the field the
  // Stressed question matches. The sample rate is the only option used.
  return StringPrintf(
      "synthesis_method \"embedded_hmm\" ;\n"
      "unit_type \"phone\" ;\n"
      "sample_rate %u ;\n"
      "hmm_quinphone_context false ;\n"
      "hts_features.stress \"st\" ;\n"
      "hts_features.name \"nm\" ;\n"
      "hmms.use_gv true ;\n",
      options.sample_rate);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
