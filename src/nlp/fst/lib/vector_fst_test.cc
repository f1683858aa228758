/*
 * Tests the vector FST and the shared implementation layer beneath it. Handles are built with
 * MakeFst, whose arcs the expectations read as (source, input label, output label, weight, next
 * state) and whose start -1 means no start state; the tests then check state and arc contents,
 * epsilon counts and the property word after each mutation. ImplPeek exposes the implementation
 * pointer and its reference count, which is how sharing between copies and copy-on-first-write are
 * observed. NoAssignFst shows what ImplToMutableFst does for a class that defines no assignment or
 * writer of its own.
 */
#include "nlp/fst/lib/vector_fst.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/symbol_table.h"

namespace nlp_fst {
namespace {

using testing::LazyTestFst;
using testing::MakeFst;
using StateId = StdArc::StateId;
using Impl = VectorFstImpl<VectorState<StdArc>>;

constexpr uint64_t kNewVectorProperties = 0x0000156A5A950003ULL;

// Reads the protected implementation pointer of a handle, to see sharing.
struct ImplPeek : VectorFst<StdArc> {
  // Returns the implementation a handle currently points to, so two handles can be compared for
  // sharing and RefCount read.
  static const Impl* Get(const VectorFst<StdArc>& fst) {
    // Forming the member pointer inside the derived struct passes the protected-access check, and
    // applying it to a plain VectorFst is allowed, so no cast of the object is needed.
    return (fst.*(&ImplPeek::GetImpl))();
  }
};

// The arcs of a state as (ilabel, olabel, nextstate) triples.
std::vector<std::vector<int>> Arcs(const Fst<StdArc>& fst, StateId s) {
  std::vector<std::vector<int>> arcs;
  for (ArcIterator<Fst<StdArc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
    const StdArc& arc = aiter.Value();
    arcs.push_back({arc.ilabel, arc.olabel, arc.nextstate});
  }
  return arcs;
}

TEST(VectorFstTest, NewFst) {
  const VectorFst<StdArc> fst;
  EXPECT_EQ(fst.NumStates(), 0);
  EXPECT_EQ(fst.Start(), kNoStateId);
  EXPECT_EQ(fst.Type(), "vector");
  // Compares the whole word, unknown bits included, against the fixed word of an empty vector FST
  // that other tests reuse.
  EXPECT_EQ(fst.Properties(~uint64_t{0}, false), kNewVectorProperties);
  EXPECT_EQ(fst.InputSymbols(), nullptr);
  EXPECT_EQ(fst.OutputSymbols(), nullptr);
  EXPECT_EQ(ImplPeek::Get(fst)->RefCount(), 1);
}

TEST(VectorFstTest, AddStateAndSetStart) {
  VectorFst<StdArc> fst;
  EXPECT_EQ(fst.AddState(), 0);
  EXPECT_EQ(fst.AddState(), 1);
  EXPECT_EQ(fst.NumStates(), 2);
  EXPECT_EQ(fst.Final(1), TropicalWeight::Zero());
  EXPECT_EQ(fst.NumArcs(1), 0u);
  uint64_t props = fst.Properties(kFstProperties, false);
  // With states but no start state nothing is reachable, so accessibility bits and the string bit
  // must not be claimed, while acyclicity holds trivially.
  EXPECT_EQ(props & (kAccessible | kCoaccessible | kString), 0u);
  EXPECT_TRUE(props & kAcyclic);

  fst.SetStart(0);
  EXPECT_EQ(fst.Start(), 0);
  EXPECT_TRUE(fst.Properties(kAcyclicAtInitialState, false));

  // With cyclicity unknown, both initial-state bits stay clear.
  fst.SetProperties(0, kAcyclic | kCyclic);
  // SetStart derives the initial-state bits from kAcyclic and kCyclic, and both were just cleared,
  // so neither can be derived here.
  fst.SetStart(1);
  EXPECT_EQ(
      fst.Properties(kAcyclicAtInitialState | kCyclicAtInitialState, false),
      0u);
}

// Without a start state no search runs, so "acyclic" and "coaccessible" are
// found vacuously; they must not survive the start state's arrival, nor a
// cycle or dead end known with a start state survive its removal.
TEST(VectorFstTest, SearchBitsDoNotCrossAStartStateChange) {
  // States 0 and 1 form a cycle through arcs 0 to 1 and 1 to 0, but with no start state the search
  // sees nothing, hence acyclic and coaccessible.
  VectorFst<StdArc> fst = MakeFst(2, -1, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 0}});
  EXPECT_EQ(fst.Properties(kCyclic | kAcyclic | kCoaccessible, true),
            kAcyclic | kCoaccessible);
  fst.SetStart(0);
  EXPECT_EQ(fst.Properties(kCyclic | kAcyclic | kCoaccessible |
                               kNotCoaccessible | kAcyclicAtInitialState,
                           false),
            0u);
  // A fresh search from state 0 now finds the cycle; no state is final, so coaccessible is absent.
  EXPECT_EQ(fst.Properties(kCyclic | kCoaccessible, true), kCyclic);

