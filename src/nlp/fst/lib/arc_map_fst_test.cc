/*
 * Tests the mappers that turn tropical arcs into arcs whose weight pairs a label string with a
 * tropical weight, and turn them back, together with the lazy mapped FST and the eager ArcMap
 * built on them. A mapping back can only keep a string of at most one label, so a labelled final
 * weight becomes an arc to an added superfinal state, and a longer string is an error.
 * GallicTestFst is a small in-memory FST over restricted Gallic arcs that feeds the lazy FST.
 * Several tests depend on the order in which states are expanded, because that order decides the
 * superfinal state's id.
 */
#include "nlp/fst/lib/arc_map_fst.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/gallic_mappers.h"
#include "nlp/fst/lib/gallic_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::LG;
using testing::NonFatalFstErrors;
using testing::XG;

// Non-final states print their final weight as inf, and a tropical Zero reads back as this value.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Checks each field on its own, so a failure names the field that differs.
template <class A>
void ExpectArc(const A& arc, int ilabel, int olabel,
               const typename A::Weight& weight, int nextstate) {
  EXPECT_EQ(arc.ilabel, ilabel);
  EXPECT_EQ(arc.olabel, olabel);
  EXPECT_EQ(arc.weight, weight);
  EXPECT_EQ(arc.nextstate, nextstate);
}

TEST(GallicMapperTest, ToGallic) {
  ToGallicMapper<StdArc, kRestrictedString> mapper;
  // The output label becomes the string, and the input label is copied to both sides; olabel 0
  // gives the empty string.
  ExpectArc(mapper(StdArc(3, 0, 1.5, 7)), 3, 3, XG({}, 1.5), 7);
  ExpectArc(mapper(StdArc(3, 9, 1.5, 7)), 3, 3, XG({9}, 1.5), 7);
  // A final arc, with nextstate kNoStateId, drops both labels; its inf weight maps to the Gallic
  // Zero.
  ExpectArc(mapper(StdArc(4, 5, kInf, kNoStateId)), 0, 0,
            RestrictGallicWeight::Zero(), kNoStateId);
  // A final arc with weight 2 also drops its labels 4 and 5 and keeps an empty string.
  ExpectArc(mapper(StdArc(4, 5, 2, kNoStateId)), 0, 0, XG({}, 2), kNoStateId);
  ToGallicMapper<StdArc, kLeftString> left;
  ExpectArc(left(StdArc(3, 9, 1.5, 7)), 3, 3, LG({9}, 1.5), 7);
}

