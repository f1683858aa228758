/*
 * Implements G2pFstDecoder by forwarding to a G2pFstDecoderImpl, which holds the loaded FST and
 * points at the grapheme and phoneme symbol tables stored in it. Load must succeed before
 * DecodeSingleBest. After a failed Load, fst_ or the table pointers are null, so decoding logs an
 * error and returns false. Decoding turns the spelling into a linear acceptor of grapheme labels,
 * with Hangul split into jamo for ko-KR, and composes it lazily with the FST and an optional
 * output constraint. It then takes the single cheapest path, keeps only its output side, drops
 * epsilons, puts the states in path order and appends each arc's phoneme symbol.
 */
#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"

#include <cstdint>
#include <cwctype>
#include <iterator>
#include <limits>

#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/project.h"
#include "nlp/fst/lib/queue.h"
#include "nlp/fst/lib/rmepsilon.h"
#include "nlp/fst/lib/shortest_path.h"
#include "nlp/fst/lib/state_sort.h"
#include "nlp/fst/lib/string.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/top_order_visitor.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/compact_fst.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/common/i18n/utf32_utils.h"
#include "speech/tavo/engine/common/i18n/utf8_util.h"

namespace speech {
namespace tavo {

using nlp_fst::StdArc;
using nlp_fst::SymbolTable;
using nlp_fst::TropicalWeight;

// Keeps the address of the TreeMap it is given, so that TreeMap has to outlive the decoder.
class G2pFstDecoderImpl {
 public:
  explicit G2pFstDecoderImpl(const TreeMap& params) : params_(&params) {
    const std::string* language = typed_params::String(params, "language");
    // A missing "language" key gives null, and then no decomposition is done.
    decompose_hangul_ = language != nullptr && *language == "ko-KR";
  }

  bool Load(FileResource* file);
  bool DecodeSingleBest(const std::string& spelling,
                        bool skip_unknown_graphemes,
                        const nlp_fst::Fst<StdArc>* output_constraint,
                        std::vector<std::string>* phonemes) const;

 private:
  // The grapheme key of one character, retried in lower case; -1 if none.
  int64_t GraphemeKey(const std::string& character) const;