  fst.SetStart(kNoStateId);
  EXPECT_EQ(fst.Properties(kCyclic | kAcyclic | kNotCoaccessible, false), 0u);
  EXPECT_EQ(fst.Properties(kCyclic | kAcyclic, true), kAcyclic);

  // Moving an existing start state keeps what the search found.
  VectorFst<StdArc> chain = MakeFst(2, 0, {{0, 1, 1, 0, 1}});
  // Computes every search bit with start 0 on the chain 0 to 1, so the next SetStart has known
  // bits to keep.
  chain.Properties(kDfsProperties, true);
  chain.SetStart(1);
  EXPECT_EQ(chain.Properties(
                kAcyclic | kAcyclicAtInitialState | kNotCoaccessible, false),
            kAcyclic | kAcyclicAtInitialState | kNotCoaccessible);
}

TEST(VectorFstTest, AddArcCountsEpsilons) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {});
  fst.AddArc(0, StdArc(0, 5, 0, 1));
  EXPECT_EQ(fst.NumInputEpsilons(0), 1u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 0u);
  // Each arc adds to one, both or neither count: (0,5) adds an input epsilon, (0,0) adds both,
  // (3,0) adds an output epsilon, giving 2 and 2.
  fst.AddArc(0, StdArc(0, 0, 0, 1));
  fst.AddArc(0, StdArc(3, 0, 0, 1));
  EXPECT_EQ(fst.NumInputEpsilons(0), 2u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 2u);
  EXPECT_EQ(fst.NumArcs(0), 3u);
  EXPECT_EQ(Arcs(fst, 0),
            (std::vector<std::vector<int>>{{0, 5, 1}, {0, 0, 1}, {3, 0, 1}}));
}

TEST(VectorFstTest, DeleteStatesRenumbers) {
  for (StateId start : {0, 1, 2}) {
    SCOPED_TRACE(start);
    VectorFst<StdArc> fst =
        MakeFst(3, start, {{0, 1, 1, 0, 1}, {0, 0, 2, 0, 2}, {2, 3, 0, 0, 0}},
                {{2, 0.5F}});
    // Old arc 0 to 2 becomes 0 to 1, old state 2 becomes state 1 with its final weight 0.5, and
    // the arc 0 to 1 disappears with its input epsilon.
    fst.DeleteStates({1});
    EXPECT_EQ(fst.NumStates(), 2);
    EXPECT_EQ(Arcs(fst, 0), (std::vector<std::vector<int>>{{0, 2, 1}}));
    EXPECT_EQ(Arcs(fst, 1), (std::vector<std::vector<int>>{{3, 0, 0}}));
    EXPECT_EQ(fst.NumInputEpsilons(0), 1u);
    EXPECT_EQ(fst.NumOutputEpsilons(1), 1u);
    EXPECT_EQ(fst.Final(1), TropicalWeight(0.5F));
    const StateId expected_start[] = {0, kNoStateId, 1};
    // Start 0 stays 0, start 1 was deleted so none remains, and start 2 moves down to 1.
    EXPECT_EQ(fst.Start(), expected_start[start]);
  }
}

TEST(VectorFstTest, DeleteStatesDropsArcsIntoDeletedStatesAndTheirCounts) {
  VectorFst<StdArc> fst = MakeFst(
      4, 0,
      {{0, 0, 0, 0, 3}, {0, 1, 1, 0, 2}, {0, 0, 7, 0, 1}, {3, 1, 1, 0, 0}});
  // Listing a state twice deletes it once; the order does not matter.
  fst.DeleteStates({3, 1, 3});
  EXPECT_EQ(fst.NumStates(), 2);
  // Only the arc to old state 2 survives, renumbered to 1; the dropped arcs took the two input
  // epsilons and one output epsilon with them.
  EXPECT_EQ(Arcs(fst, 0), (std::vector<std::vector<int>>{{1, 1, 1}}));
  EXPECT_EQ(fst.NumInputEpsilons(0), 0u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 0u);
  EXPECT_EQ(fst.Start(), 0);
}

