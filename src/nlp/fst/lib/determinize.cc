// Determinization, instantiated for the standard arc and, inside the
// transducer road, the restricted Gallic arc.

#include "nlp/fst/lib/determinize.h"

#include "nlp/fst/lib/determinize-inl.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/prune.h"

namespace nlp_fst {

// Explicit instantiations for the standard arc and for the restricted Gallic arc that
// DeterminizeFstImpl's pipeline determinizes.
template class DefaultDeterminizeStateTable<TropicalWeight>;
template class DefaultDeterminizeStateTable<RestrictGallicWeight>;
template class internal::DeterminizeFstImplBase<StdArc>;
template class internal::DeterminizeFstImplBase<RestrictGallicArc>;
template class internal::DeterminizeFsaImpl<
    StdArc, DefaultCommonDivisor<TropicalWeight>>;
template class internal::DeterminizeFsaImpl<
    RestrictGallicArc,
    GallicCommonDivisor<int, TropicalWeight, kRestrictedString>>;
template class internal::DeterminizeFstImpl<StdArc>;
template class DeterminizeFst<StdArc>;
template class DeterminizeFst<RestrictGallicArc>;
template class CacheStateIterator<DeterminizeFst<StdArc>>;
template class CacheStateIterator<DeterminizeFst<RestrictGallicArc>>;

// A threshold prunes the copied result in place, for acceptors and
// transducers alike.
void DeterminizeInto(const Fst<StdArc>& fst, MutableFst<StdArc>* out,
                     const DeterminizeIntoOptions& opts) {
  // The cache follows the default garbage-collection flag with a limit of 0.
  const DeterminizeFstOptions det_opts(
      CacheOptions(FLAGS_fst_default_cache_gc, 0), opts.quantize_delta,
      opts.final_arc_label);
  *out = DeterminizeFst<StdArc>(fst, det_opts);
  // A Zero() weight together with kNoStateId states means no threshold is set, so the copy is left
  // unpruned.
  if (opts.prune_weight == TropicalWeight::Zero() &&
      opts.prune_states == kNoStateId) {
    return;
  }
  // Pruning works in place on out with a filter that accepts any arc.
  Prune(out, PruneOptions<StdArc, AnyArcFilter<StdArc>>(opts.prune_weight,
                                                        opts.prune_states));
}

}  // namespace nlp_fst