TEST(GallicMapperTest, FromGallic) {
  NonFatalFstErrors non_fatal;
  // A single arc to map back: its name, the Gallic arc, the tropical arc expected, and whether the
  // mapper should report an error.
  struct Case {
    const char* name;
    RestrictGallicArc arc;
    StdArc expected;
    bool error;
  };
  const Case cases[] = {
      {"one label", {4, 4, XG({8}, 0.5), 2}, {4, 8, 0.5, 2}, false},
      {"epsilon arc keeps its string",
       {0, 0, XG({7}, 0), 3},
       {0, 7, 0, 3},
       false},
      {"empty string", {4, 4, XG({}, 0.5), 2}, {4, 0, 0.5, 2}, false},
      {"two labels", {4, 4, XG({8, 9}, 0.5), 2}, {4, 0, 0.5, 2}, true},
      {"different labels", {4, 5, XG({8}, 0.5), 2}, {4, 8, 0.5, 2}, true},
      {"bad string",
       {4, 4, RestrictGallicWeight::NoWeight(), 2},
       {4, -2, TropicalWeight::NoWeight(), 2},
       true},
      {"final with a label",
       {0, 0, XG({8}, 0.5), kNoStateId},
       {9, 8, 0.5, kNoStateId},
       false},
      {"final without a label",
       {0, 0, XG({}, 0.5), kNoStateId},
       {0, 0, 0.5, kNoStateId},
       false},
      {"final Zero",
       {0, 0, RestrictGallicWeight::Zero(), kNoStateId},
       {0, 0, kInf, kNoStateId},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh mapper for each case, since its error flag stays set once it is raised.
    FromGallicMapper<StdArc, kRestrictedString> mapper(9);
    ::testing::internal::CaptureStderr();
    const StdArc arc = mapper(c.arc);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(arc.ilabel, c.expected.ilabel);
    EXPECT_EQ(arc.olabel, c.expected.olabel);
    // The expected weight of the bad-string case is NaN, which never compares equal, so both sides
    // are only checked to be NaN.
    if (std::isnan(c.expected.weight.Value())) {
      EXPECT_TRUE(std::isnan(arc.weight.Value()));
    } else {
      EXPECT_EQ(arc.weight, c.expected.weight);
    }
    EXPECT_EQ(arc.nextstate, c.expected.nextstate);
    // Error() reports whether this mapping met an unrepresentable weight.
    EXPECT_EQ(mapper.Error(), c.error);
    // The message must match exactly, spelling included, and appear only for the error cases.
    EXPECT_EQ(
        log, c.error ? "ERROR: FromGallicMapper: unrepesentable weight\n" : "");
    // kCyclic passes through from the input properties, and kError is added only after an error.
    EXPECT_EQ(mapper.Properties(kAcceptor | kCyclic) & (kError | kCyclic),
              kCyclic | (c.error ? kError : 0));
  }
}

// Without NonFatalFstErrors the error flag is fatal, so a two-label string ends the process with
// exit code 1.
TEST(GallicMapperDeathTest, UnrepresentableIsFatalByDefault) {
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  FromGallicMapper<StdArc, kRestrictedString> mapper;
  EXPECT_EXIT(mapper(RestrictGallicArc(4, 4, XG({8, 9}, 0.5), 2)),
              ::testing::ExitedWithCode(1),
              "FATAL: FromGallicMapper: unrepesentable weight");
}

// A read-only FST over restricted Gallic arcs built in place (there is no
// vector FST over them: they are only ever computed lazily).
class GallicTestFst : public Fst<RestrictGallicArc> {
 public:
  using Arc = RestrictGallicArc;

  // Adds a non-final state with no arcs; ids are dense from 0 in the order of the calls.
  StateId AddState() {
    arcs_.emplace_back();
    finals_.push_back(Weight::Zero());
    return static_cast<StateId>(arcs_.size() - 1);
  }
  void SetStart(StateId s) { start_ = s; }
  void SetFinal(StateId s, Weight w) { finals_[s] = w; }
  void AddArc(StateId s, const Arc& arc) { arcs_[s].push_back(arc); }
  // Replaces only the bits in mask and leaves the others as they were.
  void SetProperties(uint64_t props, uint64_t mask) {
    props_ = (props_ & ~mask) | (props & mask);
  }

  StateId Start() const override { return start_; }
  Weight Final(StateId s) const override { return finals_[s]; }
  size_t NumArcs(StateId s) const override { return arcs_[s].size(); }
  size_t NumInputEpsilons(StateId s) const override { return Count(s, true); }
  size_t NumOutputEpsilons(StateId s) const override { return Count(s, false); }
  // Returns the stored bits alone and never computes any, so a bit that was never set reads as
  // unknown.
  uint64_t Properties(uint64_t mask, bool test) const override {
    (void)test;
    return props_ & mask;
  }
  const std::string& Type() const override {
    static const std::string* const type = new std::string("gallic_test");
    return *type;
  }
  // Both kinds of copy duplicate the arc and final vectors.
  GallicTestFst* Copy(bool safe) const override {
    (void)safe;
    return new GallicTestFst(*this);
  }
  const SymbolTable* InputSymbols() const override { return nullptr; }
  const SymbolTable* OutputSymbols() const override { return nullptr; }
  // Reports only the state count; the states are 0 to count - 1.
  void InitStateIterator(StateIteratorData<Arc>* data) const override {
    data->base = nullptr;
    data->nstates = static_cast<StateId>(arcs_.size());
  }
  // Points straight into the state's arc vector, so adding an arc to that state invalidates any
  // open iterator.
  void InitArcIterator(StateId s, ArcIteratorData<Arc>* data) const override {
    data->base = nullptr;
    data->arcs = arcs_[s].data();
    data->narcs = arcs_[s].size();
    data->ref_count = nullptr;
  }

 private:
  // Counts the arcs whose label on the chosen side is 0, the epsilon label.
  size_t Count(StateId s, bool input) const {
    size_t n = 0;
    for (const Arc& arc : arcs_[s]) n += (input ? arc.ilabel : arc.olabel) == 0;
    return n;
  }

  StateId start_ = kNoStateId;
  std::vector<std::vector<Arc>> arcs_;
  std::vector<Weight> finals_;
  // No property bit is known until SetProperties is called.
  uint64_t props_ = 0;
};

// 0 -(1, [5], 1)-> 1 -(2, [6], 0)-> 2 -(3, [7], 0)-> 3; 1 final ([8], 0.5),
// 3 final One.
GallicTestFst GallicChain() {
  GallicTestFst fst;
  for (int s = 0; s < 4; ++s) fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, RestrictGallicArc(1, 1, XG({5}, 1), 1));
  fst.AddArc(1, RestrictGallicArc(2, 2, XG({6}, 0), 2));
  fst.AddArc(2, RestrictGallicArc(3, 3, XG({7}, 0), 3));
  // A final weight with a non-empty string cannot stay a tropical final weight, so mapping back
  // gives state 1 an extra arc to a superfinal state.
  fst.SetFinal(1, XG({8}, 0.5));
  fst.SetFinal(3, RestrictGallicWeight::One());
  return fst;
}