TEST(VectorFstTest, DeletionsReduceThePropertyWord) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  fst.Properties(kFstProperties, true);
  const uint64_t full = fst.Properties(kFstProperties, false);
  ASSERT_EQ(KnownBits(full), kFstProperties);

  // Even deleting no state masks the property word, so the mask is applied whatever the list
  // holds.
  fst.DeleteStates(std::vector<StateId>());
  EXPECT_EQ(fst.NumStates(), 2);
  EXPECT_EQ(Arcs(fst, 0).size(), 1u);
  EXPECT_EQ(fst.Properties(kFstProperties, false),
            full & kDeleteStatesProperties);

  fst.Properties(kFstProperties, true);
  // Deleting zero arcs likewise masks with kDeleteArcsProperties, on a word recomputed just
  // before.
  fst.DeleteArcs(0, 0);
  EXPECT_EQ(Arcs(fst, 0).size(), 1u);
  EXPECT_EQ(fst.Properties(kFstProperties, false),
            full & kDeleteArcsProperties);
}

TEST(VectorFstTest, DeleteArcs) {
  VectorFst<StdArc> fst =
      MakeFst(2, 0, {{0, 1, 1, 0, 1}, {0, 0, 4, 0, 1}, {0, 4, 0, 0, 1}});
  fst.DeleteArcs(0, 2);
  EXPECT_EQ(Arcs(fst, 0), (std::vector<std::vector<int>>{{1, 1, 1}}));
  EXPECT_EQ(fst.NumInputEpsilons(0), 0u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 0u);
  fst.AddArc(0, StdArc(0, 0, 0, 1));
  fst.DeleteArcs(0);
  EXPECT_EQ(fst.NumArcs(0), 0u);
  EXPECT_EQ(fst.NumInputEpsilons(0), 0u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 0u);
}

TEST(VectorFstTest, CopiesShareUntilOneMutates) {
  VectorFst<StdArc> a = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  const uint64_t props_a = a.Properties(kFstProperties, false);
  for (bool safe : {false, true}) {
    SCOPED_TRACE(safe);
    // The safe flag is ignored, so both passes must see the same sharing.
    std::unique_ptr<VectorFst<StdArc>> b(a.Copy(safe));
    EXPECT_EQ(ImplPeek::Get(*b), ImplPeek::Get(a));
    EXPECT_EQ(ImplPeek::Get(a)->RefCount(), 2);

    EXPECT_EQ(b->AddState(), 2);
    b->AddArc(1, StdArc(5, 6, 0.5F, 2));
    b->SetStart(1);
    // The first of the three mutations unshares; the later ones act on b's private copy only.
    EXPECT_NE(ImplPeek::Get(*b), ImplPeek::Get(a));
    EXPECT_EQ(ImplPeek::Get(a)->RefCount(), 1);
    EXPECT_EQ(ImplPeek::Get(*b)->RefCount(), 1);

    EXPECT_EQ(a.NumStates(), 2);
    EXPECT_EQ(a.Start(), 0);
    EXPECT_EQ(a.NumArcs(1), 0u);
    // The original's properties are untouched by the copy's edits, not merely its states.
    EXPECT_EQ(a.Properties(kFstProperties, false), props_a);
    EXPECT_EQ(b->NumStates(), 3);
    EXPECT_EQ(b->Start(), 1);
    EXPECT_EQ(Arcs(*b, 0), Arcs(a, 0));
    // b's copy took a's final weight of state 1 before b's own edits were applied.
    EXPECT_EQ(b->Final(1), TropicalWeight::One());
  }
}

