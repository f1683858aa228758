// Template bodies of minimize.h.

#ifndef NLP_FST_LIB_MINIMIZE_INL_H_
#define NLP_FST_LIB_MINIMIZE_INL_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/encode.h"
#include "nlp/fst/lib/factor_weight.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/gallic_mappers.h"
#include "nlp/fst/lib/minimize.h"
#include "nlp/fst/lib/partition.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/push.h"
#include "nlp/fst/lib/queue.h"
#include "nlp/fst/lib/reverse.h"
#include "nlp/fst/lib/reverse_arc.h"
#include "nlp/fst/lib/scc_visitor-inl.h"
#include "nlp/fst/lib/shortest_distance.h"
#include "nlp/fst/lib/state_merge.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace internal {

// Replaces the arcs of state s by the same arcs in the order of less
// (stable, so that arcs equal under less keep their order).
template <class Arc, class Less>
void SortStateArcs(MutableFst<Arc>* fst, typename Arc::StateId s, Less less) {
  std::vector<Arc> arcs;
  arcs.reserve(fst->NumArcs(s));
  for (ArcIterator<Fst<Arc>> aiter(*fst, s); !aiter.Done(); aiter.Next()) {
    arcs.push_back(aiter.Value());
  }
  if (std::is_sorted(arcs.begin(), arcs.end(), less)) return;
  std::stable_sort(arcs.begin(), arcs.end(), less);
  fst->DeleteArcs(s);
  for (const Arc& arc : arcs) fst->AddArc(s, arc);
}

template <class Arc>
bool InputLabelLess(const Arc& a, const Arc& b) {
  return a.ilabel < b.ilabel;
}

// Heights of the states of an acyclic FST: 0 for a state without arcs, else
// one more than the largest height of its successors.
template <class Arc>
class HeightVisitor {
 public:
  using StateId = typename Arc::StateId;

  void InitVisit(const Fst<Arc>& fst) { (void)fst; }
  bool InitState(StateId s, StateId root) {
    (void)root;
    if (static_cast<StateId>(height_.size()) <= s) height_.resize(s + 1, -1);
    num_states_ = std::max(num_states_, s + 1);
    return true;
  }
  bool ArcToUnvisited(StateId s, const Arc& arc) {
    (void)s;
    (void)arc;
    return true;
  }
  bool ArcToOpen(StateId s, const Arc& arc) {
    (void)s;
    (void)arc;
    return true;
  }
  bool ArcToFinished(StateId s, const Arc& arc) {
    height_[s] = std::max(height_[s], height_[arc.nextstate] + 1);
    return true;
  }
  void FinishState(StateId s, StateId parent, const Arc* arc) {
    (void)arc;
    if (height_[s] == -1) height_[s] = 0;
    if (parent != kNoStateId) {
      height_[parent] = std::max(height_[parent], height_[s] + 1);
      max_height_ = std::max(max_height_, height_[s] + 1);
    }
  }
  void FinishVisit() {}

  const std::vector<StateId>& height() const { return height_; }
  StateId num_states() const { return num_states_; }
  StateId max_height() const { return max_height_; }

 private:
  std::vector<StateId> height_;
  StateId num_states_ = 0;
  StateId max_height_ = 0;
};

