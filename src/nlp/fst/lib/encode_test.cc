/*
 * Typed tests run every case on both tropical and left Gallic arcs over one small fixture FST.
 * They check the labels issued in order, the superfinal state added when weights are encoded, and
 * round trips through a decoder sharing the encoder's table. Further cases cover the error lines
 * and error flag on bad decodes, FSTs without a start state, and the default fatal handling of
 * errors.
 */
#include "nlp/fst/lib/encode.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/gallic_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::LG;
using testing::NonFatalFstErrors;

// Distinct weights w(1), w(2), ... of each arc type.
template <class A>
typename A::Weight W(int i);
// Costs 0.5 * i, so W(1) = 0.5 and W(2) = 1.0 differ for each i.
template <>
TropicalWeight W<StdArc>(int i) {
  return TropicalWeight(0.5F * static_cast<float>(i));
}
// Built from i, i + 1 and the cost 0.5 * i, so each i gives a different weight.
template <>
LeftGallicWeight W<LeftGallicArc>(int i) {
  return LG({i, i + 1}, 0.5F * static_cast<float>(i));
}

template <class A>
class EncodeTest : public ::testing::Test {
 protected:
  using Weight = typename A::Weight;

  // 0 -(1:2/w1)-> 1, 0 -(1:2/w1)-> 2, 1 -(0:0/w2)-> 2, 1 -(3:4/w3)-> 2;
  // 0 final w2 (the same entry as the epsilon arc), 1 non-final, 2 final w4.
  EncodeTest() {
    // States 0 to 2; the arcs and final weights match the layout in the comment above.
    for (int s = 0; s < 3; ++s) fst_.AddState();
    fst_.SetStart(0);
    fst_.AddArc(0, A(1, 2, W<A>(1), 1));
    fst_.AddArc(0, A(1, 2, W<A>(1), 2));
    fst_.AddArc(1, A(0, 0, W<A>(2), 2));
    fst_.AddArc(1, A(3, 4, W<A>(3), 2));
    fst_.SetFinal(0, W<A>(2));
    fst_.SetFinal(2, W<A>(4));
  }

  // Collects the arcs of state s in iterator order, which is the order the tests compare against.
  std::vector<A> Arcs(const VectorFst<A>& fst, int s) const {
    std::vector<A> arcs;
    for (ArcIterator<VectorFst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      arcs.push_back(aiter.Value());
    }
    return arcs;
  }

  // ASSERT_EQ returns only from this helper on a size mismatch; the calling test goes on.
  void ExpectArcs(const VectorFst<A>& fst, int s,
                  const std::vector<A>& expected) const {
    const std::vector<A> arcs = Arcs(fst, s);
    ASSERT_EQ(arcs.size(), expected.size()) << "state " << s;
    for (size_t i = 0; i < arcs.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "state " << s << " arc " << i);
      EXPECT_EQ(arcs[i].ilabel, expected[i].ilabel);
      EXPECT_EQ(arcs[i].olabel, expected[i].olabel);
      EXPECT_EQ(arcs[i].weight, expected[i].weight);
      EXPECT_EQ(arcs[i].nextstate, expected[i].nextstate);
    }
  }

  VectorFst<A> fst_;
};

using ArcTypes = ::testing::Types<StdArc, LeftGallicArc>;
TYPED_TEST_SUITE(EncodeTest, ArcTypes);