TEST(VectorFstTest, EveryMutationCopiesASharedImplementation) {
  const VectorFst<StdArc> source =
      MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 0}}, {{1, 0}});
  using Mutation = void (*)(VectorFst<StdArc>*);
  const Mutation mutations[] = {
      [](VectorFst<StdArc>* f) { f->SetStart(1); },
      [](VectorFst<StdArc>* f) { f->SetFinal(0, 2); },
      [](VectorFst<StdArc>* f) { f->AddState(); },
      [](VectorFst<StdArc>* f) { f->AddArc(0, StdArc(1, 1, 0, 0)); },
      [](VectorFst<StdArc>* f) { f->DeleteStates({0}); },
      [](VectorFst<StdArc>* f) { f->DeleteStates(); },
      [](VectorFst<StdArc>* f) { f->DeleteArcs(0, 1); },
      [](VectorFst<StdArc>* f) { f->DeleteArcs(1); },
      [](VectorFst<StdArc>* f) { f->ReserveStates(10); },
      [](VectorFst<StdArc>* f) { f->ReserveArcs(0, 10); },
      [](VectorFst<StdArc>* f) { f->SetInputSymbols(nullptr); },
      [](VectorFst<StdArc>* f) { f->MutableOutputSymbols(); },
      [](VectorFst<StdArc>* f) {
        // Creating the iterator alone unshares; SetValue then edits the private copy.
        MutableArcIterator<VectorFst<StdArc>> it(f, 0);
        it.SetValue(StdArc(9, 9, 1, 1));
      },
  };
  // A fresh copy per mutation, so each entry is checked against a source that still holds the
  // original implementation.
  for (size_t i = 0; i < sizeof(mutations) / sizeof(mutations[0]); ++i) {
    SCOPED_TRACE(i);
    VectorFst<StdArc> copy(source);
    ASSERT_EQ(ImplPeek::Get(copy), ImplPeek::Get(source));
    mutations[i](&copy);
    EXPECT_NE(ImplPeek::Get(copy), ImplPeek::Get(source));
    // After the unsharing copy, source is again the sole owner of its implementation.
    EXPECT_EQ(ImplPeek::Get(source)->RefCount(), 1);
    EXPECT_EQ(source.NumStates(), 2);
    EXPECT_EQ(source.Start(), 0);
    EXPECT_EQ(Arcs(source, 0), (std::vector<std::vector<int>>{{1, 1, 1}}));
    EXPECT_EQ(Arcs(source, 1), (std::vector<std::vector<int>>{{2, 2, 0}}));
    EXPECT_EQ(source.Final(1), TropicalWeight::One());
  }
}

TEST(VectorFstTest, DeleteAllStatesOfASharedFst) {
  VectorFst<StdArc> a = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  SymbolTable syms("syms");
  syms.AddSymbol("<eps>");
  a.SetInputSymbols(&syms);
  a.SetProperties(kError, kError);
  VectorFst<StdArc> b(a);
  // Deleting every state of a shared FST must leave a's states in place while b keeps the symbol
  // tables and the error bit.
  b.DeleteStates();
  EXPECT_EQ(b.NumStates(), 0);
  EXPECT_EQ(b.Start(), kNoStateId);
  // The word returns to that of a new vector FST, except that the error bit survives.
  EXPECT_EQ(b.Properties(kFstProperties, false), kNewVectorProperties | kError);
  ASSERT_NE(b.InputSymbols(), nullptr);
  EXPECT_EQ(b.InputSymbols()->Name(), "syms");
  EXPECT_EQ(a.NumStates(), 2);
  EXPECT_EQ(a.NumArcs(0), 1u);
}

TEST(VectorFstTest, SetPropertiesSharesAllButTheErrorBit) {
  VectorFst<StdArc> a = MakeFst(1, 0, {});
  VectorFst<StdArc> b(a);
  // Non-error bits are stored in the shared implementation without unsharing, so a sees kCyclic
  // too.
  b.SetProperties(kCyclic, kCyclic | kAcyclic);
  EXPECT_EQ(ImplPeek::Get(a), ImplPeek::Get(b));
  EXPECT_EQ(a.Properties(kCyclic | kAcyclic, false), kCyclic);

  // Setting the error bit does unshare, keeping the error on b alone.
  b.SetProperties(kError, kError);
  EXPECT_NE(ImplPeek::Get(a), ImplPeek::Get(b));
  EXPECT_TRUE(b.Properties(kError, false));
  EXPECT_FALSE(a.Properties(kError, false));

  // Once set, the error bit stays.
  b.SetProperties(0, kError);
  b.SetProperties(0, kFstProperties);
  // Clearing every bit leaves only kError, which the mask could not remove.
  EXPECT_EQ(b.Properties(kFstProperties, false), kError);
  EXPECT_EQ(b.Properties(kAcceptor | kNotAcceptor, false), 0u);
}