// Classes of equal height, split by final weight, number of arcs, and the
// labels and target classes of the arcs, lowest height first: the targets'
// classes are final by the time a height is reached.
template <class Arc>
void AcyclicMinimize(MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    SortStateArcs(fst, s, InputLabelLess<Arc>);
  }
  HeightVisitor<Arc> visitor;
  DfsVisit(*fst, &visitor, AnyArcFilter<Arc>());
  Partition<StateId> partition;
  partition.Initialize(visitor.num_states());
  partition.AllocateClasses(visitor.max_height() + 1);
  for (StateId s = 0; s < visitor.num_states(); ++s) {
    partition.AddToClass(s, visitor.height()[s]);
  }
  const StateComparator<Arc> compare(*fst, partition,
                                     StateComparator<Arc>::kCompareAll);
  for (StateId h = 0; h <= visitor.max_height(); ++h) {
    const auto* head = partition.Head(h);
    if (head == nullptr) continue;
    std::map<StateId, StateId, StateComparator<Arc>> classes(compare);
    classes[head->id] = h;
    for (const auto* e = head->next; e != nullptr; e = e->next) {
      if (classes.find(e->id) == classes.end()) {
        classes[e->id] = partition.AddClass();
      }
    }
    for (const auto* e = partition.Head(h); e != nullptr;) {
      const auto* next = e->next;
      const StateId c = classes.find(e->id)->second;
      if (c != h) partition.Move(e->id, c);
      e = next;
    }
  }
  MergeStates(partition, fst);
}

// Partition refinement over the reversed FST: a class taken off the queue
// splits every class holding states with an arc of one label into it from
// those without one.
template <class Arc>
void CyclicMinimize(MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  using RevArc = ReverseArc<Arc>;
  using RevIter = ArcIterator<Fst<RevArc>>;
  VectorFst<RevArc> reversed;
  Reverse(*fst, &reversed);
  if (reversed.Start() != kNoStateId) {
    for (StateId s = 0; s < reversed.NumStates(); ++s) {
      SortStateArcs(&reversed, s, InputLabelLess<RevArc>);
    }
  }
  Partition<StateId> partition;
  partition.Initialize(reversed.NumStates() - 1);
  LifoQueue queue;
  VLOG(5) << "PrePartition";
  {
    const StateComparator<Arc> compare(*fst, partition,
                                       StateComparator<Arc>::kCompareFinal);
    std::map<StateId, StateId, StateComparator<Arc>> classes(compare);
    for (StateIterator<Fst<Arc>> siter(*fst); !siter.Done(); siter.Next()) {
      const StateId s = siter.Value();
      const auto it = classes.find(s);
      if (it != classes.end()) {
        partition.AddToClass(s, it->second);
        continue;
      }
      const StateId c = partition.AddClass();
      partition.AddToClass(s, c);
      classes[s] = c;
      queue.Enqueue(c);
    }
  }
  VLOG(5) << "Initial Partition: " << partition.NumClasses();
  // A heap of arc iterators, the one at the smallest input label on top.
  const auto later = [](const std::unique_ptr<RevIter>& a,
                        const std::unique_ptr<RevIter>& b) {
    return a->Value().ilabel > b->Value().ilabel;
  };
  std::vector<std::unique_ptr<RevIter>> heap;
  while (!queue.Empty()) {
    const StateId c = queue.Head();
    queue.Dequeue();
    for (const auto* e = partition.Head(c); e != nullptr; e = e->next) {
      if (reversed.NumArcs(e->id + 1) == 0) continue;
      heap.push_back(std::make_unique<RevIter>(reversed, e->id + 1));
      std::push_heap(heap.begin(), heap.end(), later);
    }
    typename Arc::Label previous = -1;
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      std::unique_ptr<RevIter> iter = std::move(heap.back());
      heap.pop_back();
      const RevArc& arc = iter->Value();
      if (arc.ilabel != previous) partition.FinalizeSplit(&queue);
      const StateId p = arc.nextstate - 1;
      if (static_cast<uint32_t>(partition.ClassSize(partition.ClassId(p))) >
          1) {
        partition.SplitOn(p);
      }
      previous = arc.ilabel;
      iter->Next();
      if (iter->Done()) continue;
      heap.push_back(std::move(iter));
      std::push_heap(heap.begin(), heap.end(), later);
    }
    partition.FinalizeSplit(&queue);
  }
  MergeStates(partition, fst);
}

