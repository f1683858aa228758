// The composition entry and the instances of the basic-filter compositions.

#include "nlp/fst/lib/compose.h"

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/compose_filter-inl.h"
#include "nlp/fst/lib/compose_fst-inl.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/lookahead_filter.h"
#include "nlp/fst/lib/lookahead_matcher.h"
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

// Copies the lazy composition of fst1 and fst2 over filter F and state
// table T into ofst: the assignment walks the lazy FST from its start
// state, which computes it; the lazy FST is released on return.
template <class M, class F, class T>
void ComposeWith(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
                 MutableFst<StdArc>* ofst) {
  // No byte limit: states already copied need not stay cached.
  const ComposeFstOptions<StdArc, M, F, T> opts(
      CacheImplOptions<DefaultCacheStore<StdArc>>(FLAGS_fst_default_cache_gc,
                                                  0));
  const ComposeFst<StdArc> composed(fst1, fst2, opts);
  *ofst = composed;
}

template <template <class, class> class F>
void ComposeWithFilter(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
                       MutableFst<StdArc>* ofst) {
  using M = Matcher<Fst<StdArc>>;
  ComposeWith<M, F<M, M>, GenericComposeStateTable<StdArc, CharFilterState>>(
      fst1, fst2, ofst);
}

// The automatic choice: the look-ahead stack on the side whose matcher can
// look ahead (operand 1's output side first), else the sequence filter.
void ComposeAuto(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
                 MutableFst<StdArc>* ofst) {
  MatchType side;
  {
    // The probe holders are not reused: the stack makes its own.
    const LookAheadHolder probe1(fst1, kMatchOutput);
    const LookAheadHolder probe2(fst2, kMatchInput);
    side = LookAheadMatchType(probe1, probe2);
  }
  if (side == kMatchInput) {
    VLOG(2) << "ComposeFst: Lookahead on fst2";
    ComposeWith<LookAheadHolder, LookAheadSequenceStack,
                LookAheadComposeStateTable>(fst1, fst2, ofst);
  } else if (side == kMatchOutput) {
    VLOG(2) << "ComposeFst: Lookahead on fst1";
    ComposeWith<LookAheadHolder, LookAheadAltSequenceStack,
                LookAheadComposeStateTable>(fst1, fst2, ofst);
  } else {
    VLOG(2) << "ComposeFst: Default composition (no look-ahead)";
    ComposeWithFilter<SequenceComposeFilter>(fst1, fst2, ofst);
  }
}

}  // namespace

void Compose(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
             MutableFst<StdArc>* ofst, const ComposeOptions& opts) {
  switch (opts.filter_type) {
    case kComposeAutoFilter:
      ComposeAuto(fst1, fst2, ofst);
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