TEST(ArcMapFstTest, SuperfinalStateShiftsLaterStates) {
  const GallicTestFst input = GallicChain();
  // 9 is the input label of each arc to the superfinal state.
  RestrictGallicToStdFst fst(input, FromRestrictGallicMapper(9));
  EXPECT_EQ(fst.Start(), 0);
  EXPECT_EQ(fst.NumArcs(0), 1u);
  // Expanding states 0 and 1 has seen states 0, 1 and 2, so the superfinal state takes id 3 and
  // input state 3 becomes 4.
  EXPECT_EQ(fst.NumArcs(1), 2u);  // Makes the superfinal state 3.
  EXPECT_EQ(fst.GetImpl()->Superfinal(), 3);
  // State 1 keeps the final weight inf because its weight moved onto the 9:8/0.5 arc; states 3 and
  // 4 are both final with weight 0.
  EXPECT_EQ(Describe(fst),
            "5 states, start 0\n"
            "0: final inf, eps 0/0, 1 arcs: 1:5/1->1\n"
            "1: final inf, eps 0/0, 2 arcs: 2:6/0->2 9:8/0.5->3\n"
            "2: final inf, eps 0/0, 1 arcs: 3:7/0->4\n"
            "3: final 0, eps 0/0, 0 arcs:\n"
            "4: final 0, eps 0/0, 0 arcs:\n");
  EXPECT_FALSE(fst.Properties(kError, false));
}

TEST(ArcMapFstTest, IteratingFirstPutsTheSuperfinalStateLast) {
  // Reading every final weight before any expansion reads no input state
  // past the last: the superfinal state takes the id after them.
  const GallicTestFst input = GallicChain();
  RestrictGallicToStdFst fst(input, FromRestrictGallicMapper(9));
  std::vector<float> finals;
  // Final() on every state, input states 0 to 3 included, comes before any expansion, so the
  // superfinal state is numbered after all of them.
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    finals.push_back(fst.Final(siter.Value()).Value());
  }
  EXPECT_EQ(finals, (std::vector<float>{kInf, kInf, kInf, 0, 0}));
  EXPECT_EQ(fst.GetImpl()->Superfinal(), 4);
  ASSERT_EQ(fst.NumArcs(1), 2u);
  ArcIterator<Fst<StdArc>> aiter(fst, 1);
  aiter.Next();
  // The second arc of state 1 is the superfinal arc, now leading to 4.
  ExpectArc(aiter.Value(), 9, 8, TropicalWeight(0.5), 4);
}

