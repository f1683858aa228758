/*
 * Turns training pairs into a weighted G2P transducer and scores such a transducer against test
 * pairs. TrainG2pFst checks the order, runs G2pAligner over the pairs and estimates a
 * JointNgramModel on the resulting unit sequences. It then labels the units the cuts use, copies
 * the model's states, token arcs, backoff arcs and final costs into a VectorFst, and trims,
 * arc-sorts and freezes it as a ConstFst. EvaluateG2pFst writes an FST to memory, loads it into
 * the engine's G2pFstDecoder and compares each best decoding with the reference phones by edit
 * distance; SplitHeldOut makes the train and test lists.
 */
#include "speech/tavo/voice_build/g2p_trainer.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"
#include "speech/tavo/voice_build/joint_ngram_model.h"

namespace speech {
namespace tavo {

using nlp_fst::StdArc;
using nlp_fst::TropicalWeight;

namespace {

// Levenshtein distance between two phone lists.
size_t EditDistance(const std::vector<std::string>& a,
                    const std::vector<std::string>& b) {
  // One row of the table: after row i, row[j] is the distance between the first i phones of a and
  // the first j of b. E.g. k s against k gives 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j - 1 before the loop overwrites it.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                         diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::unique_ptr<nlp_fst::ConstFst<StdArc>> TrainG2pFst(
    const std::vector<G2pPair>& pairs, const G2pTrainerOptions& options,
    G2pTrainingStats* stats) {
  if (options.order < 1 || options.order > 9) {
    TAVO_ERROR("G2P model order %d: must be 1 to 9", options.order);
    return nullptr;
  }
  stats->pairs = pairs.size();
  G2pAligner aligner;
  std::vector<std::vector<int>> sequences;
  std::vector<size_t> unalignable;
  // Align reports its own error.
  if (!aligner.Align(pairs, options.em_iterations, &sequences, &unalignable)) {
    return nullptr;
  }
  for (const size_t index : unalignable) {
    stats->unalignable.push_back(pairs[index].spelling);
  }
  JointNgramModel model;
  if (!model.Estimate(sequences, options.order)) {
    TAVO_ERROR("No training pair can be aligned");
    return nullptr;
  }
  const std::vector<G2pUnit>& units = aligner.units();
  std::vector<bool> used(units.size(), false);
  for (const std::vector<int>& sequence : sequences) {
    // Only units of some best cut count; the others get no symbols or labels below.
    for (const int u : sequence) used[static_cast<size_t>(u)] = true;
  }
  stats->units =
      static_cast<size_t>(std::count(used.begin(), used.end(), true));

  // Symbols of the units the cuts use, in byte order, so that the same
  // pairs give the same tables.
  std::set<std::string> letters, phone_symbols;
  for (size_t u = 0; u < units.size(); ++u) {
    if (!used[u]) continue;
    const G2pUnit& unit = units[u];
    for (const char c : unit.letters) letters.insert(std::string(1, c));
    if (!unit.phones.empty()) {
      // Two phones are joined into one symbol, e.g. "k s".
      phone_symbols.insert(string_utils::UnSplitString(unit.phones));
    }
  }
  nlp_fst::SymbolTable graphemes("graphemes");
  nlp_fst::SymbolTable phonemes("phonemes");
  // <eps> takes 0 first, so the symbols added without a key get 1, 2, ... in set order.
  graphemes.AddSymbol("<eps>", 0);
  phonemes.AddSymbol("<eps>", 0);
  for (const std::string& letter : letters) graphemes.AddSymbol(letter);
  for (const std::string& symbol : phone_symbols) phonemes.AddSymbol(symbol);
  std::vector<StdArc::Label> first_label(units.size()),
      second_label(units.size()), output_label(units.size());
  for (size_t u = 0; u < units.size(); ++u) {
    if (!used[u]) continue;
    first_label[u] = static_cast<StdArc::Label>(
        graphemes.Find(units[u].letters.substr(0, 1)));
    // 0 marks a one-letter unit in the arc loop.
    second_label[u] = units[u].letters.size() == 2
                          ? static_cast<StdArc::Label>(
                                graphemes.Find(units[u].letters.substr(1, 1)))
                          : 0;
    // A unit with no phones, such as a silent e, outputs epsilon.
    output_label[u] = units[u].phones.empty()
                          ? 0
                          : static_cast<StdArc::Label>(phonemes.Find(
                                string_utils::UnSplitString(units[u].phones)));
  }

  nlp_fst::VectorFst<StdArc> fst;
  const std::vector<JointNgramModel::State>& states = model.states();
  // FST state ids equal the model's state indices, so start() and the next states carry over
  // unchanged.
  for (size_t s = 0; s < states.size(); ++s) fst.AddState();
  fst.SetStart(model.start());
  for (size_t s = 0; s < states.size(); ++s) {
    const JointNgramModel::State& state = states[s];
    const auto from = static_cast<StdArc::StateId>(s);
    for (size_t t = 0; t < state.tokens.size(); ++t) {
      const auto u = static_cast<size_t>(state.tokens[t].first);
      const TropicalWeight cost(static_cast<float>(state.tokens[t].second));
      const auto to = static_cast<StdArc::StateId>(state.next[t]);
      if (second_label[u] == 0) {
        fst.AddArc(from, StdArc(first_label[u], output_label[u], cost, to));
      } else {
        // Each two-letter token gets its own middle state. The whole cost sits on the first arc,
        // and One() adds nothing on the second.
        const StdArc::StateId middle = fst.AddState();
        fst.AddArc(from, StdArc(first_label[u], 0, cost, middle));
        fst.AddArc(middle, StdArc(second_label[u], output_label[u],
                                  TropicalWeight::One(), to));
      }
    }
    // A negative backoff means the state has none.
    if (state.backoff >= 0) {
      fst.AddArc(from, StdArc(0, 0, static_cast<float>(state.backoff_cost),
                              static_cast<StdArc::StateId>(state.backoff)));
    }
    // A negative final cost means the state cannot end a word.
    if (state.final_cost >= 0.0) {
      fst.SetFinal(from, TropicalWeight(static_cast<float>(state.final_cost)));
    }
  }
  // Drops the states that lie on no path from the start to a final state, which renumbers the
  // rest.
  nlp_fst::Connect(&fst);
  // Sorted input labels let composition find a letter's arcs by search.
  nlp_fst::ArcSortMapper<StdArc, nlp_fst::ILabelCompare<StdArc>> sorter(
      fst, nlp_fst::ILabelCompare<StdArc>());
  nlp_fst::StateMap(&fst, &sorter);
  fst.SetInputSymbols(&graphemes);
  fst.SetOutputSymbols(&phonemes);
  // Counted after trimming, so the stats describe the FST that is returned.
  stats->states = static_cast<size_t>(fst.NumStates());
  stats->arcs = 0;
  for (StdArc::StateId s = 0; s < fst.NumStates(); ++s) {
    stats->arcs += fst.NumArcs(s);
  }
  return std::make_unique<nlp_fst::ConstFst<StdArc>>(fst);
}

bool EvaluateG2pFst(const nlp_fst::Fst<StdArc>& fst,
                    const std::vector<G2pPair>& test, G2pErrorRates* rates) {
  std::ostringstream file;
  // The FST goes through bytes and G2pFstDecoder::Load, so it is scored as the engine's decoder
  // sees it.
  if (!fst.Write(file,
                 nlp_fst::FstWriteOptions("g2p", true, true, true, true))) {
    TAVO_ERROR("Cannot write the G2P FST to memory");
    return false;
  }
  const std::string bytes = file.str();
  MemoryFileResourceImpl<SimpleFileResource> resource(
      bytes.data(), static_cast<int64_t>(bytes.size()));
  const TreeMap params;
  G2pFstDecoder decoder(params);
  if (!decoder.Load(&resource)) {
    TAVO_ERROR("Cannot load the G2P FST to evaluate it");
    return false;
  }
  for (const G2pPair& pair : test) {
    std::vector<std::string> symbols;
    // A failed decoding scores as an empty prediction, so every reference phone counts as an
    // error.
    if (!decoder.DecodeSingleBest(pair.spelling, true, nullptr, &symbols)) {
      symbols.clear();
    }
    // Symbols of two phones count as two.
    const std::vector<std::string> predicted =
        string_utils::SplitString(string_utils::UnSplitString(symbols), ' ');
    const size_t errors = EditDistance(predicted, pair.phones);
    // Adds to *rates without resetting it, so several calls accumulate.
    ++rates->words;
    if (errors != 0) ++rates->wrong_words;
    rates->phones += pair.phones.size();
    rates->phone_errors += errors;
  }
  return true;
}

void SplitHeldOut(const std::vector<G2pPair>& pairs, size_t every,
                  std::vector<G2pPair>* train, std::vector<G2pPair>* held_out) {
  // With every 3, the pairs at indices 2, 5, 8, ... (counted from 0) are held out; with every 0,
  // all pairs go to train.
  for (size_t i = 0; i < pairs.size(); ++i) {
    ((every > 0 && (i + 1) % every == 0) ? held_out : train)
        ->push_back(pairs[i]);
  }
}

}  // namespace tavo
}  // namespace speech