// Keeps one of each set of arcs of a state equal in labels, next state and
// weight; arcs end up ordered by input label, output label, next state.
template <class Arc>
void RemoveDuplicateArcs(MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  if (fst->Start() == kNoStateId) return;
  const uint64_t props = fst->Properties(kFstProperties, false);
  const auto less = [](const Arc& a, const Arc& b) {
    return std::tie(a.ilabel, a.olabel, a.nextstate) <
           std::tie(b.ilabel, b.olabel, b.nextstate);
  };
  const auto same = [](const Arc& a, const Arc& b) {
    return a.ilabel == b.ilabel && a.olabel == b.olabel &&
           a.nextstate == b.nextstate && a.weight == b.weight;
  };
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    std::vector<Arc> arcs;
    for (ArcIterator<Fst<Arc>> aiter(*fst, s); !aiter.Done(); aiter.Next()) {
      arcs.push_back(aiter.Value());
    }
    std::stable_sort(arcs.begin(), arcs.end(), less);
    arcs.erase(std::unique(arcs.begin(), arcs.end(), same), arcs.end());
    fst->DeleteArcs(s);
    for (const Arc& arc : arcs) fst->AddArc(s, arc);
  }
  constexpr uint64_t kKept =
      kExpanded | kMutable | kError | kAcceptor | kInputDeterministic |
      kOutputDeterministic | kNoInputOutputEpsilons | kNoInputEpsilons |
      kNoOutputEpsilons | kUnweighted | kAcyclic | kAcyclicAtInitialState |
      kTopSorted | kNotAccessible | kNotCoaccessible;
  fst->SetProperties(props & kKept, kFstProperties);
}

// Rounds every finite arc and final weight to a multiple of kDelta.
template <class Arc>
void QuantizeWeights(MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  if (fst->Start() == kNoStateId) return;
  const uint64_t props = fst->Properties(kFstProperties, false);
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    for (MutableArcIterator<MutableFst<Arc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      Arc arc = aiter.Value();
      arc.weight = arc.weight.Quantize(kDelta);
      aiter.SetValue(arc);
    }
    fst->SetFinal(s, fst->Final(s).Quantize(kDelta));
  }
  fst->SetProperties(props & ~(kWeighted | kUnweighted), kFstProperties);
}

// Moves the final weights that decoding left on epsilon arcs into dead-end
// final states (the encoder's superfinal state) back onto their sources, and
// trims the dead ends. A sum that is not a weight sets the error property.
template <class Arc>
void RemoveFinalEpsilons(MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  std::vector<bool> coaccess;
  uint64_t props = 0;
  SccVisitor<Arc> visitor(nullptr, nullptr, &coaccess, &props);
  DfsVisit(*fst, &visitor, AnyArcFilter<Arc>());
  std::vector<bool> dead_final(fst->NumStates(), false);
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    if (fst->Final(s) == Weight::Zero()) continue;
    bool dead = true;
    for (ArcIterator<Fst<Arc>> aiter(*fst, s); !aiter.Done(); aiter.Next()) {
      if (coaccess[aiter.Value().nextstate]) {
        dead = false;
        break;
      }
    }
    dead_final[s] = dead;
  }
  bool bad = false;
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    Weight w = fst->Final(s);
    std::vector<Arc> kept;
    bool dropped = false;
    for (ArcIterator<Fst<Arc>> aiter(*fst, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      if (dead_final[arc.nextstate] && arc.ilabel == 0 && arc.olabel == 0) {
        w = Plus(Times(fst->Final(arc.nextstate), arc.weight), w);
        dropped = true;
      } else {
        kept.push_back(arc);
      }
    }
    if (!dropped) continue;
    if (!w.Member()) bad = true;
    fst->DeleteArcs(s);
    fst->SetFinal(s, w);
    for (const Arc& arc : kept) fst->AddArc(s, arc);
  }
  if (bad) fst->SetProperties(kError, kError);
  Connect(fst);
}