TYPED_TEST(EncodeTest, LabelsAndWeightsRoundTrip) {
  using A = TypeParam;
  using Weight = typename A::Weight;
  const Weight one = Weight::One();
  // Works on a copy so that each test starts from the unchanged fixture.
  VectorFst<A> fst = this->fst_;
  SymbolTable syms("syms");
  fst.SetInputSymbols(&syms);
  // The fixture FST has input symbols and no output symbols, so only the input-symbols flag is
  // added.
  EncodeMapper<A> encoder(fst, kEncodeFlagLabels | kEncodeFlagWeights);
  EXPECT_EQ(encoder.Flags(),
            kEncodeFlagLabels | kEncodeFlagWeights | kEncodeFlagInputSymbols);
  // Mapping drops the FST's symbol tables because the mapper keeps neither side; the encoder still
  // holds its copy.
  ArcMap(&fst, &encoder);
  EXPECT_EQ(fst.InputSymbols(), nullptr);
  ASSERT_NE(encoder.InputSymbols(), nullptr);
  EXPECT_EQ(encoder.InputSymbols()->Name(), "syms");
  EXPECT_EQ(encoder.OutputSymbols(), nullptr);

  // Labels from 1 in order met (arcs, then the final weight, state by
  // state); the final weight w2 of state 0 shares the epsilon arc's entry.
  ASSERT_EQ(fst.NumStates(), 4);
  // State 0: both (1,2,w1) arcs get label 1, then its final w2 becomes (0,0,w2) with label 2 into
  // new state 3. State 1: its epsilon arc reuses label 2 and (3,4,w3) takes 3. State 2: final w4
  // takes 4.
  this->ExpectArcs(fst, 0, {A(1, 1, one, 1), A(1, 1, one, 2), A(2, 2, one, 3)});
  this->ExpectArcs(fst, 1, {A(2, 2, one, 2), A(3, 3, one, 2)});
  this->ExpectArcs(fst, 2, {A(4, 4, one, 3)});
  this->ExpectArcs(fst, 3, {});
  EXPECT_EQ(encoder.GetTable().Size(), 4u);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(fst.Final(s), Weight::Zero());
  EXPECT_EQ(fst.Final(3), one);
  // Of bits 0-31 only the binary ones survive.
  EXPECT_EQ(fst.Properties(0x00000000ffff0000ULL, false), 0u);
  EXPECT_FALSE(fst.Properties(kError, false));

  // The decoder shares the encoder's table with its four entries.
  EncodeMapper<A> decoder(encoder, kDecode);
  ArcMap(&fst, &decoder);
  EXPECT_FALSE(decoder.Error());
  // Final weights come back as (0,0,w) arcs into state 3, which stays final with One.
  this->ExpectArcs(
      fst, 0, {A(1, 2, W<A>(1), 1), A(1, 2, W<A>(1), 2), A(0, 0, W<A>(2), 3)});
  this->ExpectArcs(fst, 1, {A(0, 0, W<A>(2), 2), A(3, 4, W<A>(3), 2)});
  this->ExpectArcs(fst, 2, {A(0, 0, W<A>(4), 3)});
  EXPECT_EQ(fst.Final(3), one);
  EXPECT_FALSE(fst.Properties(kError, false));
}

TYPED_TEST(EncodeTest, LabelsOnly) {
  using A = TypeParam;
  VectorFst<A> fst = this->fst_;
  // Without weights, FinalAction asks for no superfinal state and final arcs pass through
  // untouched.
  EncodeMapper<A> encoder(fst, kEncodeFlagLabels);
  ArcMap(&fst, &encoder);
  // Weights stay on the arcs and final weights stay final: no new state.
  ASSERT_EQ(fst.NumStates(), 3);
  // (1,2) takes label 1, (0,0) takes 2 and (3,4) takes 3, with the weights left on the arcs.
  this->ExpectArcs(fst, 0, {A(1, 1, W<A>(1), 1), A(1, 1, W<A>(1), 2)});
  this->ExpectArcs(fst, 1, {A(2, 2, W<A>(2), 2), A(3, 3, W<A>(3), 2)});
  EXPECT_EQ(fst.Final(2), W<A>(4));
  EncodeMapper<A> decoder(encoder, kDecode);
  ArcMap(&fst, &decoder);
  // The encoded epsilon arc carries label 2, not 0, so it is decoded back to (0,0,w2).
  this->ExpectArcs(fst, 1, {A(0, 0, W<A>(2), 2), A(3, 4, W<A>(3), 2)});
}

