/*
 * Defines the out-of-line members of the three look-ahead filter layers. Each layer first calls
 * the layer it wraps and acts only on pairs that layer let through. The weight layer reads
 * LookAheadArc and the look-ahead matcher's weight, both set by the inner layer's FilterArc on the
 * same pair, so it must run after that call. SetState must come before FilterArc and FilterFinal
 * for a state, because the outer two layers keep that state in fs_ and the label layer also resets
 * its multi-epsilon labels there.
 */
#ifndef NLP_FST_LIB_LOOKAHEAD_FILTER_INL_H_
#define NLP_FST_LIB_LOOKAHEAD_FILTER_INL_H_

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/lookahead_filter.h"
#include "nlp/fst/lib/multi_eps_matcher-inl.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

namespace internal {

// The property bits that stay true when the look-ahead side's labels and
// the weights are rewritten.
constexpr uint64_t kLookAheadOutputProperties = 0x00003FFC330C0007ULL;
// Properties uses this mask when the look-ahead is on operand 2's input labels, and the output
// mask when it is on operand 1's output labels.
constexpr uint64_t kLookAheadInputProperties = 0x00003FFCCC300007ULL;

}  // namespace internal

// lookahead_type_ must exist before selector_ and flags_ are built; the member declaration order
// ensures this. flags_ come from the look-ahead side's matcher: operand 1's for kMatchOutput,
// otherwise operand 2's. The selector copy-constructs both matchers, so the look-ahead runs on its
// own copies.
template <class F>
LookAheadComposeFilter<F>::LookAheadComposeFilter(const FST1& fst1,
                                                  const FST2& fst2,
                                                  Matcher1* matcher1,
                                                  Matcher2* matcher2)
    : filter_(fst1, fst2, matcher1, matcher2),
      lookahead_type_(
          LookAheadMatchType(*filter_.GetMatcher1(), *filter_.GetMatcher2())),
      selector_(*filter_.GetMatcher1(), *filter_.GetMatcher2(),
                lookahead_type_),
      flags_(lookahead_type_ == kMatchOutput ? filter_.GetMatcher1()->Flags()
                                             : filter_.GetMatcher2()->Flags()) {
  // Construction goes on after the error; Properties then reports kError for the composition.
  if (lookahead_type_ == kMatchNone) {
    FSTERROR() << "LookAheadComposeFilter: 1st argument cannot "
               << "match/look-ahead on output labels and 2nd argument "
               << "cannot match/look-ahead on input labels.";
  }
  InitLookAhead(false);
}

// The selector is rebuilt from this copy's own sequence-filter matchers rather than from filter's
// selector.
template <class F>
LookAheadComposeFilter<F>::LookAheadComposeFilter(
    const LookAheadComposeFilter& filter, bool safe)
    : filter_(filter.filter_, safe),
      lookahead_type_(filter.lookahead_type_),
      selector_(*filter_.GetMatcher1(), *filter_.GetMatcher2(),
                lookahead_type_),
      flags_(filter.flags_) {
  // Same setup as the first constructor, but InitLookAheadFst is told it works on a copy.
  InitLookAhead(true);
}

// Only a matcher whose LookAheadCheck is true is given the other operand's FST; otherwise the
// matcher is left unset.
template <class F>
void LookAheadComposeFilter<F>::InitLookAhead(bool copy) {
  Matcher1* matcher = selector_.GetMatcher();
  if (matcher->LookAheadCheck()) {
    matcher->InitLookAheadFst(selector_.GetFst(), copy);
  }
}

// lookahead_arc_ is cleared first, so LookAheadArc reports false for pairs the sequence filter
// blocks or that skip the look-ahead.
template <class F>
typename LookAheadComposeFilter<F>::FilterState
LookAheadComposeFilter<F>::FilterArc(Arc* arc1, Arc* arc2) {
  lookahead_arc_ = false;
  const FilterState fs = filter_.FilterArc(arc1, arc2);
  if (fs == FilterState::NoState()) return FilterState::NoState();
  return LookAheadOutput() ? LookAheadFilterArc(arc1, arc2, fs)
                           : LookAheadFilterArc(arc2, arc1, fs);
}