TEST(VectorFstTest, TestedPropertiesAreStoredForEveryHandle) {
  VectorFst<StdArc> a = MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 0}});
  VectorFst<StdArc> b(a);
  EXPECT_EQ(a.Properties(kCyclic | kAcyclic, false), 0u);
  // Computing the bit through a stores it in the shared implementation, so b reads it without a
  // search.
  EXPECT_EQ(a.Properties(kCyclic, true), kCyclic);
  EXPECT_EQ(ImplPeek::Get(a), ImplPeek::Get(b));
  // The same search found that no state is final, so kNotCoaccessible was recorded along with
  // kCyclic.
  EXPECT_EQ(b.Properties(kCyclic | kAcyclic | kNotCoaccessible, false),
            kCyclic | kNotCoaccessible);
}

TEST(VectorFstTest, AssignmentMakesADeepCopy) {
  VectorFst<StdArc> a = MakeFst(2, 1, {{1, 0, 3, 0.5F, 0}}, {{0, 2}});
  SymbolTable isyms("in");
  SymbolTable osyms("out");
  a.SetInputSymbols(&isyms);
  a.SetOutputSymbols(&osyms);
  const uint64_t props = a.Properties(kFstProperties, false);

  VectorFst<StdArc>& self = a;
  // Self-assignment is a no-op, so no copy is made and the reference count stays 1.
  a = self;
  EXPECT_EQ(ImplPeek::Get(a)->RefCount(), 1);
  EXPECT_EQ(a.NumStates(), 2);

  VectorFst<StdArc> b = MakeFst(5, 0, {});
  VectorFst<StdArc> shared(a);
  b = a;
  EXPECT_NE(ImplPeek::Get(b), ImplPeek::Get(a));
  // Although shared already holds a's implementation, assignment still builds a separate deep
  // copy, as the pointers then differ.
  shared = a;  // Same implementation: still a private copy.
  EXPECT_NE(ImplPeek::Get(shared), ImplPeek::Get(a));
  EXPECT_EQ(ImplPeek::Get(a)->RefCount(), 1);
  for (const VectorFst<StdArc>* copy : {&b, &shared}) {
    EXPECT_EQ(copy->Type(), "vector");
    EXPECT_EQ(copy->NumStates(), 2);
    EXPECT_EQ(copy->Start(), 1);
    EXPECT_EQ(copy->Final(0), TropicalWeight(2));
    EXPECT_EQ(Arcs(*copy, 1), (std::vector<std::vector<int>>{{0, 3, 0}}));
    // The single arc of state 1 has input label 0, so the recount in the copy gives one input
    // epsilon.
    EXPECT_EQ(copy->NumInputEpsilons(1), 1u);
    EXPECT_EQ(copy->InputSymbols()->Name(), "in");
    EXPECT_EQ(copy->OutputSymbols()->Name(), "out");
    EXPECT_EQ(copy->Properties(kFstProperties, false), props);
  }
}

TEST(VectorFstTest, CopyOfAnyFstRecountsAndKeepsKnownBits) {
  const VectorFst<StdArc> source = MakeFst(
      3, 0, {{0, 0, 0, 0, 1}, {0, 2, 0, 0, 2}, {1, 0, 1, 0, 2}}, {{2, 0}});
  LazyTestFst lazy(source);
  // The lazy FST reports only these bits, so the copy can know no others beyond the static ones.
  lazy.set_properties(kWeighted | kCyclic | kError);
  const VectorFst<StdArc> copy(lazy);
  EXPECT_EQ(copy.Type(), "vector");
  EXPECT_EQ(copy.NumStates(), 3);
  EXPECT_EQ(copy.NumInputEpsilons(0), 1u);
  // Recounted from the arcs: state 0 has arcs (0,0) and (2,0), one input and two output epsilons;
  // state 1 has (0,1), one input epsilon.
  EXPECT_EQ(copy.NumOutputEpsilons(0), 2u);
  EXPECT_EQ(copy.NumInputEpsilons(1), 1u);
  EXPECT_EQ(Arcs(copy, 0), Arcs(source, 0));
  EXPECT_EQ(copy.Properties(kFstProperties, false),
            kWeighted | kCyclic | kError | kExpanded | kMutable);

  VectorFst<StdArc> assigned;
  // Assignment from a non-vector FST takes the same deep-copy path as the constructor and yields
  // the same word.
  assigned = lazy;
  EXPECT_EQ(Arcs(assigned, 1), Arcs(source, 1));
  EXPECT_EQ(assigned.Properties(kFstProperties, false),
            copy.Properties(kFstProperties, false));
}

