/*
 * Tests the vector FSTs over the left Gallic arc, its reverse and the reverse tropical arc. It
 * checks the weight-property bits after AddArc, SetFinal and SetValue, and that label strings
 * survive Copy, assignment, DeleteStates and DeleteArcs without being shared. It also checks
 * computed properties and the exact bytes Write puts after the header. The fixture turns on
 * property verification, so each stored-property query is also checked against a full computation.
 */
#include "nlp/fst/lib/gallic_fst.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"

namespace nlp_fst {
namespace {

using GallicFst = VectorFst<LeftGallicArc>;
using StringW = LeftGallicWeight::StringW;

// The tropical Zero has infinite cost, so a non-final state's final weight is written with this
// cost.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Pairs the string of the given labels with a tropical cost; an empty list gives the empty string.
LeftGallicWeight G(std::vector<int> labels, float cost) {
  return LeftGallicWeight(StringW(labels.begin(), labels.end()), cost);
}

// The Gallic weight is built by G from the same labels and cost.
LeftGallicArc Arc(int ilabel, int olabel, std::vector<int> labels, float cost,
                  int nextstate) {
  return LeftGallicArc(ilabel, olabel, G(labels, cost), nextstate);
}

// The string weights of the arcs of s, in order.
std::vector<StringW> ArcStrings(const Fst<LeftGallicArc>& fst, int s) {
  std::vector<StringW> strings;
  for (ArcIterator<Fst<LeftGallicArc>> aiter(fst, s); !aiter.Done();
       aiter.Next()) {
    strings.push_back(aiter.Value().weight.Value1());
  }
  return strings;
}

// Runs every property query below with the stored bits checked against a
// full computation (a mismatch ends the process).
class GallicFstTest : public ::testing::Test {
 protected:
  void SetUp() override { FLAGS_fst_verify_properties = true; }
  void TearDown() override { FLAGS_fst_verify_properties = false; }
};

TEST_F(GallicFstTest, NewStatesAreNotFinal) {
  GallicFst fst;
  EXPECT_EQ(fst.Type(), "vector");
  fst.AddState();
  EXPECT_EQ(fst.Final(0), LeftGallicWeight::Zero());
  VectorFst<ReverseLeftGallicArc> rfst;
  rfst.AddState();
  EXPECT_EQ(rfst.Final(0), RightGallicWeight::Zero());
  EXPECT_EQ(rfst.Type(), "vector");
  VectorFst<StdReverseArc> tfst;
  tfst.AddState();
  EXPECT_EQ(tfst.Final(0), TropicalWeight::Zero());
}

// A weight counts as weighted when it is neither Gallic One nor Zero. So a lone label at cost 0,
// or an empty string at cost 0.5, is weighted, while One and Zero leave the FST unweighted. Each
// case checks both the stored bits and a full computation.
TEST_F(GallicFstTest, AddArcTestsWeightsAgainstGallicZeroAndOne) {
  struct Case {
    LeftGallicWeight weight;
    bool weighted;
  };
  const Case cases[] = {
      {G({5}, 0), true},
      {G({}, 0.5), true},
      {LeftGallicWeight::One(), false},
      {LeftGallicWeight::Zero(), false},
  };
  for (const Case& c : cases) {
    // A failing case is labelled by the length of its string.
    SCOPED_TRACE(::testing::PrintToString(c.weight.Value1().Size()));
    GallicFst fst;
    fst.AddState();
    fst.AddArc(0, LeftGallicArc(1, 1, c.weight, 0));
    // With test false, only the bits that AddArc stored are returned.
    const uint64_t props = fst.Properties(kWeighted | kUnweighted, false);
    EXPECT_EQ(props, c.weighted ? kWeighted : kUnweighted);
    EXPECT_EQ(fst.Properties(kWeighted | kUnweighted, true),
              c.weighted ? kWeighted : kUnweighted);
  }
}

TEST_F(GallicFstTest, SetFinalUpdatesTheWeightBits) {
  GallicFst fst;
  fst.AddState();
  fst.SetFinal(0, G({1, 2, 3}, 0.5));
  // A final weight of {1,2,3} at cost 0.5 is not One, so the stored bits say weighted.
  EXPECT_EQ(fst.Properties(kWeighted | kUnweighted, false), kWeighted);
  fst.SetFinal(0, LeftGallicWeight::One());
  // Setting One drops kWeighted but does not store kUnweighted, since one final weight cannot
  // prove the whole FST unweighted. The computed query below finds it.
  EXPECT_EQ(fst.Properties(kWeighted | kUnweighted, false), 0u);
  EXPECT_EQ(fst.Properties(kWeighted | kUnweighted, true), kUnweighted);
}

// SetFinal and AddArc each store a copy, so later edits to the caller's weight or arc leave the
// FST unchanged.
TEST_F(GallicFstTest, StoredWeightsAreCopies) {
  GallicFst fst;
  fst.AddState();
  LeftGallicWeight w = G({1, 2, 3}, 0.5);
  fst.SetFinal(0, w);
  w = G({9}, 1);
  EXPECT_EQ(fst.Final(0), G({1, 2, 3}, 0.5));
  LeftGallicArc arc = Arc(1, 1, {4, 5}, 0, 0);
  fst.AddArc(0, arc);
  arc.weight = G({6}, 0);
  EXPECT_EQ(ArcStrings(fst, 0), (std::vector<StringW>{G({4, 5}, 0).Value1()}));
}

// DeleteArcs with a count of 0 removes no arc, yet it still cuts the stored properties down to
// kDeleteArcsProperties.
TEST_F(GallicFstTest, DeleteArcsOfNothingStillReducesTheProperties) {
  GallicFst fst;
  fst.AddState();
  fst.AddArc(0, Arc(1, 1, {4, 5}, 0, 0));
  fst.Properties(kFstProperties, true);
  fst.DeleteArcs(0, 0);
  EXPECT_EQ(fst.NumArcs(0), 1u);
  // Every bit was known after the full computation above, so this shows that each bit outside
  // kDeleteArcsProperties is cleared.
  EXPECT_EQ(fst.Properties(kFstProperties, false) & ~kDeleteArcsProperties, 0u);
  fst.DeleteArcs(0, 1);
  EXPECT_EQ(fst.NumArcs(0), 0u);
}

// Deleting state 1 drops the arc into it and renumbers state 2 as 1. The remaining arc and the
// final weight must move with their strings intact.
TEST_F(GallicFstTest, DeleteStatesKeepsTheSurvivingStrings) {
  GallicFst fst;
  for (int i = 0; i < 3; ++i) fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, Arc(1, 1, {7}, 0, 1));
  fst.AddArc(0, Arc(0, 0, {8, 9}, 0, 2));
  fst.SetFinal(2, G({10, 11}, 1));
  fst.DeleteStates({1});
  ASSERT_EQ(fst.NumStates(), 2);
  ASSERT_EQ(fst.NumArcs(0), 1u);
  // The surviving arc is labelled 0:0, so it counts as both an input and an output epsilon.
  EXPECT_EQ(fst.NumInputEpsilons(0), 1u);
  EXPECT_EQ(fst.NumOutputEpsilons(0), 1u);
  ArcIterator<GallicFst> aiter(fst, 0);
  EXPECT_EQ(aiter.Value().nextstate, 1);
  EXPECT_EQ(aiter.Value().weight, G({8, 9}, 0));
  EXPECT_EQ(fst.Final(1), G({10, 11}, 1));
  EXPECT_EQ(fst.Properties(kFstProperties, true) & kError, 0u);
}

// Changes made through the copy must not show in the source: a new final weight, an added arc, and
// an arc replaced by SetValue.
TEST_F(GallicFstTest, CopiesNeverShareStrings) {
  GallicFst fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, Arc(1, 2, {3, 4, 5}, 0.5, 1));
  fst.SetFinal(1, G({6, 7}, 1));
  std::unique_ptr<GallicFst> copy(fst.Copy());
  copy->SetFinal(1, G({8, 9, 10}, 2));
  copy->AddArc(1, Arc(1, 1, {11, 12}, 0, 0));
  {
    MutableArcIterator<GallicFst> aiter(copy.get(), 0);
    aiter.SetValue(Arc(1, 2, {13}, 0.5, 1));
  }
  EXPECT_EQ(fst.Final(1), G({6, 7}, 1));
  EXPECT_EQ(fst.NumArcs(1), 0u);
  EXPECT_EQ(ArcStrings(fst, 0),
            (std::vector<StringW>{G({3, 4, 5}, 0).Value1()}));
  // A deep copy through the Fst interface, then the original dies first.
  std::unique_ptr<GallicFst> deep(new GallicFst(*copy));
  copy.reset();
  EXPECT_EQ(deep->Final(1), G({8, 9, 10}, 2));
  EXPECT_EQ(ArcStrings(*deep, 1),
            (std::vector<StringW>{G({11, 12}, 0).Value1()}));
  // Whole-content assignment replaces the strings.
  *deep = fst;
  EXPECT_EQ(deep->Final(1), G({6, 7}, 1));
}

