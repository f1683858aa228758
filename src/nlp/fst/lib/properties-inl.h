// Template bodies of properties.h. Included by the files that instantiate
// them (properties_instances.cc and the instances of other arc types) and by
// the -inl.h files of the mutable FSTs.

#ifndef NLP_FST_LIB_PROPERTIES_INL_H_
#define NLP_FST_LIB_PROPERTIES_INL_H_

#include <cstdint>
#include <unordered_set>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/scc_visitor-inl.h"

namespace nlp_fst {

template <class Arc>
uint64_t ComputeProperties(const Fst<Arc>& fst, uint64_t mask, uint64_t* known,
                           bool use_stored) {
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  const uint64_t stored = fst.Properties(kFstProperties, false);
  if (use_stored && (KnownBits(stored) & mask) == mask) {
    *known = KnownBits(stored);
    return stored;
  }

  // The binary bits come from the FST; every trinary bit is found afresh.
  uint64_t comp = stored & kBinaryProperties;

  if (mask & kDfsProperties) {
    SccVisitor<Arc> scc_visitor(&comp);
    DfsVisit(fst, &scc_visitor, AnyArcFilter<Arc>());
  }

  if (mask & ~(kBinaryProperties | kDfsProperties)) {
    comp |= kAcceptor | kNoInputOutputEpsilons | kNoInputEpsilons |
            kNoOutputEpsilons | kInputLabelSorted | kOutputLabelSorted |
            kUnweighted | kTopSorted | kString;
    // Determinism needs the label sets and is found only when asked.
    const bool want_ideterministic =
        (mask & (kInputDeterministic | kNonInputDeterministic)) != 0;
    const bool want_odeterministic =
        (mask & (kOutputDeterministic | kNonOutputDeterministic)) != 0;
    if (want_ideterministic) comp |= kInputDeterministic;
    if (want_odeterministic) comp |= kOutputDeterministic;

    std::unordered_set<Label> ilabels;
    std::unordered_set<Label> olabels;
    StateId nfinal = 0;
    for (StateIterator<Fst<Arc>> siter(fst); !siter.Done(); siter.Next()) {
      const StateId s = siter.Value();
      ilabels.clear();
      olabels.clear();
      // Labels of the previous arc of s (an iterator may reuse the storage
      // of the arc it hands out, so the arc itself is not kept).
      Label prev_ilabel = 0;
      Label prev_olabel = 0;
      size_t narcs = 0;
      for (ArcIterator<Fst<Arc>> aiter(fst, s); !aiter.Done();
           aiter.Next(), ++narcs) {
        const Arc& arc = aiter.Value();
        if (want_ideterministic && !ilabels.insert(arc.ilabel).second) {
          comp |= kNonInputDeterministic;
          comp &= ~kInputDeterministic;
        }
        if (want_odeterministic && !olabels.insert(arc.olabel).second) {
          comp |= kNonOutputDeterministic;
          comp &= ~kOutputDeterministic;
        }
        if (arc.ilabel != arc.olabel) {
          comp |= kNotAcceptor;
          comp &= ~kAcceptor;
        }
        if (arc.ilabel == 0 && arc.olabel == 0) {
          comp |= kInputOutputEpsilons;
          comp &= ~kNoInputOutputEpsilons;
        }
        if (arc.ilabel == 0) {
          comp |= kInputEpsilons;
          comp &= ~kNoInputEpsilons;
        }
        if (arc.olabel == 0) {
          comp |= kOutputEpsilons;
          comp &= ~kNoOutputEpsilons;
        }
        if (narcs > 0) {
          if (arc.ilabel < prev_ilabel) {
            comp |= kNotInputLabelSorted;
            comp &= ~kInputLabelSorted;
          }
          if (arc.olabel < prev_olabel) {
            comp |= kNotOutputLabelSorted;
            comp &= ~kOutputLabelSorted;
          }
        }
        if (arc.weight != Weight::Zero() && arc.weight != Weight::One()) {
          comp |= kWeighted;
          comp &= ~kUnweighted;
        }
        if (arc.nextstate <= s) {
          comp |= kNotTopSorted;
          comp &= ~kTopSorted;
        }
        if (arc.nextstate != s + 1) {
          comp |= kNotString;
          comp &= ~kString;
        }
        prev_ilabel = arc.ilabel;
        prev_olabel = arc.olabel;
      }
      if (nfinal > 0) {  // A state after a final one.
        comp |= kNotString;
        comp &= ~kString;
      }
      const Weight final_weight = fst.Final(s);
      if (final_weight != Weight::Zero()) {
        if (final_weight != Weight::One()) {
          comp |= kWeighted;
          comp &= ~kUnweighted;
        }
        ++nfinal;
      } else if (narcs != 1) {
        comp |= kNotString;
        comp &= ~kString;
      }
    }
    if (fst.Start() != kNoStateId && fst.Start() != 0) {
      comp |= kNotString;
      comp &= ~kString;
    }
  }

  *known = KnownBits(comp);
  return comp;
}

template <class Arc>
uint64_t TestProperties(const Fst<Arc>& fst, uint64_t mask, uint64_t* known) {
  if (!FLAGS_fst_verify_properties) {
    return ComputeProperties(fst, mask, known, true);
  }
  const uint64_t stored = fst.Properties(kFstProperties, false);
  const uint64_t computed = ComputeProperties(fst, mask, known, false);
  if (!CompatProperties(stored, computed)) {
    LOG(FATAL) << "TestProperties: stored Fst properties incorrect"
               << " (stored: props1, computed: props2)";
  }
  return computed;
}

// Sets the acceptor, epsilon and weight bits that `arc` makes true (and
// clears their opposites); shared by adding an arc and replacing one.
template <class Arc>
inline uint64_t ArcLabelAndWeightProperties(uint64_t props, const Arc& arc) {
  using Weight = typename Arc::Weight;
  if (arc.ilabel != arc.olabel) {
    props |= kNotAcceptor;
    props &= ~kAcceptor;
  }
  if (arc.ilabel == 0) {
    props |= kInputEpsilons;
    props &= ~kNoInputEpsilons;
    if (arc.olabel == 0) {
      props |= kInputOutputEpsilons;
      props &= ~kNoInputOutputEpsilons;
    }
  }
  if (arc.olabel == 0) {
    props |= kOutputEpsilons;
    props &= ~kNoOutputEpsilons;
  }
  if (arc.weight != Weight::Zero() && arc.weight != Weight::One()) {
    props |= kWeighted;
    props &= ~kUnweighted;
  }
  return props;
}

template <class Arc>
inline uint64_t AddArcProperties(uint64_t props, typename Arc::StateId s,
                                 const Arc& arc, const Arc* prev_arc) {
  props = ArcLabelAndWeightProperties(props, arc);
  if (prev_arc != nullptr) {
    if (prev_arc->ilabel > arc.ilabel) {
      props |= kNotInputLabelSorted;
      props &= ~kInputLabelSorted;
    }
    if (prev_arc->olabel > arc.olabel) {
      props |= kNotOutputLabelSorted;
      props &= ~kOutputLabelSorted;
    }
  }
  if (arc.nextstate <= s) {
    props |= kNotTopSorted;
    props &= ~kTopSorted;
  }
  props &= kAddArcProperties;
  // A top-sorted FST has no cycle.
  if (props & kTopSorted) props |= kAcyclic | kAcyclicAtInitialState;
  return props;
}

template <class Weight>
inline uint64_t SetFinalProperties(uint64_t props, Weight old_weight,
                                   Weight new_weight) {
  if (old_weight != Weight::Zero() && old_weight != Weight::One()) {
    props &= ~kWeighted;
  }
  if (new_weight != Weight::Zero() && new_weight != Weight::One()) {
    props |= kWeighted;
    props &= ~kUnweighted;
  }
  return props & kSetFinalProperties;
}

// The word after the start state changes from old_start to new_start
// (either may be kNoStateId).
template <class StateId>
inline uint64_t SetStartProperties(uint64_t props, StateId old_start,
                                   StateId new_start) {
  props &= kSetStartProperties;
  if ((old_start == kNoStateId) != (new_start == kNoStateId)) {
    // Without a start state the search bits are found by no search at all
    // ("acyclic" and "coaccessible" hold vacuously), so they do not carry
    // over to or from an FST that has one. A top-sorted FST is acyclic
    // either way.
    props &= ~kDfsProperties;
    if (props & kTopSorted) props |= kAcyclic;
  }
  if (props & kAcyclic) props |= kAcyclicAtInitialState;
  return props;
}

// The word after old_arc is replaced in place by new_arc.
template <class Arc>
inline uint64_t SetArcProperties(uint64_t props, const Arc& old_arc,
                                 const Arc& new_arc) {
  using Weight = typename Arc::Weight;
  // What the old arc made true may still hold through other arcs: those
  // bits become unknown, not false.
  if (old_arc.ilabel != old_arc.olabel) props &= ~kNotAcceptor;
  if (old_arc.ilabel == 0) {
    props &= ~kInputEpsilons;
    if (old_arc.olabel == 0) props &= ~kInputOutputEpsilons;
  }
  if (old_arc.olabel == 0) props &= ~kOutputEpsilons;
  if (old_arc.weight != Weight::Zero() && old_arc.weight != Weight::One()) {
    props &= ~kWeighted;
  }
  return ArcLabelAndWeightProperties(props, new_arc) & kSetArcProperties;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PROPERTIES_INL_H_
