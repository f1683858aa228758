// Edit FSTs in memory: reads through the wrapped FST, copies on first
// change, property upkeep and the two levels of copy-on-write.

#include "nlp/fst/lib/edit_fst.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/non_fatal_errors_for_test.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::testing::Describe;
using ::nlp_fst::testing::MakeFst;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// 0 -1:1/0.5-> 1, 0 -2:2-> 2, 1 -3:3-> 2; start 0, state 2 final.
VectorFst<StdArc> Wrapped() {
  return MakeFst(3, 0, {{0, 1, 1, 0.5F, 1}, {0, 2, 2, 0, 2}, {1, 3, 3, 0, 2}},
                 {{2, 0.0F}});
}

// Reaches the edit tables, the id map, edited states and final weight table, through the test-only
// accessor.
const internal::EditFstData<StdArc>& Data(const StdEditFst& fst) {
  return fst.GetImplForTesting()->GetData();
}

// Every bit the edit FST claims holds of its content.
void ExpectTrueProperties(const StdEditFst& fst, const std::string& what) {
  uint64_t known = 0;
  // Computes every property from the content, to set beside the bits the edit FST stores without
  // computing.
  const uint64_t computed =
      ComputeProperties(fst, kFstProperties, &known, false);
  const uint64_t stored = fst.Properties(kFstProperties, false);
  CaptureStderr();
  // CompatProperties logs a mismatch to stderr, so the capture is printed with the failure.
  const bool compatible = CompatProperties(stored, computed);
  EXPECT_TRUE(compatible) << what << ": " << GetCapturedStderr();
  // On success the capture is still drained so it does not stay open.
  if (compatible) GetCapturedStderr();
}