// Both arcs start with input label 0. SetValue gives the first one input 3 and an empty string, so
// the count drops from 2 to 1. Every weight is then the empty string at cost 0, which is One, so
// the computed result is unweighted.
TEST_F(GallicFstTest, SetValueCountsEpsilonsAndReplacesTheString) {
  GallicFst fst;
  fst.AddState();
  fst.AddArc(0, Arc(0, 5, {1, 2}, 0, 0));
  fst.AddArc(0, Arc(0, 0, {}, 0, 0));
  EXPECT_EQ(fst.NumInputEpsilons(0), 2u);
  {
    MutableArcIterator<GallicFst> aiter(&fst, 0);
    aiter.SetValue(Arc(3, 5, {}, 0, 0));
  }
  EXPECT_EQ(fst.NumInputEpsilons(0), 1u);
  EXPECT_EQ(ArcStrings(fst, 0), (std::vector<StringW>{StringW(), StringW()}));
  EXPECT_EQ(fst.Properties(kWeighted | kUnweighted, true), kUnweighted);
}

TEST_F(GallicFstTest, ComputedPropertiesOfTheThreeFsts) {
  GallicFst fst;
  for (int i = 0; i < 3; ++i) fst.AddState();
  fst.SetStart(0);
  // The graph is 0 to 1 with string {4}, then 1 back to 0, and state 2 is unreached. This gives a
  // cycle through the start state, an inaccessible and non-coaccessible state, and weighted arcs.
  // Each arc has equal labels, so the FST is an acceptor.
  fst.AddArc(0, Arc(1, 1, {4}, 0, 1));
  fst.AddArc(1, Arc(2, 2, {}, 0, 0));
  fst.SetFinal(1, LeftGallicWeight::One());
  uint64_t known = 0;
  const uint64_t props = ComputeProperties(fst, kFstProperties, &known, false);
  EXPECT_EQ(known, kFstProperties);
  EXPECT_EQ(props & (kWeighted | kCyclic | kCyclicAtInitialState |
                     kNotAccessible | kNotCoaccessible | kAcceptor),
            kWeighted | kCyclic | kCyclicAtInitialState | kNotAccessible |
                kNotCoaccessible | kAcceptor);

  VectorFst<StdReverseArc> tfst;
  tfst.AddState();
  tfst.AddState();
  tfst.SetStart(0);
  // Labels 1:2 at cost 0.5 make a weighted non-acceptor, and its single path makes it an acyclic
  // string FST.
  tfst.AddArc(0, StdReverseArc(1, 2, 0.5F, 1));
  tfst.SetFinal(1, 0);
  EXPECT_EQ(tfst.Properties(kFstProperties, true) &
                (kNotAcceptor | kWeighted | kAcyclic | kString),
            kNotAcceptor | kWeighted | kAcyclic | kString);

  VectorFst<ReverseLeftGallicArc> rfst;
  rfst.AddState();
  rfst.SetStart(0);
  // Reverse yields the right Gallic weight of the reverse arc. A lone final state is a string FST,
  // weighted because {1,2} is not One.
  rfst.SetFinal(0, G({1, 2}, 0).Reverse());
  EXPECT_EQ(rfst.Properties(kFstProperties, true) & (kWeighted | kString),
            kWeighted | kString);
}

