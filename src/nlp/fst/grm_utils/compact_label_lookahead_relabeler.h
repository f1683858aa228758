// Relabels a freshly built look-ahead FST: the wrapped compact FST's labels
// on the side whose reachability data is present become their indices, the
// arcs are re-sorted on that side, and a new label-densifying compactor is
// made for the new labels. Used once, while a look-ahead FST is converted
// from a plain FST (nlp/fst/lib/lookahead_fst_register.cc).

#ifndef NLP_FST_GRM_UTILS_COMPACT_LABEL_LOOKAHEAD_RELABELER_H_
#define NLP_FST_GRM_UTILS_COMPACT_LABEL_LOOKAHEAD_RELABELER_H_

#include <set>
#include <string>

#include "nlp/fst/lib/add_on.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compact_fst.h"
#include "nlp/fst/lib/label_densifying_fst_register.h"
#include "nlp/fst/lib/label_reachable.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace grm_utils {
namespace internal {

class CompactLabelLookAheadRelabeler {
 public:
  // The labels of the set, relabeled through reachable when relabel is set
  // (in ascending order, so that new labels get indices in that order).
  static std::set<int> Relabel(const std::set<int>& labels,
                               LabelReachable* reachable, bool relabel) {
    if (!relabel) return labels;
    std::set<int> out;
    for (int label : labels) out.insert(reachable->Relabel(label));
    return out;
  }

  // Replaces *impl (whose only reference the caller holds) by a relabeled
  // implementation with the same type and add-on. False, *impl unchanged,
  // when the relabeled FST does not fit the compactor's fields or the
  // add-on holds no data.
  template <class Impl>
  static bool Run(Impl** impl) {
    using F = typename std::decay<decltype((*impl)->WrappedFst())>::type;
    AddOnPair* pair = (*impl)->GetAddOn();
    if (pair == nullptr ||
        (pair->First() == nullptr && pair->Second() == nullptr)) {
      return false;
    }
    const bool relabel_input = pair->First() != nullptr;
    VectorFst<StdArc> work((*impl)->WrappedFst());
    std::set<int> ilabels;
    std::set<int> olabels;
    CollectLabels(work, &ilabels, &olabels);
    LabelReachable reachable(relabel_input ? pair->First() : pair->Second());
    reachable.Relabel(&work, relabel_input);
    const typename F::Compactor compactor(
        Relabel(ilabels, &reachable, relabel_input),
        Relabel(olabels, &reachable, !relabel_input));
    if (reachable.Error()) return false;
    const F relabeled(work, compactor, CompactFstOptions());
    if (relabeled.Properties(kError, false)) return false;
    Impl* result = new Impl(relabeled, (*impl)->Type(), pair);
    if ((*impl)->DecrRefCount() == 0) delete *impl;
    *impl = result;
    return true;
  }
};

}  // namespace internal
}  // namespace grm_utils
}  // namespace nlp_fst

#endif  // NLP_FST_GRM_UTILS_COMPACT_LABEL_LOOKAHEAD_RELABELER_H_