TEST(ArcMapFstTest, KnownNonZeroFinalGetsNoSuperfinalArc) {
  GallicTestFst input = GallicChain();
  // An empty string leaves a plain final weight of 0.5, so no superfinal state is needed.
  input.SetFinal(1, XG({}, 0.5));
  RestrictGallicToStdFst fst(input, FromRestrictGallicMapper(9));
  EXPECT_EQ(fst.Final(1), TropicalWeight(0.5));
  EXPECT_EQ(fst.NumArcs(1), 1u);
  EXPECT_EQ(fst.GetImpl()->Superfinal(), kNoStateId);
}

TEST(ArcMapFstTest, NoStartState) {
  GallicTestFst input;
  input.AddState();
  input.SetFinal(0, XG({8}, 1));
  // Without a start state nothing is expanded, so the labelled final weight never creates a
  // superfinal state.
  RestrictGallicToStdFst fst(input, FromRestrictGallicMapper());
  EXPECT_EQ(fst.Start(), kNoStateId);
  // The properties of an FST with no start state are a fixed set of bits.
  EXPECT_EQ(fst.Properties(kFstProperties, false), 0x0000156a5a950000ULL);
  EXPECT_EQ(fst.GetImpl()->Superfinal(), kNoStateId);

  // An error on the input adds only kError to those same bits.
  input.SetProperties(kError, kError);
  RestrictGallicToStdFst bad(input, FromRestrictGallicMapper());
  EXPECT_EQ(bad.Start(), kNoStateId);
  EXPECT_EQ(bad.Properties(kFstProperties, false),
            0x0000156a5a950000ULL | kError);
}

TEST(ArcMapFstTest, TypeSymbolsAndWriting) {
  // A two-state tropical input sharing one symbol table on both sides.
  VectorFst<StdArc> input = testing::MakeFst(2, 0, {{0, 1, 2, 1, 1}}, {{1, 0}});
  SymbolTable syms("syms");
  input.SetInputSymbols(&syms);
  input.SetOutputSymbols(&syms);
  // The mapper keeps the input symbols and drops the output ones, and its arcs have equal labels
  // on both sides, so the result is an acceptor.
  StdToRestrictGallicFst fst(input, ToRestrictGallicMapper());
  EXPECT_EQ(fst.Type(), "map");
  ASSERT_NE(fst.InputSymbols(), nullptr);
  EXPECT_EQ(fst.InputSymbols()->Name(), "syms");
  EXPECT_EQ(fst.OutputSymbols(), nullptr);
  EXPECT_TRUE(fst.Properties(kAcceptor, false));

  ::testing::internal::CaptureStderr();
  std::ostringstream strm;
  // The lazy map FST has no writer of its own, so writing to a stream and writing to a file both
  // fail and log an error.
  EXPECT_FALSE(fst.Write(strm, FstWriteOptions()));
  EXPECT_FALSE(fst.Write(::testing::TempDir() + "/map.fst"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Fst::Write: No write stream method for map Fst type"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Fst::Write: No write filename method for map Fst type"),
            std::string::npos)
      << log;
}

TEST(ArcMapFstTest, ErrorsMetWhileExpandingShowInTheProperties) {
  NonFatalFstErrors non_fatal;
  GallicTestFst input = GallicChain();
  // A two-label string on an arc leaving state 0 can only be found by expanding state 0.
  input.AddArc(0, RestrictGallicArc(4, 4, XG({8, 9}, 0), 1));
  RestrictGallicToStdFst fst(input, FromRestrictGallicMapper());
  // Nothing is expanded yet, so no error is known.
  EXPECT_FALSE(fst.Properties(kError, false));
  ::testing::internal::CaptureStderr();
  // Expanding state 0 logs the error; the log is captured only to keep the test output quiet.
  fst.NumArcs(0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fst.Properties(kError, false));
  // An input error shows as well, and leaves no start state.
  GallicTestFst bad = GallicChain();
  bad.SetProperties(kError, kError);
  RestrictGallicToStdFst from_bad(bad, FromRestrictGallicMapper());
  EXPECT_TRUE(from_bad.Properties(kError, false));
  // An input marked with an error gives a result that reports kError and has no start state.
  EXPECT_EQ(from_bad.Start(), kNoStateId);
}