// Each case edits a fresh edit FST over a vector FST with all properties known, then checks its
// content, its stored properties and that the wrapped FST is unchanged.
TEST(EditFstTest, EditsInOneTable) {
  const std::string wrapped_text = Describe(Wrapped());
  const struct {
    const char* what;
    std::function<void(StdEditFst*)> edit;
    std::function<void(const StdEditFst&)> check;
  } cases[] = {
      {"final weight of an untouched state copies nothing",
       [](StdEditFst* fst) { fst->SetFinal(1, 2.0F); },
       [](const StdEditFst& fst) {
         EXPECT_EQ(fst.Final(1), TropicalWeight(2.0F));
         EXPECT_EQ(fst.NumArcs(1), 1U);
         EXPECT_EQ(Data(fst).EditedStates().NumStates(), 0);
         // Only the final weight table holds the change.
         EXPECT_EQ(Data(fst).FinalWeightEdits().count(1), 1U);
       }},
      {"an arc after a final weight copies the state with the new weight",
       [](StdEditFst* fst) {
         fst->SetFinal(1, 2.0F);
         fst->AddArc(1, StdArc(4, 4, 1.0F, 0));
       },
       [](const StdEditFst& fst) {
         EXPECT_EQ(Describe<StdArc>(fst),
                   "3 states, start 0\n"
                   "0: final inf, eps 0/0, 2 arcs: 1:1/0.5->1 2:2/0->2\n"
                   "1: final 2, eps 0/0, 2 arcs: 3:3/0->2 4:4/1->0\n"
                   "2: final 0, eps 0/0, 0 arcs:\n");
         // Copying state 1 takes its changed weight into the copy and removes the table entry.
         EXPECT_TRUE(Data(fst).FinalWeightEdits().empty());
         // The first copied state gets internal id 0.
         EXPECT_EQ(Data(fst).InternalId(1), 0);
         EXPECT_EQ(Data(fst).EditedStates().NumStates(), 1);
       }},
      {"new states follow the wrapped ones",
       [](StdEditFst* fst) {
         // New ids follow the 3 wrapped states.
         EXPECT_EQ(fst->AddState(), 3);
         EXPECT_EQ(fst->AddState(), 4);
         fst->AddArc(4, StdArc(0, 5, 0.0F, 1));
       },
       [](const StdEditFst& fst) {
         EXPECT_EQ(fst.NumStates(), 5);
         EXPECT_EQ(fst.Final(3), TropicalWeight::Zero());
         EXPECT_EQ(fst.NumArcs(3), 0U);
         // The added arc 0:5 has an input epsilon and no output epsilon.
         EXPECT_EQ(fst.NumInputEpsilons(4), 1U);
         EXPECT_EQ(fst.NumOutputEpsilons(4), 0U);
       }},
      {"after deleting every state new ids start at 0",
       [](StdEditFst* fst) {
         // DeleteStates drops the wrapped states as well as the edits, so new ids restart at 0 and
         // the start stays -1.
         fst->SetFinal(0, 1.0F);
         fst->AddState();
         fst->DeleteStates();
         EXPECT_EQ(fst->NumStates(), 0);
         EXPECT_EQ(fst->AddState(), 0);
       },
       [](const StdEditFst& fst) {
         EXPECT_EQ(Describe<StdArc>(fst),
                   "1 states, start -1\n"
                   "0: final inf, eps 0/0, 0 arcs:\n");
       }},
      {"no start state set falls back to the wrapped one",
       [](StdEditFst* fst) {
         fst->SetStart(2);
         EXPECT_EQ(fst->Start(), 2);
         // Clearing the start override makes Start read the wrapped FST's start 0 again.
         fst->SetStart(kNoStateId);
       },
       [](const StdEditFst& fst) { EXPECT_EQ(fst.Start(), 0); }},
      {"deleting no arcs still copies the state",
       [](StdEditFst* fst) { fst->DeleteArcs(0, 0); },
       [](const StdEditFst& fst) {
         // DeleteArcs with a count of 0 still copies state 0 to internal id 0, with both arcs
         // kept.
         EXPECT_EQ(Data(fst).InternalId(0), 0);
         EXPECT_EQ(fst.NumArcs(0), 2U);
       }},
      {"deleting the last arcs",
       [](StdEditFst* fst) {
         // Removing one arc drops state 0's last arc 2:2; DeleteArcs(1) without a count empties
         // state 1.
         fst->DeleteArcs(0, 1);
         fst->DeleteArcs(1);
       },
       [](const StdEditFst& fst) {
         EXPECT_EQ(Describe<StdArc>(fst),
                   "3 states, start 0\n"
                   "0: final inf, eps 0/0, 1 arcs: 1:1/0.5->1\n"
                   "1: final inf, eps 0/0, 0 arcs:\n"
                   "2: final 0, eps 0/0, 0 arcs:\n");
       }},
      {"an arc replaced through the mutable iterator",
       [](StdEditFst* fst) {
         // Next moves to state 0's second arc, which becomes 0:7, so the FST gains an input
         // epsilon and stops being an acceptor.
         MutableArcIterator<StdEditFst> aiter(fst, 0);
         aiter.Next();
         aiter.SetValue(StdArc(0, 7, 1.5F, 1));
       },
       [](const StdEditFst& fst) {
         EXPECT_EQ(Describe<StdArc>(fst),
                   "3 states, start 0\n"
                   "0: final inf, eps 1/0, 2 arcs: 1:1/0.5->1 0:7/1.5->1\n"
                   "1: final inf, eps 0/0, 1 arcs: 3:3/0->2\n"
                   "2: final 0, eps 0/0, 0 arcs:\n");
         // The edit FST's own word no longer claims an acceptor without
         // input epsilons.
         EXPECT_EQ(fst.Properties(kAcceptor | kNoInputEpsilons, false), 0U);
         EXPECT_NE(fst.Properties(kNotAcceptor, false), 0U);
       }},
      {"deleting listed states is refused",
       [](StdEditFst* fst) {
         // NonFatalErrors turns the error into a logged one; the death test below shows the
         // default exit.
         NonFatalErrors non_fatal;
         CaptureStderr();
         fst->DeleteStates({1});
         EXPECT_EQ(GetCapturedStderr(),
                   "ERROR: : EditFstImpl::DeleteStates(const "
                   "std::vector<StateId>&):  not implemented\n");
       },
       [](const StdEditFst& fst) {
         // The refused call sets kError but leaves states and arcs as they were.
         EXPECT_NE(fst.Properties(kError, false), 0U);
         EXPECT_EQ(fst.NumStates(), 3);
         EXPECT_EQ(fst.NumArcs(0), 2U);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VectorFst<StdArc> wrapped = Wrapped();
    // Known bits for the edit FST to keep up to date.
    wrapped.Properties(kFstProperties, true);
    StdEditFst fst(wrapped);
    c.edit(&fst);
    c.check(fst);
    // An FST in error is not checked, since its stored bits need not hold.
    if (!fst.Properties(kError, false)) ExpectTrueProperties(fst, c.what);
    // Edits never reach the wrapped FST.
    EXPECT_EQ(Describe<StdArc>(wrapped), wrapped_text);
    EXPECT_EQ(fst.Type(), "edit");
  }
}

TEST(EditFstTest, ReadsGoThroughToTheWrappedFst) {
  VectorFst<StdArc> wrapped = Wrapped();
  wrapped.Properties(kFstProperties, true);
  const StdConstFst const_wrapped(wrapped);
  const StdEditFst fst(const_wrapped);
  EXPECT_EQ(Describe<StdArc>(fst), Describe<StdArc>(wrapped));
  EXPECT_EQ(fst.NumStates(), 3);
  EXPECT_EQ(fst.GetImplForTesting()->Wrapped().Type(), "const");
  // An untouched edit FST claims the wrapped FST's copy properties plus kExpanded and kMutable.
  EXPECT_EQ(fst.Properties(kFstProperties, false),
            (const_wrapped.Properties(kCopyProperties, false) | kExpanded |
             kMutable));
  // The arcs of an untouched state are the wrapped FST's own array.
  ArcIteratorData<StdArc> from_edit;
  ArcIteratorData<StdArc> from_wrapped;
  fst.InitArcIterator(1, &from_edit);
  const_wrapped.InitArcIterator(1, &from_wrapped);
  // Equal pointers show an untouched state's arcs are read from the wrapped FST, not copied.
  EXPECT_EQ(from_edit.arcs, from_wrapped.arcs);
}

TEST(EditFstTest, FstWithoutStateCountIsExpandedOnce) {
  const VectorFst<StdArc> source = Wrapped();
  const testing::LazyTestFst lazy(source);
  // The wrapped FST is kept as a vector FST, so its states are expanded once at construction.
  StdEditFst fst(lazy);
  EXPECT_EQ(Describe<StdArc>(fst), Describe<StdArc>(source));
  EXPECT_EQ(fst.GetImplForTesting()->Wrapped().Type(), "vector");
  fst.AddArc(2, StdArc(1, 1, 0.0F, 0));
  EXPECT_EQ(fst.NumArcs(2), 1U);
}

TEST(EditFstTest, SafeCopiesShareEditsUntilOneChanges) {
  SymbolTable syms("words");
  syms.AddSymbol("<eps>", 0);
  VectorFst<StdArc> wrapped = Wrapped();
  wrapped.SetInputSymbols(&syms);
  StdEditFst first(wrapped);
  first.SetFinal(0, 3.0F);
  std::unique_ptr<StdEditFst> second(first.Copy(true));
  // A safe copy shares the same edit data until one side changes.
  EXPECT_EQ(&Data(first), &Data(*second));
  EXPECT_EQ(second->Type(), "edit");
  ASSERT_NE(second->InputSymbols(), nullptr);
  EXPECT_EQ(second->InputSymbols()->LabeledCheckSum(), syms.LabeledCheckSum());
  EXPECT_EQ(second->OutputSymbols(), nullptr);
  EXPECT_EQ(second->Properties(kFstProperties, false),
            first.Properties(kFstProperties, false));

  const std::string before = Describe<StdArc>(first);
  second->AddArc(0, StdArc(9, 9, 0.0F, 2));
  second->AddState();
  // The change gives the second copy its own data, while the final weight set before copying stays
  // in both.
  EXPECT_NE(&Data(first), &Data(*second));
  EXPECT_EQ(Describe<StdArc>(first), before);
  EXPECT_EQ(second->NumArcs(0), 3U);
  EXPECT_EQ(second->Final(0), TropicalWeight(3.0F));

  // DeleteStates on a later safe copy leaves the first untouched too.
  std::unique_ptr<StdEditFst> third(first.Copy(true));
  third->DeleteStates();
  EXPECT_EQ(third->NumStates(), 0);
  EXPECT_EQ(Describe<StdArc>(first), before);
}

TEST(EditFstTest, ChangingASharingHandleWrapsTheOldEditFst) {
  StdEditFst first(Wrapped());
  first.AddArc(1, StdArc(5, 5, 0.0F, 0));
  const std::string before = Describe<StdArc>(first);
  std::unique_ptr<StdEditFst> second(first.Copy(false));
  // An unsafe copy shares the whole implementation object.
  EXPECT_EQ(second->GetImplForTesting(), first.GetImplForTesting());
  second->SetFinal(0, 1.0F);
  EXPECT_EQ(Describe<StdArc>(first), before);
  EXPECT_EQ(second->Final(0), TropicalWeight(1.0F));
  EXPECT_EQ(second->NumArcs(1), 2U);
  // Changing the shared handle makes the second wrap the old edit FST, with its added arc, while
  // the first still wraps the vector FST.
  EXPECT_EQ(second->GetImplForTesting()->Wrapped().Type(), "edit");
  EXPECT_EQ(first.GetImplForTesting()->Wrapped().Type(), "vector");
  // The first handle can still change, without touching the second.
  first.DeleteArcs(1);
  EXPECT_EQ(second->NumArcs(1), 2U);
}

TEST(EditFstTest, AssignmentWrapsACopy) {
  StdEditFst fst;
  EXPECT_EQ(fst.NumStates(), 0);
  // A default edit FST has no states and no start.
  EXPECT_EQ(fst.Start(), kNoStateId);
  const VectorFst<StdArc> wrapped = Wrapped();
  // Assigning a plain FST makes the edit FST wrap it.
  fst = wrapped;
  EXPECT_EQ(Describe<StdArc>(fst), Describe<StdArc>(wrapped));
  // Self-assignment must keep the content and set no error.
  fst = fst;
  EXPECT_EQ(Describe<StdArc>(fst), Describe<StdArc>(wrapped));
  EXPECT_EQ(fst.Properties(kError, false), 0U);
}

TEST(EditFstDeathTest, DeletingListedStatesIsFatalByDefault) {
  // With errors fatal by default, DeleteStates with a list exits with code 1; the parentheses in
  // the pattern are escaped because it is a regular expression.
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  StdEditFst fst(Wrapped());
  EXPECT_EXIT(fst.DeleteStates(std::vector<StdArc::StateId>{0}),
              ::testing::ExitedWithCode(1),
              "FATAL: : EditFstImpl::DeleteStates\\(const "
              "std::vector<StateId>&\\):  not implemented");
}

}  // namespace
}  // namespace nlp_fst