// Looks ahead only if the flags allow it for this label: nonzero labels need
// kMatcherLookAheadLabels, and epsilons (0) need kMatcherLookAheadEpsilons. Example: output side,
// arc1 olabel 5, flags without kMatcherLookAheadLabels; fs comes back unchanged and lookahead_arc_
// stays false.
template <class F>
typename LookAheadComposeFilter<F>::FilterState
LookAheadComposeFilter<F>::LookAheadFilterArc(Arc* arca, Arc* arcb,
                                              const FilterState& fs) {
  const Label label = LookAheadOutput() ? arca->olabel : arca->ilabel;
  if (label != 0 && !(flags_ & kMatcherLookAheadLabels)) return fs;
  if (label == 0 && !(flags_ & kMatcherLookAheadEpsilons)) return fs;
  // Set before the check, so LookAheadArc is true even when the pair is then blocked.
  lookahead_arc_ = true;
  Matcher1* matcher = selector_.GetMatcher();
  // The matcher sits at arc a's destination and is asked whether arc b's destination in the other
  // FST can go on from there. A false answer blocks the pair.
  matcher->SetState(arca->nextstate);
  return matcher->LookAheadFst(selector_.GetFst(), arcb->nextstate)
             ? fs
             : FilterState::NoState();
}

template <class F>
uint64_t LookAheadComposeFilter<F>::Properties(uint64_t props) const {
  // A look-ahead that failed to start (an operand not sorted for it)
  // would silently drop every pair: it is reported as an error.
  if (lookahead_type_ == kMatchNone ||
      (selector_.GetMatcher()->Properties(0) & kError)) {
    props |= kError;
  }
  // The mask is picked by side, matching the side whose labels the look-ahead rewrites.
  return props & (LookAheadOutput() ? internal::kLookAheadOutputProperties
                                    : internal::kLookAheadInputProperties);
}

// Without kMatcherPushWeights every pushed weight is One, so arcs and final weights pass
// unchanged.
template <class F>
typename PushWeightsComposeFilter<F>::FilterState
PushWeightsComposeFilter<F>::FilterArc(Arc* arc1, Arc* arc2) {
  const FilterState1 fs1 = filter_.FilterArc(arc1, arc2);
  if (fs1 == FilterState1::NoState()) return FilterState::NoState();
  if (!(LookAheadFlags() & kMatcherPushWeights)) {
    return FilterState(fs1, FilterState2(Weight::One()));
  }
  // lweight is the look-ahead weight only when the inner layer really looked ahead on this pair.
  // Otherwise it is One, and the arc just pays back what was pushed.
  const Weight lweight = filter_.LookAheadArc()
                             ? GetSelector().GetMatcher()->LookAheadWeight()
                             : Weight::One();
  const Weight& pushed = fs_.GetState2().GetWeight();
  // The arc carries the weight pushed into the next state and gives back the one pushed into the
  // current state. Tropical example (Times adds, Divide subtracts): arc 2, lweight 3, pushed 1
  // gives 2+3-1 = 4.
  arc2->weight = Divide(Times(arc2->weight, lweight), pushed);
  // The state keeps the weight rounded so that near-equal pushes share it;
  // the arc keeps the exact one.
  return FilterState(fs1, FilterState2(lweight.Quantize(kDelta)));
}

// A final weight gives back the weight pushed into its state, as the arcs leaving it do. Zero (not
// final) is left alone.
template <class F>
void PushWeightsComposeFilter<F>::FilterFinal(Weight* weight1,
                                              Weight* weight2) const {
  filter_.FilterFinal(weight1, weight2);
  if (!(LookAheadFlags() & kMatcherPushWeights) || *weight1 == Weight::Zero()) {
    return;
  }
  *weight1 = Divide(*weight1, fs_.GetState2().GetWeight());
}