TYPED_TEST(EncodeTest, DecodingFailures) {
  using A = TypeParam;
  using Weight = typename A::Weight;
  // Errors are reported without ending the process, so the calls below can return.
  NonFatalFstErrors non_fatal;
  VectorFst<A> fst = this->fst_;
  EncodeMapper<A> encoder(fst, kEncodeFlagLabels | kEncodeFlagWeights);
  ArcMap(&fst, &encoder);
  ASSERT_EQ(encoder.GetTable().Size(), 4u);
  EncodeMapper<A> decoder(encoder, kDecode);

  // A label of another table: an error line from the table, then the
  // mapper's, and a bad arc.
  ::testing::internal::CaptureStderr();
  // Label 5 is past the table's four entries, so both the table and the mapper log a line.
  const A bad = decoder(A(5, 5, Weight::One(), 2));
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "ERROR: EncodeTable::Decode: unknown decode key: 5\n"
            "ERROR: EncodeMapper: decode failed\n");
  EXPECT_EQ(bad.ilabel, -1);
  EXPECT_EQ(bad.olabel, -1);
  EXPECT_FALSE(bad.weight.Member());
  EXPECT_EQ(bad.nextstate, 2);
  EXPECT_TRUE(decoder.Error());
  // Negative labels fail the same range check.
  EXPECT_FALSE(decoder(A(-3, -3, Weight::One(), 2)).weight.Member());

  // Labels 7 and 8 decode by 7 after the mismatch message.
  VectorFst<A> many;
  many.AddState();
  many.SetStart(0);
  // Eight distinct (i,i,w(i)) arcs take labels 1 to 8 in order.
  for (int i = 1; i <= 8; ++i) many.AddArc(0, A(i, i, W<A>(i), 0));
  EncodeMapper<A> encoder8(many, kEncodeFlagLabels | kEncodeFlagWeights);
  ArcMap(&many, &encoder8);
  EncodeMapper<A> decoder8(encoder8, kDecode);
  ::testing::internal::CaptureStderr();
  // The mismatch is only logged: decoding follows input label 7, so the arc becomes entry 7 on
  // both sides.
  const A mixed = decoder8(A(7, 8, Weight::One(), 0));
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("EncodeMapper: Label-encoded arc has different input "
                     "and output labels"),
            std::string::npos);
  EXPECT_EQ(mixed.ilabel, 7);
  EXPECT_EQ(mixed.olabel, 7);
  EXPECT_EQ(mixed.weight, W<A>(7));
  ::testing::internal::CaptureStderr();
  // The weight W(1) is not One, so a message is logged, and the arc is still decoded from label 7.
  decoder8(A(7, 7, W<A>(1), 0));
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("EncodeMapper: Weight-encoded arc has non-trivial weight"),
            std::string::npos);

  // Epsilon arcs and final weights are left alone.
  const A eps = decoder8(A(0, 3, W<A>(2), 0));
  EXPECT_EQ(eps.olabel, 3);
  EXPECT_EQ(eps.weight, W<A>(2));

  // An FST decoded with a foreign label carries the error property.
  VectorFst<A> foreign;
  foreign.AddState();
  foreign.SetStart(0);
  // Label 9 is past decoder8's eight entries, so mapping sets the error flag and Properties
  // reports kError.
  foreign.AddArc(0, A(9, 9, Weight::One(), 0));
  ::testing::internal::CaptureStderr();
  ArcMap(&foreign, &decoder8);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(foreign.Properties(kError, false));
  EXPECT_EQ(ArcIterator<VectorFst<A>>(foreign, 0).Value().ilabel, -1);
}

// The test expects an FST without a start state to come out of encoding unchanged, apart from its
// dropped symbol tables, with no superfinal state and no table entries.
TYPED_TEST(EncodeTest, NoStartState) {
  using A = TypeParam;
  VectorFst<A> fst;
  fst.AddState();
  fst.SetFinal(0, W<A>(1));
  SymbolTable syms("syms");
  fst.SetInputSymbols(&syms);
  fst.SetOutputSymbols(&syms);
  const uint64_t props = fst.Properties(kFstProperties, false);
  EncodeMapper<A> encoder(fst, kEncodeFlagLabels | kEncodeFlagWeights);
  ArcMap(&fst, &encoder);
  EXPECT_EQ(fst.InputSymbols(), nullptr);
  EXPECT_EQ(fst.OutputSymbols(), nullptr);
  EXPECT_EQ(fst.NumStates(), 1);
  EXPECT_EQ(fst.Final(0), W<A>(1));
  EXPECT_EQ(fst.Properties(kFstProperties, false), props);
  EXPECT_EQ(encoder.GetTable().Size(), 0u);
}

// With errors fatal, as by default, the table's error line is followed by a FATAL line and the
// process exits with code 1; the empty table makes any label unknown.
TEST(EncodeDeathTest, DecodeFailureIsFatalByDefault) {
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  VectorFst<StdArc> fst;
  EncodeMapper<StdArc> encoder(fst, kEncodeFlagLabels | kEncodeFlagWeights);
  EncodeMapper<StdArc> decoder(encoder, kDecode);
  EXPECT_EXIT(decoder(StdArc(5, 5, TropicalWeight::One(), 0)),
              ::testing::ExitedWithCode(1),
              "ERROR: EncodeTable::Decode: unknown decode key: 5\n"
              "FATAL: EncodeMapper: decode failed");
}

}  // namespace
}  // namespace nlp_fst
