/*
 * Registers the ten look-ahead FST types, each with a converter that builds it from any tropical
 * FST. The converter collects both sides' labels to build the densifying compact FST. Input and
 * output matchers then compute reachability over it, both results are attached as an add-on pair,
 * and the looked-ahead side is relabeled. Any failing step yields null, with an error logged for
 * the reachability and relabeling steps.
 */
#include "nlp/fst/lib/lookahead_fst_register.h"

#include <cstdint>
#include <memory>
#include <set>

#include "logging/decoder_logger.h"
#include "nlp/fst/grm_utils/compact_label_lookahead_relabeler.h"
#include "nlp/fst/lib/compact_fst_register-inl.h"
#include "nlp/fst/lib/label_densifying_fst_register.h"
#include "nlp/fst/lib/lookahead_fst.h"

namespace nlp_fst {
namespace {

// Builds a look-ahead FST of type L from fst: the wrapped compact FST, the
// reachability of the looked-ahead side computed by that side's matcher,
// and the relabeling of that side.
template <class L>
Fst<StdArc>* ConvertLookAhead(const Fst<StdArc>& fst) {
  using F = typename L::FST;
  using M = typename L::Matcher;
  std::set<StdArc::Label> ilabels;
  std::set<StdArc::Label> olabels;
  CollectLabels(fst, &ilabels, &olabels);
  const F compact(fst, typename F::Compactor(ilabels, olabels),
                  CompactFstOptions());
  if (compact.Properties(kError, false)) return nullptr;
  const M imatcher(compact, kMatchInput, nullptr, true);
  const M omatcher(compact, kMatchOutput, nullptr, true);
  if (imatcher.Properties(0) & kError || omatcher.Properties(0) & kError) {
    LOG(ERROR) << "ConvertLookAhead: Reachability failed for " << L().Type();
    return nullptr;
  }
  AddOnPair* pair =
      new AddOnPair(imatcher.ReachabilityData(), omatcher.ReachabilityData());
  auto* impl = new typename L::Impl(compact, L().Type(), pair);
  ReleaseAddOn(pair);
  if (!grm_utils::internal::CompactLabelLookAheadRelabeler::Run(&impl)) {
    LOG(ERROR) << "ConvertLookAhead: Relabeling failed for " << L().Type();
    // On a failed relabel the impl is deleted only if this was its last reference.
    if (impl->DecrRefCount() == 0) delete impl;
    return nullptr;
  }
  return new L(impl);
}

template <class L>
void Register(FstRegister<StdArc>* reg) {
  internal::RegisterCompact<L>(reg, &ConvertLookAhead<L>);
}

template <class IL, class OL>
void RegisterBoth(FstRegister<StdArc>* reg) {
  Register<StdILabelLookAheadFst<IL, OL>>(reg);
  Register<StdOLabelLookAheadFst<IL, OL>>(reg);
}

}  // namespace

// Two types per width pair, input and output look-ahead, over the five pairs instantiated in
// lookahead_fst.h.
void RegisterLookAheadFstTypes(FstRegister<StdArc>* reg) {
  RegisterBoth<uint8_t, uint8_t>(reg);
  RegisterBoth<uint8_t, uint16_t>(reg);
  RegisterBoth<uint16_t, uint8_t>(reg);
  RegisterBoth<uint16_t, uint16_t>(reg);
  RegisterBoth<uint32_t, uint32_t>(reg);
}

}  // namespace nlp_fst