// Bytes of the given int32 words and floats, in order.
class Bytes {
 public:
  // Each value goes through WriteRaw into out_ in call order, so chained calls build an expected
  // body field by field.
  Bytes& I32(int32_t v) { return Put(v); }
  Bytes& I64(int64_t v) { return Put(v); }
  Bytes& F32(float v) { return Put(v); }
  std::string str() const { return out_.str(); }

 private:
  template <class T>
  Bytes& Put(T v) {
    WriteRaw(out_, v);
    return *this;
  }
  std::ostringstream out_;
};

TEST_F(GallicFstTest, WrittenBody) {
  GallicFst fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, Arc(1, 1, {3, 4}, 0.5, 1));
  fst.SetFinal(1, G({}, 2));
  std::ostringstream out;
  ASSERT_TRUE(fst.Write(out, FstWriteOptions("gallic")));
  std::istringstream in(out.str());
  FstHeader hdr;
  ASSERT_TRUE(hdr.Read(in, "gallic"));
  EXPECT_EQ(hdr.FstType(), "vector");
  EXPECT_EQ(hdr.ArcType(), "gallic_standard");
  // Property bits come from the stored copy-properties plus kExpanded and kMutable; the arc count
  // in the header reads 0.
  EXPECT_EQ(hdr.Version(), 2);
  EXPECT_EQ(hdr.GetFlags(), 0);
  EXPECT_EQ(hdr.Properties(),
            fst.Properties(kCopyProperties, false) | kExpanded | kMutable);
  EXPECT_EQ(hdr.Start(), 0);
  EXPECT_EQ(hdr.NumStates(), 2);
  EXPECT_EQ(hdr.NumArcs(), 0);
  // The body is whatever follows the point where the header reader stopped.
  const std::string body = out.str().substr(static_cast<size_t>(in.tellg()));
  // Per state: the final weight as its label count, its labels and its cost, then the arc count as
  // 64 bits. Each arc follows as ilabel, olabel, weight and next state. State 1's empty string is
  // a count of 0 followed by cost 2.
  const std::string expected = Bytes()
                                   .I32(1)  // State 0: final weight Zero.
                                   .I32(-1)
                                   .F32(kInf)
                                   .I64(1)
                                   .I32(1)  // Its arc.
                                   .I32(1)
                                   .I32(2)
                                   .I32(3)
                                   .I32(4)
                                   .F32(0.5)
                                   .I32(1)
                                   .I32(0)  // State 1: empty string, 2.
                                   .F32(2)
                                   .I64(0)
                                   .str();
  EXPECT_EQ(body, expected);
}