TEST(VectorFstTest, SymbolTablesAreCopiedHandles) {
  VectorFst<StdArc> fst;
  SymbolTable syms("letters");
  syms.AddSymbol("<eps>");
  syms.AddSymbol("a");
  fst.SetInputSymbols(&syms);
  // The FST holds its own table object, so the pointer differs while the labeled checksum matches.
  ASSERT_NE(fst.InputSymbols(), &syms);
  EXPECT_EQ(fst.InputSymbols()->LabeledCheckSum(), syms.LabeledCheckSum());
  // Setting the table the FST already holds keeps a valid copy.
  fst.SetInputSymbols(fst.InputSymbols());
  fst.SetOutputSymbols(fst.InputSymbols());
  EXPECT_EQ(fst.InputSymbols()->Find("a"), 1);
  EXPECT_EQ(fst.OutputSymbols()->Find("a"), 1);
  fst.MutableInputSymbols()->AddSymbol("b");
  EXPECT_EQ(fst.InputSymbols()->Find("b"), 2);
  // Adding through MutableInputSymbols changes only the FST's copy, not the caller's table.
  EXPECT_EQ(syms.Find("b"), -1);
  fst.SetOutputSymbols(nullptr);
  EXPECT_EQ(fst.OutputSymbols(), nullptr);
}

TEST(VectorFstTest, SetValueKeepsCountsAndArcBits) {
  VectorFst<StdArc> fst =
      MakeFst(2, 0, {{0, 0, 0, 0, 1}, {0, 1, 1, 0, 1}}, {{1, 0}});
  fst.Properties(kFstProperties, true);
  const uint64_t before = fst.Properties(kFstProperties, false);
  {
    MutableArcIterator<VectorFst<StdArc>> it(&fst, 0);
    // Writing back the same arc leaves the counts as they were, since the old arc's epsilons are
    // subtracted before the new one's are added.
    it.SetValue(it.Value());  // The same arc.
  }
  EXPECT_EQ(fst.NumInputEpsilons(0), 1u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 1u);
  // The old arc's "input epsilons" bits become unknown and come back from
  // the new one; everything outside the arc bits becomes unknown.
  EXPECT_EQ(fst.Properties(kFstProperties, false), before & kSetArcProperties);

  {
    MutableArcIterator<VectorFst<StdArc>> it(&fst, 0);
    it.SetValue(StdArc(3, 4, 0.5F, 1));
  }
  EXPECT_EQ(fst.NumInputEpsilons(0), 0u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 0u);
  const uint64_t props = fst.Properties(kFstProperties, false);
  // The only input epsilon is gone, but other arcs might have had one.
  EXPECT_EQ(props & (kInputEpsilons | kNoInputEpsilons), 0u);
  EXPECT_EQ(props & (kInputOutputEpsilons | kNoInputOutputEpsilons), 0u);
  // Input 3 differs from output 4, which alone proves the FST is not an acceptor.
  EXPECT_EQ(props & (kAcceptor | kNotAcceptor), kNotAcceptor);
  // Weight 0.5 differs from One, which alone proves the FST is weighted.
  EXPECT_EQ(props & (kWeighted | kUnweighted), kWeighted);
  EXPECT_EQ(Arcs(fst, 0),
            (std::vector<std::vector<int>>{{3, 4, 1}, {1, 1, 1}}));
}

TEST(VectorFstTest, MutableArcIteratorThroughTheBaseInterface) {
  VectorFst<StdArc> fst = MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 2, 2, 0, 2}});
  MutableFst<StdArc>* base = &fst;
  MutableArcIterator<MutableFst<StdArc>> it(base, 0);
  EXPECT_EQ(it.Flags(), kArcFlagsValue);
  // SetFlags is ignored, so the flags read afterwards are those reported before.
  it.SetFlags(kArcFlagILabel, kArcFlagsValue);
  EXPECT_EQ(it.Flags(), 15u);
  it.Seek(1);
  EXPECT_EQ(it.Position(), 1u);
  EXPECT_EQ(it.Value().ilabel, 2);
  // Replaces arc (2,2) at position 1 with input epsilon (0,7), raising state 0's input epsilon
  // count from 0 to 1.
  it.SetValue(StdArc(0, 7, 0, 1));
  it.Next();
  EXPECT_TRUE(it.Done());
  it.Reset();
  EXPECT_EQ(it.Value().ilabel, 1);
  EXPECT_EQ(fst.NumInputEpsilons(0), 1u);
  EXPECT_EQ(Arcs(fst, 0),
            (std::vector<std::vector<int>>{{1, 1, 1}, {0, 7, 1}}));
}