// The multi-epsilon matchers wrap the sequence filter's holders and the FSTs those holders carry.
// filter_ must be declared before fst1_, fst2_ and both matchers. The look-ahead side's matcher
// treats the pending label as epsilon; the other side's matcher treats it as its implicit
// self-loop.
template <class F>
PushLabelsComposeFilter<F>::PushLabelsComposeFilter(const FST1& fst1,
                                                    const FST2& fst2,
                                                    Holder1* holder1,
                                                    Holder2* holder2)
    : filter_(fst1, fst2, holder1, holder2),
      fst1_(&filter_.GetMatcher1()->GetFst()),
      fst2_(&filter_.GetMatcher2()->GetFst()),
      matcher1_(*fst1_, kMatchOutput, MultiEpsFlags1(), filter_.GetMatcher1(),
                false),
      matcher2_(*fst2_, kMatchInput, MultiEpsFlags2(), filter_.GetMatcher2(),
                false) {}

// Delegating with null holders makes the sequence filter build its own. The given matchers are
// then deleted unused; deleting null does nothing.
template <class F>
PushLabelsComposeFilter<F>::PushLabelsComposeFilter(const FST1& fst1,
                                                    const FST2& fst2,
                                                    Matcher1* matcher1,
                                                    Matcher2* matcher2)
    : PushLabelsComposeFilter(fst1, fst2, static_cast<Holder1*>(nullptr),
                              static_cast<Holder2*>(nullptr)) {
  delete matcher1;
  delete matcher2;
}

// The matchers are rebuilt around this copy's holders, not copied. fs_ and narcsa_ start fresh
// until SetState.
template <class F>
PushLabelsComposeFilter<F>::PushLabelsComposeFilter(
    const PushLabelsComposeFilter& filter, bool safe)
    : filter_(filter.filter_, safe),
      fst1_(&filter_.GetMatcher1()->GetFst()),
      fst2_(&filter_.GetMatcher2()->GetFst()),
      matcher1_(*fst1_, kMatchOutput, MultiEpsFlags1(), filter_.GetMatcher1(),
                false),
      matcher2_(*fst2_, kMatchInput, MultiEpsFlags2(), filter_.GetMatcher2(),
                false) {}

// With label pushing on, this records the arc count of arc a's source state for
// PushedLabelFilterArc. It also makes the pending label, if any, the only multi-epsilon label of
// both matchers.
template <class F>
void PushLabelsComposeFilter<F>::SetState(StateId s1, StateId s2,
                                          const FilterState& fs) {
  fs_ = fs;
  filter_.SetState(s1, s2, fs.GetState1());
  if (!(LookAheadFlags() & kMatcherPushLabels)) return;
  narcsa_ = LookAheadOutput() ? fst1_->NumArcs(s1) : fst2_->NumArcs(s2);
  matcher1_.ClearMultiEpsLabels();
  matcher2_.ClearMultiEpsLabels();
  const Label pending = fs.GetState2().GetState();
  // kNoLabel means nothing is pending, so neither matcher keeps an extra epsilon label.
  if (pending != kNoLabel) {
    matcher1_.AddMultiEpsLabel(pending);
    matcher2_.AddMultiEpsLabel(pending);
  }
}

