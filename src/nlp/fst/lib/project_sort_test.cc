/*
 * Checks projection and arc sorting on small hand-built FSTs. The ProjectTest cases run
 * ProjectMapper through ArcMap. They check the arc text from Describe, the final weight, which
 * symbol table survives and the acceptor property. The ArcSortTest cases run ArcSortMapper through
 * StateMap. They check the label order, that the start state and final weight are unchanged, and
 * that the stored property word agrees with one computed afresh. Each group also checks that an
 * FST without a start state keeps its arcs as they were.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/project.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;

TEST(ProjectTest, CopiesTheKeptLabelAndItsSymbolTable) {
  struct Case {
    ProjectType type;
    const char* arcs;
    bool input_table;
    bool output_table;
  };
  // MakeFst arcs read (source, input, output, weight, destination), as the expected strings show.
  // The arc 3:0 projects to 0:0 on the output side and 3:3 on the input side, while 0:4 becomes
  // 4:4 or 0:0.
  const Case cases[] = {
      {kProjectOutput, "0:0/1.5->1 4:4/0->1", false, true},
      {kProjectInput, "3:3/1.5->1 0:0/0->1", true, false},
  };
  for (const Case& c : cases) {
    VectorFst<StdArc> fst =
        MakeFst(2, 0, {{0, 3, 0, 1.5, 1}, {0, 0, 4, 0, 1}}, {{1, 2}});
    SymbolTable isyms("in");
    SymbolTable osyms("out");
    fst.SetInputSymbols(&isyms);
    fst.SetOutputSymbols(&osyms);
    ProjectMapper<StdArc> mapper(c.type);
    ArcMap(&fst, &mapper);
    // Only the arc text is matched, as a substring of the description.
    EXPECT_NE(Describe(fst).find(c.arcs), std::string::npos) << Describe(fst);
    EXPECT_EQ(fst.Final(1), TropicalWeight(2));
    EXPECT_EQ(fst.InputSymbols() != nullptr, c.input_table);
    EXPECT_EQ(fst.OutputSymbols() != nullptr, c.output_table);
    // Both labels of every arc are equal after projection, so the acceptor bit must be set.
    EXPECT_TRUE(fst.Properties(kAcceptor, false));
  }
}

TEST(ProjectTest, WithoutStartOnlyDropsTheOtherTable) {
  // Start -1 with an arc 3:4: ArcMap leaves the arc as it is even though the FST is not an
  // acceptor. Only the symbol-table rule still applies.
  VectorFst<StdArc> fst = MakeFst(2, -1, {{0, 3, 4, 1, 1}});
  SymbolTable isyms("in");
  fst.SetInputSymbols(&isyms);
  const std::string before = Describe(fst);
  ProjectMapper<StdArc> mapper(kProjectOutput);
  ArcMap(&fst, &mapper);
  EXPECT_EQ(Describe(fst), before);
  EXPECT_EQ(fst.InputSymbols(), nullptr);
}

TEST(ArcSortTest, SortsByInputLabel) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    bool output_sorted;
  };
  // After sorting, the transducer's output labels read 4, 2, then 1 and 3 in some order, so they
  // are unsorted. The acceptor's output labels equal its input labels 1, 2, 5, 5, which are
  // sorted.
  const Case cases[] = {
      {"transducer",
       MakeFst(
           2, 1,
           {{0, 5, 1, 1, 1}, {0, 2, 2, 2, 1}, {0, 5, 3, 3, 0}, {0, 1, 4, 4, 1}},
           {{1, 0.5}}),
       false},
      {"acceptor",
       MakeFst(
           2, 1,
           {{0, 5, 5, 1, 1}, {0, 2, 2, 2, 1}, {0, 5, 5, 3, 0}, {0, 1, 1, 4, 1}},
           {{1, 0.5}}),
       true},
  };
  for (const Case& c : cases) {
    VectorFst<StdArc> fst = c.fst;
    // The property word is computed and stored first, so the mapper updates known bits rather than
    // an empty word.
    uint64_t known = 0;
    fst.SetProperties(ComputeProperties(fst, kFstProperties, &known, false),
                      kFstProperties);
    ArcSortMapper<StdArc, ILabelCompare<StdArc>> mapper(
        fst, ILabelCompare<StdArc>());
    StateMap(&fst, &mapper);
    std::vector<int> labels;
    for (ArcIterator<Fst<StdArc>> aiter(fst, 0); !aiter.Done(); aiter.Next()) {
      labels.push_back(aiter.Value().ilabel);
    }
    EXPECT_EQ(labels, (std::vector<int>{1, 2, 5, 5})) << c.name;
    EXPECT_EQ(fst.NumArcs(0), 4u);
    // Sorting only reorders arcs: state 1 stays the start, with final weight 0.5.
    EXPECT_EQ(fst.Start(), 1) << c.name;
    EXPECT_EQ(fst.Final(1), TropicalWeight(0.5)) << c.name;
    EXPECT_TRUE(fst.Properties(kInputLabelSorted, false)) << c.name;
    EXPECT_EQ(fst.Properties(kOutputLabelSorted, false) != 0, c.output_sorted)
        << c.name;
    // The stored word agrees with one computed from scratch.
    EXPECT_TRUE(
        CompatProperties(fst.Properties(kFstProperties, false),
                         ComputeProperties(fst, kFstProperties, &known, false)))
        << c.name;
  }
}

TEST(ArcSortTest, WithoutStartChangesNothing) {
  // With no start state, the arcs of state 0 stay in the order 5, 1.
  VectorFst<StdArc> fst = MakeFst(1, -1, {{0, 5, 5, 1, 0}, {0, 1, 1, 1, 0}});
  const std::string before = Describe(fst);
  ArcSortMapper<StdArc, ILabelCompare<StdArc>> mapper(fst,
                                                      ILabelCompare<StdArc>());
  StateMap(&fst, &mapper);
  EXPECT_EQ(Describe(fst), before);
}

}  // namespace
}  // namespace nlp_fst
