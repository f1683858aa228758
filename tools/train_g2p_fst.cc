// Trains a G2P transducer from (spelling, phones) pairs, as
// make_english_lexicon writes them (g2p_pairs.txt):
//
//   train_g2p_fst [--order N] PAIRS_FILE OUT_FST
//
// Holds out every 50th pair, trains on the rest and prints the held-out
// phone and word error rates (decoded by the engine's decoder); fails when
// they exceed 12 % or 45 %. Then trains on all pairs and writes the FST.
// Exit status 0 on success, 1 on failure (with a message), 2 on bad
// arguments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"
#include "speech/tavo/voice_build/g2p_trainer.h"

namespace speech {
namespace tavo {
namespace {

const char kTool[] = "train_g2p_fst";
constexpr size_t kHeldOutEvery = 50;
constexpr double kMaxPhoneErrorRate = 0.12;
constexpr double kMaxWordErrorRate = 0.45;

int Usage() {
  fprintf(stderr, "usage: %s [--order N] PAIRS_FILE OUT_FST\n", kTool);
  return 2;
}

// Trains on `pairs` and prints what came of it under the heading `what`;
// null after a message when training fails.
std::unique_ptr<nlp_fst::ConstFst<nlp_fst::StdArc>> Train(
    const char* what, const std::vector<G2pPair>& pairs,
    const G2pTrainerOptions& options) {
  G2pTrainingStats stats;
  auto fst = TrainG2pFst(pairs, options, &stats);
  if (fst == nullptr) {
    fprintf(stderr, "%s: training failed\n", kTool);
    return nullptr;
  }
  printf(
      "%s: %zu pairs, %zu unalignable, %zu units, FST %zu states, %zu arcs\n",
      what, stats.pairs, stats.unalignable.size(), stats.units, stats.states,
      stats.arcs);
  for (size_t i = 0; i < stats.unalignable.size() && i < 10; ++i) {
    printf("  unalignable: %s\n", stats.unalignable[i].c_str());
  }
  return fst;
}

int Run(int argc, char** argv) {
  G2pTrainerOptions options;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "--order") {
    if (arg + 1 >= argc) return Usage();
    char* end = nullptr;
    const long order = std::strtol(argv[arg + 1], &end, 10);
    if (*argv[arg + 1] == '\0' || *end != '\0' || order < 1 || order > 9) {
      fprintf(stderr, "%s: --order wants 1 to 9\n", kTool);
      return 2;
    }
    options.order = static_cast<int>(order);
    arg += 2;
  }
  if (argc - arg != 2) return Usage();
  const std::string pairs_path = argv[arg], out_path = argv[arg + 1];
  // Errors of the FST library on this data are errors, not the end.
  FLAGS_fst_error_fatal = false;

  const auto started = std::chrono::steady_clock::now();
  std::string text;
  if (!ReadWholeFile(pairs_path, &text)) {
    fprintf(stderr, "%s: cannot read %s\n", kTool, pairs_path.c_str());
    return 1;
  }
  std::vector<G2pPair> pairs;
  int skipped = 0;
  if (!ReadG2pPairs(text, pairs_path, &pairs, &skipped)) return 1;
  if (pairs.empty()) {
    fprintf(stderr, "%s: %s holds no training pairs\n", kTool,
            pairs_path.c_str());
    return 1;
  }
  printf("pairs: %zu (lines skipped: %d)\n", pairs.size(), skipped);

  std::vector<G2pPair> train, held_out;
  SplitHeldOut(pairs, kHeldOutEvery, &train, &held_out);
  G2pErrorRates rates;
  if (!held_out.empty() && !train.empty()) {
    const auto fst = Train("held-out training", train, options);
    if (fst == nullptr || !EvaluateG2pFst(*fst, held_out, &rates)) return 1;
    printf(
        "held-out words: %zu, phone error rate: %.2f %%, word error rate: "
        "%.2f %%\n",
        rates.words, 100 * rates.PhoneErrorRate(), 100 * rates.WordErrorRate());
  }

  const auto fst = Train("training on all pairs", pairs, options);
  if (fst == nullptr) return 1;
  if (!fst->Write(out_path)) {
    fprintf(stderr, "%s: cannot write %s\n", kTool, out_path.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  printf("training time: %.1f s\n", seconds);
  if (rates.PhoneErrorRate() > kMaxPhoneErrorRate ||
      rates.WordErrorRate() > kMaxWordErrorRate) {
    fprintf(stderr,
            "%s: held-out error rates above %.0f %% (phones) or %.0f %% "
            "(words)\n",
            kTool, 100 * kMaxPhoneErrorRate, 100 * kMaxWordErrorRate);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tavo
}  // namespace speech

int main(int argc, char** argv) { return speech::tavo::Run(argc, argv); }