  const TreeMap* params_;
  std::unique_ptr<nlp_fst::Fst<StdArc>> fst_;
  // Points into fst_'s tables. Load sets these to null when a later check fails, so
  // DecodeSingleBest refuses to run.
  const SymbolTable* grapheme_symbols_ = nullptr;
  const SymbolTable* phoneme_symbols_ = nullptr;
  bool decompose_hangul_ = false;
};

bool G2pFstDecoderImpl::Load(FileResource* file) {
  // reset frees any FST from an earlier Load, so a failed reload leaves fst_ null.
  fst_.reset(compat::LoadFst(file));
  if (fst_ == nullptr) {
    TAVO_ERROR("fst_g2p: FST not loaded from file.");
    return false;
  }
  grapheme_symbols_ = fst_->InputSymbols();
  if (grapheme_symbols_ == nullptr) {
    TAVO_ERROR("fst_g2p: FST does not contain grapheme symbols.");
    return false;
  }
  phoneme_symbols_ = fst_->OutputSymbols();
  if (phoneme_symbols_ == nullptr) {
    TAVO_ERROR("fst_g2p: FST does not contain phoneme symbols.");
    grapheme_symbols_ = nullptr;
    return false;
  }
  // Acceptor labels are 32 bits: a wider grapheme key could not be matched.
  for (size_t i = 0; i < grapheme_symbols_->NumSymbols(); ++i) {
    // Walks the table by position, because keys need not be consecutive: a key of 1 << 33 can sit
    // next to small ones.
    const int64_t key = grapheme_symbols_->GetNthKey(static_cast<int>(i));
    if (key > std::numeric_limits<int32_t>::max()) {
      TAVO_ERROR("fst_g2p: grapheme key %lld does not fit a label.",
                 static_cast<long long>(key));
      grapheme_symbols_ = nullptr;
      phoneme_symbols_ = nullptr;
      return false;
    }
  }
  TAVO_INFO("g2p FST: %d graphemes, %d phonemes (with special symbols)",
            static_cast<int>(grapheme_symbols_->NumSymbols()),
            static_cast<int>(phoneme_symbols_->NumSymbols()));
  return true;
}

int64_t G2pFstDecoderImpl::GraphemeKey(const std::string& character) const {
  const int64_t key = grapheme_symbols_->Find(character);
  if (key >= 0) return key;
  // The retry applies only to a single code point that towlower changes. For example, "B" missing
  // from the table is looked up again as "b". If the character is already lower case, there is
  // nothing to retry.
  std::vector<int> code_points;
  if (!nlp_fst::UTF8StringToLabels(character, &code_points) ||
      code_points.size() != 1) {
    return -1;
  }
  const int lower = static_cast<int>(std::towlower(code_points[0]));
  if (lower == code_points[0]) return -1;
  std::string lowered;
  if (!nlp_fst::LabelsToUTF8String({lower}, &lowered)) return -1;
  return grapheme_symbols_->Find(lowered);
}

bool G2pFstDecoderImpl::DecodeSingleBest(
    const std::string& spelling, bool skip_unknown_graphemes,
    const nlp_fst::Fst<StdArc>* output_constraint,
    std::vector<std::string>* phonemes) const {
  // Any of the three being null means that Load has not succeeded.
  if (fst_ == nullptr || grapheme_symbols_ == nullptr ||
      phoneme_symbols_ == nullptr) {
    TAVO_ERROR("fst_g2p: decoding \"%s\" without a loaded FST",
               spelling.c_str());
    return false;
  }
  // 1. Hangul syllables become their conjoining jamo.
  std::string text = spelling;
  // A syllable decomposes into two or three jamo, hence room for three per code point. Code points
  // that are not Hangul pass through unchanged.
  if (decompose_hangul_) {
    std::vector<int> code_points;
    nlp_fst::UTF8StringToLabels(spelling, &code_points);
    std::vector<int> jamo;
    jamo.reserve(code_points.size() * 3);
    for (int c : code_points) {
      Utf32Utils::DecomposeHangeulChar(c, std::back_inserter(jamo));
    }
    text.clear();
    nlp_fst::LabelsToUTF8String(jamo, &text);
  }
  // 2.-3. One grapheme label per known character.
  std::vector<StdArc::Label> labels;
  for (const std::string& character :
       Utf8UnicodeConverter::Utf8StringToVector(text)) {
    const int64_t key = GraphemeKey(character);
    // -1 means that neither the character nor its lower case is in the grapheme table.
    if (key < 0) {
      // The character is simply dropped. If every character is dropped, the acceptor accepts only
      // the empty string and nothing is appended.
      if (skip_unknown_graphemes) continue;
      TAVO_ERROR("spelling \"%s\": Symbol \"%s\" has negative ID (invalid) !",
                 text.c_str(), character.c_str());
      TAVO_ERROR("fst_g2p: Failed to construct input acceptor for \"%s\"",
                 spelling.c_str());
      // *phonemes is untouched here, because nothing is appended before the search.
      return false;
    }
    labels.push_back(static_cast<StdArc::Label>(key));
  }
  // 4. The linear acceptor of the labels.
  nlp_fst::VectorFst<StdArc> acceptor;
  // State i leads to state i + 1 on labels[i] at weight One. For "bob" that gives states 0 to 3,
  // with 3 final. With no labels, state 0 is both start and final.
  acceptor.AddState();
  acceptor.SetStart(0);
  for (size_t i = 0; i < labels.size(); ++i) {
    acceptor.AddState();
    acceptor.AddArc(static_cast<StdArc::StateId>(i),
                    StdArc(labels[i], labels[i], TropicalWeight::One(),
                           static_cast<StdArc::StateId>(i + 1)));
  }
  acceptor.SetFinal(static_cast<StdArc::StateId>(labels.size()),
                    TropicalWeight::One());
  // The labels are grapheme keys on both sides, which matches the FST's input table for
  // composition.
  acceptor.SetInputSymbols(grapheme_symbols_);
  acceptor.SetOutputSymbols(grapheme_symbols_);
  // 5. Lazy composition, with the cache collected as it goes.
  const nlp_fst::CacheOptions cache_options(FLAGS_fst_default_cache_gc, 0);
  // The composition is expanded only where the shortest-path search visits it.
  nlp_fst::ComposeFst<StdArc> composed(acceptor, *fst_, cache_options);
  std::unique_ptr<nlp_fst::ComposeFst<StdArc>> constrained;
  const nlp_fst::Fst<StdArc>* lattice = &composed;
  // The constraint is applied to the phoneme side. A constraint that accepts nothing leaves no
  // path, which still returns true with nothing appended.
  if (output_constraint != nullptr) {
    constrained.reset(new nlp_fst::ComposeFst<StdArc>(
        composed, *output_constraint, cache_options));
    lattice = constrained.get();
  }
  // 6. The single best path.
  nlp_fst::VectorFst<StdArc> path;
  std::vector<TropicalWeight> distance;
  nlp_fst::NaturalShortestFirstQueue<TropicalWeight> queue(distance);
  // The queue pops states by the distances that ShortestPath fills into `distance`. The final 1
  // asks for a single path.
  nlp_fst::ShortestPath(*lattice, &path, &distance,
                        static_cast<nlp_fst::QueueBase*>(&queue), 1);
  // 7. Its output side, without epsilons, states in path order.
  nlp_fst::ProjectMapper<StdArc> project(nlp_fst::kProjectOutput);
  // Copies output labels onto input labels, so the path becomes an acceptor of phoneme labels, and
  // the next line sets its input table to match.
  nlp_fst::ArcMap(&path, &project);
  path.SetInputSymbols(path.OutputSymbols());
  // Drops arcs whose phoneme is epsilon: the prefix arcs of multi-character rules and rules with
  // an empty output. With such a rule for the apostrophe, "o'" yields only "ao".
  nlp_fst::RmEpsilon(&path, true, TropicalWeight::Zero(), -1, 1.0f / 1024);
  std::vector<StdArc::StateId> order;
  bool acyclic = false;
  nlp_fst::TopOrderVisitor<StdArc> visitor(&order, &acyclic);
  // The state numbers that ShortestPath gives need not follow the path. The topological order is
  // applied only when the visitor finds no cycle, so reading states 0, 1, 2 in turn gives the
  // phonemes in spelling order.
  nlp_fst::DfsVisit(path, &visitor, nlp_fst::AnyArcFilter<StdArc>());
  if (acyclic) nlp_fst::StateSort(&path, order);
  // 8. The phoneme symbols along the path.
  for (StdArc::StateId s = 0; s < path.NumStates(); ++s) {
    for (nlp_fst::ArcIterator<nlp_fst::Fst<StdArc>> aiter(path, s);
         !aiter.Done(); aiter.Next()) {
      const StdArc::Label label = aiter.Value().olabel;
      const std::string symbol = phoneme_symbols_->Find(int64_t{label});
      // An empty string means the label is not in the phoneme table. Phonemes already appended for
      // earlier arcs stay in *phonemes.
      if (symbol.empty()) {
        TAVO_ERROR("fst_g2p: Arc %d has no corresponding output symbol",
                   static_cast<int>(label));
        return false;
      }
      phonemes->push_back(symbol);
    }
  }
  return true;
}

// impl_ is always created here, so the forwarding methods below need no null check.
G2pFstDecoder::G2pFstDecoder(const TreeMap& params)
    : impl_(new G2pFstDecoderImpl(params)) {}

// Defined here, where G2pFstDecoderImpl is complete, so that unique_ptr can delete it.
G2pFstDecoder::~G2pFstDecoder() = default;

bool G2pFstDecoder::Load(FileResource* file) { return impl_->Load(file); }

bool G2pFstDecoder::DecodeSingleBest(
    const std::string& spelling, bool skip_unknown_graphemes,
    const nlp_fst::Fst<StdArc>* output_constraint,
    std::vector<std::string>* phonemes) const {
  return impl_->DecodeSingleBest(spelling, skip_unknown_graphemes,
                                 output_constraint, phonemes);
}

}  // namespace tavo
}  // namespace speech