// There are three cases: pushing off, a label pending, or none pending. While a label is pending
// the inner layers are skipped, so neither sequence filtering nor weight pushing sees these pairs.
template <class F>
typename PushLabelsComposeFilter<F>::FilterState
PushLabelsComposeFilter<F>::FilterArc(Arc* arc1, Arc* arc2) {
  if (!(LookAheadFlags() & kMatcherPushLabels)) {
    return FilterState(filter_.FilterArc(arc1, arc2), FilterState2(kNoLabel));
  }
  const Label pending = fs_.GetState2().GetState();
  if (pending != kNoLabel) {
    return LookAheadOutput() ? PushedLabelFilterArc(arc1, arc2, pending)
                             : PushedLabelFilterArc(arc2, arc1, pending);
  }
  const FilterState1 fs1 = filter_.FilterArc(arc1, arc2);
  if (fs1 == FilterState1::NoState()) return FilterState::NoState();
  // A push needs the look-ahead matcher set up by the inner layer for this pair, which happened
  // only if LookAheadArc is true.
  if (!filter_.LookAheadArc()) return FilterState(fs1, FilterState2(kNoLabel));
  return LookAheadOutput() ? PushLabelFilterArc(arc1, arc2, fs1)
                           : PushLabelFilterArc(arc2, arc1, fs1);
}

// Pushes only when labelb is 0 and, under kMatcherPushFromEpsilonsOnly, labela too; otherwise the
// pair passes unpushed. Example: output side, both labels 0, prefix 7:9 to q. arc1's olabel
// becomes 7, arc2 becomes 7:9 to q with the prefix weight multiplied in, and 7 is pending.
template <class F>
typename PushLabelsComposeFilter<F>::FilterState
PushLabelsComposeFilter<F>::PushLabelFilterArc(Arc* arca, Arc* arcb,
                                               const FilterState1& fs1) const {
  const bool output = LookAheadOutput();
  Label& labela = output ? arca->olabel : arca->ilabel;
  const Label labelb = output ? arcb->olabel : arcb->ilabel;
  const FilterState none(fs1, FilterState2(kNoLabel));
  if (labelb != 0) return none;
  if (labela != 0 && (LookAheadFlags() & kMatcherPushFromEpsilonsOnly)) {
    return none;
  }
  Arc prefix;
  if (!filter_.GetSelector().GetMatcher()->LookAheadPrefix(&prefix)) {
    return none;
  }
  labela = output ? prefix.ilabel : prefix.olabel;
  arcb->ilabel = prefix.ilabel;
  arcb->olabel = prefix.olabel;
  arcb->weight = Times(arcb->weight, prefix.weight);
  arcb->nextstate = prefix.nextstate;
  return FilterState(fs1, FilterState2(labela));
}

template <class F>
typename PushLabelsComposeFilter<F>::FilterState
PushLabelsComposeFilter<F>::PushedLabelFilterArc(Arc* arca, Arc* arcb,
                                                 Label label) const {
  const bool output = LookAheadOutput();
  Label& labela = output ? arca->olabel : arca->ilabel;
  const Label labelb = output ? arcb->ilabel : arcb->olabel;
  // Only the other operand's implicit loop may go with a pending label.
  if (labelb != kNoLabel) return FilterState::NoState();
  // Arc a now produces the label the other operand already consumed. The label becomes epsilon and
  // the state returns to Start, dropping the pending label.
  if (labela == label) {
    labela = 0;
    return Start();
  }
  // Any other nonzero label on arc a cannot match the pending one.
  if (labela != 0) return FilterState::NoState();
  // An epsilon move of the look-ahead operand carries the label along when
  // the destination can still produce it.
  if (narcsa_ == 1) return fs_;
  Holder1* matcher = filter_.GetSelector().GetMatcher();
  // Asks whether the pending label is still reachable from arc a's destination.
  matcher->SetState(arca->nextstate);
  return matcher->LookAheadLabel(label) ? fs_ : FilterState::NoState();
}

// The test reads fs_, so SetState for this state must come first.
template <class F>
void PushLabelsComposeFilter<F>::FilterFinal(Weight* weight1,
                                             Weight* weight2) const {
  filter_.FilterFinal(weight1, weight2);
  if ((LookAheadFlags() & kMatcherPushLabels) && *weight1 != Weight::Zero() &&
      fs_.GetState2().GetState() != kNoLabel) {
    *weight1 = Weight::Zero();  // a state with a pending label is not final
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_FILTER_INL_H_