TEST(ArcMapFstTest, Copies) {
  const GallicTestFst input = GallicChain();
  RestrictGallicToStdFst fst(input, FromRestrictGallicMapper(9),
                             CacheOptions(true, 0));
  // Expanding states 0 and 1 creates the superfinal state in the cached implementation.
  fst.NumArcs(0);
  fst.NumArcs(1);
  // A shallow copy shares the implementation, cache included.
  std::unique_ptr<RestrictGallicToStdFst> shallow(fst.Copy(false));
  EXPECT_EQ(shallow->GetImpl(), fst.GetImpl());
  // A safe copy gets its own implementation with an empty cache and no superfinal state, but keeps
  // the cache options: collection on, limit 0.
  std::unique_ptr<RestrictGallicToStdFst> safe(fst.Copy(true));
  EXPECT_NE(safe->GetImpl(), fst.GetImpl());
  EXPECT_FALSE(safe->GetImpl()->HasArcs(0));
  EXPECT_EQ(safe->GetImpl()->Superfinal(), kNoStateId);
  EXPECT_TRUE(safe->GetImpl()->GetCacheGc());
  EXPECT_EQ(safe->GetImpl()->GetCacheLimit(), 0u);
  // Expanded in the same order, the copy numbers its states alike.
  safe->NumArcs(0);
  safe->NumArcs(1);
  EXPECT_EQ(Describe(*safe), Describe(fst));
}

// Tropical transducers mapped to Gallic arcs and back keep their paths:
// lazily through the restricted Gallic arc, eagerly through the left one.
TEST(ArcMapFstTest, RoundTripKeepsThePaths) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const VectorFst<StdArc> input = testing::RandomFst(seed);
    // The reference table of input paths that every mapped result is compared with.
    const testing::PathTable paths = testing::Paths(input);

    const StdToRestrictGallicFst gallic(input, ToRestrictGallicMapper(),
                                        CacheOptions(true, 0));
    // The default mapper takes its superfinal label from its constructor default.
    const RestrictGallicToStdFst back(gallic, FromRestrictGallicMapper());
    EXPECT_TRUE(testing::SamePaths(paths, testing::Paths(back)));
    EXPECT_FALSE(back.Properties(kError, false));

    ToGallicMapper<StdArc, kLeftString> to_left;
    VectorFst<LeftGallicArc> left;
    ArcMap(input, &left, &to_left);
    FromGallicMapper<StdArc, kLeftString> from_left;
    VectorFst<StdArc> eager;
    ArcMap(left, &eager, &from_left);
    EXPECT_TRUE(testing::SamePaths(paths, testing::Paths(eager)));
    // Tropical final weights map to empty strings, so the eager round trip needs no superfinal
    // state and keeps the state count.
    EXPECT_EQ(eager.NumStates(), input.NumStates());
  }
}

TEST(ArcMapTest, EagerMappingRoutesLabelledFinalsToASuperfinalState) {
  VectorFst<LeftGallicArc> input;
  input.AddState();
  input.AddState();
  input.SetStart(0);
  input.AddArc(0, LeftGallicArc(1, 1, LG({5}, 1), 1));
  input.SetFinal(1, LG({8}, 0.5));
  FromGallicMapper<StdArc, kLeftString> mapper;
  VectorFst<StdArc> out;
  // The default mapper gives the superfinal arc input label 0, so state 1 now has an input epsilon
  // and state 2 is the new superfinal state.
  ArcMap(input, &out, &mapper);
  EXPECT_EQ(Describe(out),
            "3 states, start 0\n"
            "0: final inf, eps 0/0, 1 arcs: 1:5/1->1\n"
            "1: final inf, eps 1/0, 1 arcs: 0:8/0.5->2\n"
            "2: final 0, eps 0/0, 0 arcs:\n");
}

}  // namespace
}  // namespace nlp_fst