// Minimizes fst as an unweighted acceptor of single labels standing for its
// label pairs and weights, then restores them and its symbol tables.
template <class Arc>
void EncodedMinimize(MutableFst<Arc>* fst) {
  EncodeMapper<Arc> encoder(*fst, kEncodeFlagLabels | kEncodeFlagWeights,
                            kEncode);
  ArcMap(fst, &encoder);
  AcceptorMinimize(fst);
  {
    EncodeMapper<Arc> decoder(encoder, kDecode);
    ArcMap(fst, &decoder);
  }
  RemoveFinalEpsilons(fst);
  fst->SetInputSymbols(encoder.InputSymbols());
  fst->SetOutputSymbols(encoder.OutputSymbols());
}

template <class Arc>
void WeightedAcceptorMinimize(MutableFst<Arc>* fst) {
  std::vector<typename Arc::Weight> distance;
  ShortestDistance(*fst, &distance, true, kDelta);
  if (fst->NumStates() > 0) {
    Reweight(fst, distance, kReweightToInitialState);
    const uint64_t props = fst->Properties(kFstProperties, false);
    fst->SetProperties(props & ~(kWeighted | kUnweighted | kCoaccessible),
                       kFstProperties);
  }
  QuantizeWeights(fst);
  EncodedMinimize(fst);
}

// Output labels move into left Gallic weights, are pushed toward the start
// with the weights, and come back one label per arc.
template <class Arc>
void TransducerMinimize(MutableFst<Arc>* fst) {
  using GArc = GallicArc<Arc, kLeftString>;
  VectorFst<GArc> gallic;
  ToGallicMapper<Arc, kLeftString> to_gallic;
  ArcMap(*fst, &gallic, &to_gallic);
  fst->DeleteStates();
  gallic.SetProperties(kAcceptor, kAcceptor);
  Push(&gallic, kReweightToInitialState, kDelta);
  QuantizeWeights(&gallic);
  EncodedMinimize(&gallic);
  const FactorWeightFst<GArc, GallicFactor<typename Arc::Label,
                                           typename Arc::Weight, kLeftString>>
      factored(
          gallic,
          FactorWeightFstOptions(
              kDelta, kFactorModeFinalWeights | kFactorModeArcWeights, 0, 0));
  std::unique_ptr<SymbolTable> osymbols(
      fst->OutputSymbols() == nullptr ? nullptr : fst->OutputSymbols()->Copy());
  FromGallicMapper<Arc, kLeftString> from_gallic(0);
  ArcMap(factored, fst, &from_gallic);
  fst->SetOutputSymbols(osymbols.get());
}

}  // namespace internal

template <class Arc>
void AcceptorMinimize(MutableFst<Arc>* fst) {
  if (fst->Properties(kAcceptor | kUnweighted, true) !=
      (kAcceptor | kUnweighted)) {
    FSTERROR() << "FST is not an unweighted acceptor";
    fst->SetProperties(kError, kError);
    return;
  }
  Connect(fst);
  if (fst->NumStates() == 0) return;
  if (fst->Properties(kAcyclic, true)) {
    VLOG(2) << "Acyclic Minimization";
    internal::AcyclicMinimize(fst);
  } else {
    VLOG(2) << "Cyclic Minimization";
    internal::CyclicMinimize(fst);
  }
  internal::RemoveDuplicateArcs(fst);
}

template <class Arc>
void Minimize(MutableFst<Arc>* fst) {
  const uint64_t props = fst->Properties(
      kAcceptor | kInputDeterministic | kWeighted | kUnweighted, true);
  if (!(props & kInputDeterministic)) {
    FSTERROR() << "FST is not deterministic";
    fst->SetProperties(kError, kError);
    return;
  }
  if (!(props & kAcceptor)) {
    internal::TransducerMinimize(fst);
  } else if (!(props & kWeighted)) {
    AcceptorMinimize(fst);
  } else {
    internal::WeightedAcceptorMinimize(fst);
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MINIMIZE_INL_H_