TEST(VectorFstTest, LogArcInstances) {
  VectorFst<LogArc> log_fst;
  log_fst.AddState();
  log_fst.SetStart(0);
  log_fst.AddArc(0, LogArc(1, 1, 0.25F, 0));
  // A weighted self-loop at the start state makes the FST both weighted and cyclic.
  EXPECT_EQ(log_fst.Properties(kWeighted | kCyclic, true), kWeighted | kCyclic);

  VectorFst<Log64Arc> log64_fst;
  log64_fst.AddState();
  // A final weight other than One marks the FST weighted without any search.
  log64_fst.SetFinal(0, Log64Weight(1e-300));
  EXPECT_TRUE(log64_fst.Properties(kWeighted, false));
  const VectorFst<Log64Arc> copy(log64_fst);
  // The 64-bit weight must survive the copy exactly, not rounded to 32 bits.
  EXPECT_EQ(copy.Final(0), Log64Weight(1e-300));
}

// A mutable class without an assignment of its own, which therefore refuses
// whole-content assignment through the base.
class NoAssignFst : public ImplToMutableFst<Impl, MutableFst<StdArc>> {
 public:
  NoAssignFst() : ImplToMutableFst(new Impl) {}
  NoAssignFst* Copy(bool safe) const override {
    (void)safe;
    return new NoAssignFst(*this);
  }
  void InitStateIterator(StateIteratorData<StdArc>* data) const override {
    GetImpl()->InitStateIterator(data);
  }
  void InitArcIterator(StateId s,
                       ArcIteratorData<StdArc>* data) const override {
    GetImpl()->InitArcIterator(s, data);
  }
  void InitMutableArcIterator(StateId s,
                              MutableArcIteratorData<StdArc>* data) override {
    (void)s;
    // The iterator data is left without a base because no test here edits arcs through this class.
    data->base = nullptr;  // Not used by these tests.
  }
};

TEST(ImplToFstTest, BaseAssignmentIsRefusedWithAnError) {
  NoAssignFst fst;
  fst.AddState();
  fst.SetStart(0);
  const VectorFst<StdArc> other = MakeFst(3, 0, {{0, 1, 1, 0, 1}});
  // With fatal errors off, the refused assignment only logs and sets kError, so the test can
  // inspect the result.
  FLAGS_fst_error_fatal = false;
  ::testing::internal::CaptureStderr();
  MutableFst<StdArc>& base = fst;
  base = other;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: ImplToFst: Assignment operator disallowed\n");
  // Restored so later tests see the fatal default again, as the death test below expects.
  FLAGS_fst_error_fatal = true;
  EXPECT_TRUE(fst.Properties(kError, false));
  EXPECT_EQ(fst.NumStates(), 1);
  // The refused assignment left the content as it was, with one state and no arcs.
  EXPECT_EQ(fst.NumArcs(0), 0u);

  // The defaults of the capacity hints change nothing.
  fst.ReserveStates(100);
  fst.ReserveArcs(0, 100);
  EXPECT_EQ(fst.NumStates(), 1);
}

TEST(ImplToFstDeathTest, BaseAssignmentIsFatalByDefault) {
  // Reruns the test binary in the child process before the death statement runs, instead of
  // forking the current one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  NoAssignFst fst;
  const VectorFst<StdArc> other;
  MutableFst<StdArc>& base = fst;
  EXPECT_EXIT(base = other, ::testing::ExitedWithCode(1),
              "^FATAL: ImplToFst: Assignment operator disallowed\n$");
}

TEST(FstTest, DefaultWriteFails) {
  const NoAssignFst fst;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(fst.Write("/nonexistent/file"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: Fst::Write: No write filename method for vector Fst "
            "type\n");
  // The base class offers no matcher, so null comes back for this FST type.
  EXPECT_EQ(fst.InitMatcher(kMatchInput), nullptr);
}

}  // namespace
}  // namespace nlp_fst
