// The composition entry and the instances of the basic-filter compositions.

#include "nlp/fst/lib/compose.h"

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/compose_filter-inl.h"
#include "nlp/fst/lib/compose_fst-inl.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

template class NullComposeFilter<Matcher<Fst<StdArc>>>;
template class SequenceComposeFilter<Matcher<Fst<StdArc>>>;
template class AltSequenceComposeFilter<Matcher<Fst<StdArc>>>;
template class MatchComposeFilter<Matcher<Fst<StdArc>>>;

template class ComposeFstImplBase<StdArc>;
template class ComposeFst<StdArc>;
NLP_FST_COMPOSE_FST_INSTANCE(, NullComposeFilter)
NLP_FST_COMPOSE_FST_INSTANCE(, SequenceComposeFilter)
NLP_FST_COMPOSE_FST_INSTANCE(, AltSequenceComposeFilter)
NLP_FST_COMPOSE_FST_INSTANCE(, MatchComposeFilter)

namespace {

// Copies the composition of fst1 and fst2 over filter F into ofst: the
// assignment walks the lazy FST from its start state, which computes it;
// the lazy FST is released on return.
template <template <class, class> class F>
void ComposeWithFilter(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
                       MutableFst<StdArc>* ofst) {
  using M = Matcher<Fst<StdArc>>;
  using Filter = F<M, M>;
  using Table = GenericComposeStateTable<StdArc, CharFilterState>;
  // No byte limit: states already copied need not stay cached.
  const ComposeFstOptions<StdArc, M, Filter, Table> opts(
      CacheImplOptions<DefaultCacheStore<StdArc>>(FLAGS_fst_default_cache_gc,
                                                  0));
  const ComposeFst<StdArc> composed(fst1, fst2, opts);
  *ofst = composed;
}

}  // namespace

void Compose(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
             MutableFst<StdArc>* ofst, const ComposeOptions& opts) {
  switch (opts.filter_type) {
    case kComposeAutoFilter:
      // No operand of the types built so far looks ahead.
      VLOG(2) << "ComposeFst: Default composition (no look-ahead)";
      ComposeWithFilter<SequenceComposeFilter>(fst1, fst2, ofst);
      break;
    case kComposeNullFilter:
      ComposeWithFilter<NullComposeFilter>(fst1, fst2, ofst);
      break;
    case kComposeSequenceFilter:
      ComposeWithFilter<SequenceComposeFilter>(fst1, fst2, ofst);
      break;
    case kComposeAltSequenceFilter:
      ComposeWithFilter<AltSequenceComposeFilter>(fst1, fst2, ofst);
      break;
    case kComposeMatchFilter:
      ComposeWithFilter<MatchComposeFilter>(fst1, fst2, ofst);
      break;
    default:
      // Leaving the old content would pass stale states off as the result.
      FSTERROR() << "Compose: Unknown filter type: " << opts.filter_type;
      ofst->DeleteStates();
      ofst->SetProperties(kError, kError);
      return;
  }
  if (opts.connect) Connect(ofst);
}

}  // namespace nlp_fst