TEST_F(GallicFstTest, ReverseFstsNameTheirArcsInTheHeader) {
  VectorFst<ReverseLeftGallicArc> rfst;
  rfst.AddState();
  rfst.SetFinal(0, G({1, 2}, 0.5).Reverse());
  std::ostringstream out;
  ASSERT_TRUE(rfst.Write(out, FstWriteOptions("reverse")));
  std::istringstream in(out.str());
  FstHeader hdr;
  ASSERT_TRUE(hdr.Read(in, "reverse"));
  EXPECT_EQ(hdr.ArcType(), "reverse_gallic_standard");
  // The reversed weight is written as a count of 2 with labels 2 then 1, so Reverse flipped {1,2}.
  // The cost is 0.5, and the single state has no arcs.
  EXPECT_EQ(out.str().substr(static_cast<size_t>(in.tellg())),
            Bytes().I32(2).I32(2).I32(1).F32(0.5).I64(0).str());

  VectorFst<StdReverseArc> tfst;
  std::ostringstream tout;
  ASSERT_TRUE(tfst.Write(tout, FstWriteOptions("reverse")));
  std::istringstream tin(tout.str());
  ASSERT_TRUE(hdr.Read(tin, "reverse"));
  // An FST with no states still writes a header, which names the reverse tropical arc and records
  // 0 states.
  EXPECT_EQ(hdr.ArcType(), "reverse_standard");
  EXPECT_EQ(hdr.NumStates(), 0);
}

}  // namespace
}  // namespace nlp_fst
