// Compact FSTs: conversion through the registry, files, the default store's
// body, the framework's answers from elements, and damaged files.

#include "nlp/fst/lib/compact_fst.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/standard_compact_fst.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::compact_testing::ExpectSameFst;
using ::nlp_fst::compact_testing::MakeFst;
using ::nlp_fst::compact_testing::Raw;
using ::nlp_fst::compact_testing::ReadFromString;
using ::nlp_fst::compact_testing::ReadHeader;
using ::nlp_fst::compact_testing::ScopedReadMode;
using ::nlp_fst::compact_testing::WriteToString;
using ::speech::tavo::TempFile;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Rounds a byte position up to the next multiple of 16, where the aligned layout starts each
// array: 37 gives 52 / 16 = 3, so 48; 48 stays 48.
size_t RoundUp16(size_t pos) { return (pos + 15) / 16 * 16; }

// Fitting sources. Weights are exact in binary16 so that the low-order
// compactor keeps them.
template <class A>
VectorFst<A> UnweightedString() {
  // Each arc tuple is (source, input label, output label, weight, destination) and each final pair
  // is (state, weight). This is a chain 0→1→2→3 with weight 0, which is One in both tropical and
  // log, so only state 3 is final.
  return MakeFst<A>(4, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}, {2, 3, 3, 0, 3}},
                    {{3, 0}});
}
template <class A>
VectorFst<A> WeightedString() {
  // The same chain with weights 0.5, 0.25 and 2 and final weight 1.5, so the weighted string
  // compactor has weights to keep.
  return MakeFst<A>(4, 0,
                    {{0, 1, 1, 0.5, 1}, {1, 2, 2, 0.25, 2}, {2, 3, 3, 2, 3}},
                    {{3, 1.5}});
}
// A cycle, a final state with arcs, an epsilon arc and a state that is
// neither final nor has arcs.
template <class A>
VectorFst<A> WeightedAcceptor() {
  // The cycle is 0→1→0. State 1 is final and has arcs, the 0→1 arc carries label 0, and state 4 is
  // neither final nor has arcs. Input and output labels match, so this is an acceptor.
  return MakeFst<A>(5, 0,
                    {{0, 0, 0, 0.5, 1},
                     {0, 2, 2, 1, 2},
                     {1, 3, 3, 0.25, 0},
                     {1, 4, 4, 3, 3},
                     {2, 1, 1, 0, 2},
                     {2, 5, 5, 0.75, 4}},
                    {{1, 0.5}, {3, 0}});
}
template <class A>
VectorFst<A> UnweightedAcceptor() {
  // The acceptor shape again with every weight 0, so the unweighted acceptor compactor can hold
  // it.
  return MakeFst<A>(
      5, 0,
      {{0, 0, 0, 0, 1}, {0, 2, 2, 0, 2}, {1, 3, 3, 0, 0}, {2, 5, 5, 0, 4}},
      {{1, 0}, {3, 0}});
}
template <class A>
VectorFst<A> UnweightedTransducer() {
  // The labels differ on each arc (7:0, 0:3 and so on), the start is 1 and final state 0 has an
  // arc, so only the transducer compactors fit.
  return MakeFst<A>(
      4, 1,
      {{1, 0, 7, 0, 2}, {1, 3, 0, 0, 0}, {2, 5, 6, 0, 3}, {0, 2, 2, 0, 1}},
      {{0, 0}});
}
template <class A>
VectorFst<A> LowOrderTransducer() {
  // The labels reach 254 and one weight is negative, the widest values that the low-order element
  // (one byte per label, 255 kept for final elements) holds.
  return MakeFst<A>(4, 0,
                    {{0, 0, 3, -2.5, 1},
                     {0, 1, 254, 0.5, 2},
                     {0, 254, 0, 1, 0},
                     {1, 7, 8, 1.25, 3},
                     {2, 9, 9, 0, 0}},
                    {{1, 0.5}, {3, 0}});
}

template <class A>
struct Case {
  const char* type;
  VectorFst<A> (*source)();
};

template <class A>
VectorFst<A> Empty() {
  // An FST with no states, which every type must also round trip.
  return VectorFst<A>();
}

// Converts source through the registry by type name, writes the result
// aligned and unaligned, reads it back through Fst::Read and compares.
template <class A>
void ExpectRoundTrip(const std::string& type, const VectorFst<A>& source) {
  SCOPED_TRACE(type);
  const FstRegisterEntry<A> entry = FstRegister<A>::Singleton()->GetEntry(type);
  // A null converter means the type is not registered for arc type A.
  ASSERT_NE(entry.converter, nullptr);
  std::unique_ptr<Fst<A>> compact(entry.converter(source));
  ASSERT_NE(compact, nullptr);
  EXPECT_EQ(compact->Type(), type);
  ExpectSameFst<A>(source, *compact);
  // The compact FST reports only stored properties (false), and these must equal the source's
  // computed copy properties plus kExpanded.
  const uint64_t props = compact->Properties(kFstProperties, false);
  EXPECT_EQ(props, source.Properties(kCopyProperties, true) | kExpanded);
  for (const bool align : {true, false}) {
    SCOPED_TRACE(align ? "aligned" : "unaligned");
    const std::string bytes = WriteToString(*compact, align);
    size_t body = 0;
    const FstHeader hdr = ReadHeader(bytes, &body);
    EXPECT_EQ(hdr.FstType(), type);
    EXPECT_EQ(hdr.ArcType(), A::Type());
    // Aligned files carry version 1 and the aligned flag; unaligned files carry version 2 and no
    // flags.
    EXPECT_EQ(hdr.Version(), align ? 1 : 2);
    EXPECT_EQ(hdr.GetFlags(), align ? kHeaderAligned : 0);
    EXPECT_EQ(hdr.Start(), source.Start());
    EXPECT_EQ(hdr.NumStates(), source.NumStates());
    // Fst::Read picks the registered reader by the header's type name, so this also checks the
    // reader half of the registration.
    std::unique_ptr<Fst<A>> read = ReadFromString<A>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Type(), type);
    EXPECT_EQ(read->Properties(kFstProperties, false), props);
    ExpectSameFst<A>(source, *read);
  }
}

TEST(CompactFstTest, EveryStandardTypeRoundTripsOnTropicalArcs) {
  using A = StdArc;
  // Some types are also given a narrower source than the one they are named for, for example an
  // unweighted string for the weighted string type.
  const Case<A> cases[] = {
      {"compact_string", UnweightedString<A>},
      {"compact_weighted_string", WeightedString<A>},
      {"compact_weighted_string", UnweightedString<A>},
      {"compact_acceptor", WeightedAcceptor<A>},
      {"compact_acceptor", UnweightedAcceptor<A>},
      {"compact_unweighted", UnweightedTransducer<A>},
      {"compact_unweighted", UnweightedAcceptor<A>},
      {"compact_unweighted_acceptor", UnweightedAcceptor<A>},
      {"compact_low_order_1124", LowOrderTransducer<A>},
      {"compact_low_order_1124", WeightedAcceptor<A>},
      {"compact_low_order_1124_shrunk_array", LowOrderTransducer<A>},
      {"compact_low_order_1124_shrunk_array", UnweightedTransducer<A>},
  };
  for (const Case<A>& c : cases) ExpectRoundTrip<A>(c.type, c.source());
  // Each case is repeated with an empty source, so each type is run on an empty FST more than
  // once.
  for (const Case<A>& c : cases) ExpectRoundTrip<A>(c.type, Empty<A>());
}

TEST(CompactFstTest, EveryStandardTypeRoundTripsOnLogArcs) {
  using A = LogArc;
  // Only the five standard types are registered for log arcs.
  const Case<A> cases[] = {
      {"compact_string", UnweightedString<A>},
      {"compact_weighted_string", WeightedString<A>},
      {"compact_acceptor", WeightedAcceptor<A>},
      {"compact_unweighted", UnweightedTransducer<A>},
      {"compact_unweighted_acceptor", UnweightedAcceptor<A>},
  };
  for (const Case<A>& c : cases) ExpectRoundTrip<A>(c.type, c.source());
  for (const Case<A>& c : cases) ExpectRoundTrip<A>(c.type, Empty<A>());
}

TEST(CompactFstTest, LowOrderTypesAreTropicalOnly) {
  // Stderr is captured so that any message printed by the failed lookup stays out of the test
  // output.
  CaptureStderr();
  EXPECT_EQ(FstRegister<LogArc>::Singleton()
                ->GetEntry("compact_low_order_1124")
                .reader,
            nullptr);
  GetCapturedStderr();
}

// The files are used in place from a mapping in read mode "map".
TEST(CompactFstTest, AlignedFilesReadInMapMode) {
  // Sets read mode "map" for the scope of this test.
  const ScopedReadMode map_mode("map");
  const VectorFst<StdArc> source = WeightedAcceptor<StdArc>();
  for (const char* type :
       {"compact_low_order_1124", "compact_low_order_1124_shrunk_array",
        "compact_acceptor"}) {
    SCOPED_TRACE(type);
    std::unique_ptr<Fst<StdArc>> compact(
        FstRegister<StdArc>::Singleton()->GetEntry(type).converter(source));
    ASSERT_NE(compact, nullptr);
    // The aligned bytes go to a real file, so the reader has a path it can map.
    const TempFile file(WriteToString(*compact, true));
    std::ifstream strm(file.path(), std::ios::binary);
    CaptureStderr();
    std::unique_ptr<Fst<StdArc>> read(
        Fst<StdArc>::Read(strm, FstReadOptions(file.path())));
    // The read must not report that map mode could not be honored for these aligned files.
    EXPECT_THAT(GetCapturedStderr(), Not(HasSubstr("could not be honored")));
    ASSERT_NE(read, nullptr);
    // Closing the stream before the comparison shows that the read FST no longer needs it.
    strm.close();
    ExpectSameFst<StdArc>(source, *read);
  }
}

// Body of "compact_unweighted_acceptor": padding, index entries, padding,
// (label, next state) elements; unaligned, the arrays follow the header.
TEST(CompactFstTest, DefaultStoreBodyLayout) {
  // Three states: 0 -4→ 1, then 1 -5→ 2 and 1 -6→ 0, with state 2 final and weight One.
  const StdCompactUnweightedAcceptorFst compact(MakeFst<StdArc>(
      3, 0, {{0, 4, 4, 0, 1}, {1, 5, 5, 0, 2}, {1, 6, 6, 0, 0}}, {{2, 0}}));
  // The index holds cumulative element offsets: state 0 starts at 0, state 1 at 1, state 2 at 3,
  // and 4 ends the array.
  const std::string index =
      Raw<uint32_t>(0) + Raw<uint32_t>(1) + Raw<uint32_t>(3) + Raw<uint32_t>(4);
  // The elements are (4,1), (5,2), (6,0) and then (-1,-1), which is state 2's final element.
  const std::string elements =
      Raw<int32_t>(4) + Raw<int32_t>(1) + Raw<int32_t>(5) + Raw<int32_t>(2) +
      Raw<int32_t>(6) + Raw<int32_t>(0) + Raw<int32_t>(-1) + Raw<int32_t>(-1);
  size_t body = 0;
  const std::string aligned = WriteToString<StdArc>(compact, true);
  const FstHeader hdr = ReadHeader(aligned, &body);
  // The header counts the three arcs, not the four elements.
  EXPECT_EQ(hdr.NumArcs(), 3);
  const size_t index_at = RoundUp16(body);
  const size_t elements_at = RoundUp16(index_at + index.size());
  // Nothing follows the elements, so no padding is written after the last array.
  ASSERT_EQ(aligned.size(), elements_at + elements.size());
  EXPECT_EQ(aligned.substr(body, index_at - body),
            std::string(index_at - body, '\0'));
  EXPECT_EQ(aligned.substr(index_at, index.size()), index);
  EXPECT_EQ(aligned.substr(elements_at), elements);

  const std::string unaligned = WriteToString<StdArc>(compact, false);
  // Reuses body for the end of the unaligned header.
  ReadHeader(unaligned, &body);
  // Unaligned, the index and the elements follow the header back to back with no padding.
  EXPECT_EQ(unaligned.substr(body), index + elements);
}

// The string compactors keep no index: element s belongs to state s.
TEST(CompactFstTest, StringBodyHasNoIndex) {
  const StdCompactWeightedStringFst compact(WeightedString<StdArc>());
  const std::string unaligned = WriteToString<StdArc>(compact, false);
  size_t body = 0;
  ReadHeader(unaligned, &body);
  // One (label, weight) element per state; state 3's element is (-1, 1.5), its final weight.
  EXPECT_EQ(unaligned.substr(body), Raw<int32_t>(1) + Raw<float>(0.5) +
                                        Raw<int32_t>(2) + Raw<float>(0.25) +
                                        Raw<int32_t>(3) + Raw<float>(2) +
                                        Raw<int32_t>(-1) + Raw<float>(1.5));
}

// Element bytes of "compact_low_order_1124": binary16 weight, input label,
// output label, destination; a final weight is (weight, 255, 255, all ones).
TEST(CompactFstTest, LowOrderElementLayout) {
  const StdCompactLowOrderFst compact(
      MakeFst<StdArc>(2, 0, {{0, 7, 9, 1, 1}, {0, 0, 254, -2.5, 0}}, {{0, 0}}));
  const std::string unaligned = WriteToString<StdArc>(compact, false);
  size_t body = 0;
  ReadHeader(unaligned, &body);
  // State 0 owns elements 0 to 3 and state 1 owns none, because both of its offsets are 3.
  const std::string index =
      Raw<uint32_t>(0) + Raw<uint32_t>(3) + Raw<uint32_t>(3);
  // Each element is 8 bytes, and the final element comes first. In binary16, 0x0000 is 0, 0x3C00
  // is 1 and 0xC100 is -2.5; the labels take one byte each.
  const std::string elements =
      Raw<uint16_t>(0x0000) + "\xff\xff" + Raw<uint32_t>(0xFFFFFFFF) +
      Raw<uint16_t>(0x3C00) + "\x07\x09" + Raw<uint32_t>(1) +
      Raw<uint16_t>(0xC100) + std::string("\x00\xfe", 2) + Raw<uint32_t>(0);
  EXPECT_EQ(unaligned.substr(body), index + elements);
}

// A final state without arcs has one element; a state that is neither final
// nor has arcs has none.
TEST(CompactFstTest, AnswersFromElements) {
  const StdCompactUnweightedAcceptorFst compact(
      MakeFst<StdArc>(3, 0, {{0, 1, 1, 0, 1}, {0, 2, 2, 0, 2}}, {{1, 0}}));
  EXPECT_EQ(compact.NumStates(), 3);
  EXPECT_EQ(compact.Start(), 0);
  EXPECT_EQ(compact.NumArcs(0), 2u);
  // A state without a final element reports Zero.
  EXPECT_EQ(compact.Final(0), TropicalWeight::Zero());
  // State 1's final element is not counted as an arc.
  EXPECT_EQ(compact.NumArcs(1), 0u);
  EXPECT_EQ(compact.Final(1), TropicalWeight::One());
  EXPECT_EQ(compact.NumArcs(2), 0u);
  EXPECT_EQ(compact.Final(2), TropicalWeight::Zero());
}

// Exposes the implementation to look into the cache.
class ProbeFst : public StdCompactUnweightedFst {
 public:
  explicit ProbeFst(const Fst<StdArc>& fst) : StdCompactUnweightedFst(fst) {}
  using StdCompactUnweightedFst::GetImpl;
};

// A final state with output labels 0, 0, 3 (sorted) and input labels 5, 0,
// 0 (unsorted).
VectorFst<StdArc> EpsilonSource() {
  // The three arcs of state 0 all lead to state 1.
  return MakeFst<StdArc>(
      2, 0, {{0, 5, 0, 0, 1}, {0, 0, 0, 0, 1}, {0, 0, 3, 0, 1}}, {{0, 0}});
}

TEST(CompactFstTest, EpsilonCountsOfSortedLabelsLeaveTheCacheEmpty) {
  const ProbeFst compact(EpsilonSource());
  // Guards the premise: output labels are sorted and input labels are not.
  ASSERT_TRUE(compact.Properties(kOutputLabelSorted, true));
  ASSERT_TRUE(compact.Properties(kNotInputLabelSorted, true));
  // With sorted output labels the count is answered from the elements, and state 0's arcs stay out
  // of the cache.
  EXPECT_EQ(compact.NumOutputEpsilons(0), 2u);
  EXPECT_FALSE(compact.GetImpl()->HasArcs(0));
  // With unsorted input labels, counting expands state 0 into the cache.
  EXPECT_EQ(compact.NumInputEpsilons(0), 2u);
  EXPECT_TRUE(compact.GetImpl()->HasArcs(0));
}

TEST(CompactFstTest, TypeSpecificArcIteratorSkipsTheFinalElement) {
  const StdCompactUnweightedFst compact(EpsilonSource());
  // Uses the iterator for the compact type itself, not the generic Fst one.
  ArcIterator<StdCompactUnweightedFst> aiter(compact, 0);
  size_t n = 0;
  for (; !aiter.Done(); aiter.Next()) ++n;
  // Three arcs are counted; state 0's final element is not visited.
  EXPECT_EQ(n, 3u);
  // Seek positions count arcs only, so position 0 is the arc with input label 5.
  aiter.Seek(0);
  EXPECT_EQ(aiter.Value().ilabel, 5);
  aiter.Seek(2);
  EXPECT_EQ(aiter.Value().olabel, 3);
  // Within the mask both bits are updated, but Flags reports only kArcFlagILabel, without the
  // no-cache bit.
  aiter.SetFlags(kArcFlagILabel | kArcFlagNoCache,
                 kArcFlagsValue | kArcFlagNoCache);
  EXPECT_EQ(aiter.Flags(), kArcFlagILabel);
}

TEST(CompactFstTest, SafeCopyOutlivesItsSource) {
  std::unique_ptr<StdCompactAcceptorFst> compact(
      new StdCompactAcceptorFst(WeightedAcceptor<StdArc>()));
  // Copy(false) and Copy(true) are both taken before the original is walked and deleted.
  std::unique_ptr<Fst<StdArc>> shallow(compact->Copy(false));
  std::unique_ptr<Fst<StdArc>> safe(compact->Copy(true));
  // The empty loop only walks state 0's arcs through the original.
  for (ArcIterator<Fst<StdArc>> aiter(*compact, 0); !aiter.Done();
       aiter.Next()) {
  }
  compact.reset();
  // Both copies must still read like the source after the original is gone.
  ExpectSameFst<StdArc>(WeightedAcceptor<StdArc>(), *safe);
  ExpectSameFst<StdArc>(WeightedAcceptor<StdArc>(), *shallow);
}

// A source that a compactor cannot hold is refused before anything is
// compacted: one ERROR line (never fatal), no FST from the registry, and
// an empty FST with the error property from the constructor.
TEST(CompactFstTest, IncompatibleSourcesAreRefused) {
  struct Refusal {
    const char* type;
    VectorFst<StdArc> source;
    const char* message;
  };
  // This source fits compact_unweighted in shape, but it carries the error property, so it is
  // refused anyway.
  VectorFst<StdArc> bad = UnweightedAcceptor<StdArc>();
  bad.SetProperties(kError, kError);
  // An empty message matches any log, so for those cases only the common ERROR line is checked.
  const Refusal refusals[] = {
      {"compact_unweighted_acceptor", WeightedAcceptor<StdArc>(), ""},
      {"compact_unweighted_acceptor", UnweightedTransducer<StdArc>(), ""},
      {"compact_acceptor", UnweightedTransducer<StdArc>(), ""},
      {"compact_string", WeightedAcceptor<StdArc>(), ""},
      // A final state with an arc is not a string.
      {"compact_string",
       MakeFst<StdArc>(2, 0, {{0, 1, 1, 0, 1}}, {{0, 0}, {1, 0}}), ""},
      {"compact_unweighted", bad, ""},
      {"compact_low_order_1124",
       MakeFst<StdArc>(2, 0, {{0, 255, 1, 0, 1}}, {{1, 0}}),
       "ERROR: Incompatible input label 255 on arc from state 0 to state 1"},
      {"compact_low_order_1124_shrunk_array",
       MakeFst<StdArc>(2, 0, {{1, 1, 300, 0, 0}}, {{1, 0}}),
       "ERROR: Incompatible output label 300 on arc from state 1 to state 0"},
  };
  // The refusals below must log rather than abort even while fst_error_fatal is set.
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.type);
    const auto converter =
        FstRegister<StdArc>::Singleton()->GetEntry(r.type).converter;
    CaptureStderr();
    // The registry converter hands back null for the refused FST.
    EXPECT_EQ(converter(r.source), nullptr);
    const std::string log = GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("ERROR: CompactFstImpl: input fst "
                               "incompatible with compactor\n"));
    EXPECT_THAT(log, HasSubstr(r.message));
  }
  CaptureStderr();
  // Built directly, a refused FST still exists: it is empty, has the error property and has no
  // start state.
  const StdCompactUnweightedAcceptorFst refused(WeightedAcceptor<StdArc>());
  GetCapturedStderr();
  EXPECT_TRUE(refused.Properties(kError, false));
  EXPECT_EQ(refused.NumStates(), 0);
  EXPECT_EQ(refused.Start(), kNoStateId);
}

// Version 1 is always aligned; version 2 follows the aligned flag.
TEST(CompactFstTest, VersionAndFlagDecideTheAlignment) {
  const StdCompactAcceptorFst compact(WeightedAcceptor<StdArc>());
  const std::string aligned = WriteToString<StdArc>(compact, true);
  size_t body = 0;
  const FstHeader hdr = ReadHeader(aligned, &body);
  // Rewrite the header in place with other version and flags: the header's
  // size does not change.
  auto with = [&](int32_t version, int32_t flags) {
    FstHeader changed = hdr;
    changed.SetVersion(version);
    changed.SetFlags(flags);
    std::ostringstream strm;
    changed.Write(strm, "test");
    return strm.str() + aligned.substr(body);
  };
  // Version 1 is read as aligned even without the flag.
  std::unique_ptr<Fst<StdArc>> read = ReadFromString<StdArc>(with(1, 0));
  ASSERT_NE(read, nullptr);
  ExpectSameFst<StdArc>(WeightedAcceptor<StdArc>(), *read);
  read = ReadFromString<StdArc>(with(2, kHeaderAligned));
  ASSERT_NE(read, nullptr);
  ExpectSameFst<StdArc>(WeightedAcceptor<StdArc>(), *read);
  CaptureStderr();
  // Version 2 without the flag is read as unaligned, so the padded body does not parse.
  EXPECT_EQ(ReadFromString<StdArc>(with(2, 0)), nullptr);
  GetCapturedStderr();
}

// Damaged files of the default store: logged errors and no FST.
TEST(CompactFstTest, DamagedDefaultStoreBodiesAreRefused) {
  // The same three-state FST as in the layout test, written unaligned.
  const StdCompactUnweightedAcceptorFst compact(MakeFst<StdArc>(
      3, 0, {{0, 4, 4, 0, 1}, {1, 5, 5, 0, 2}, {1, 6, 6, 0, 0}}, {{2, 0}}));
  const std::string bytes = WriteToString<StdArc>(compact, false);
  size_t body = 0;
  const FstHeader hdr = ReadHeader(bytes, &body);
  // Four 4-byte index entries precede the elements, so the elements start 16 bytes after the
  // header.
  const size_t elements = body + 16;
  auto patched = [&](size_t pos, const std::string& value) {
    std::string damaged = bytes;
    damaged.replace(pos, value.size(), value);
    return damaged;
  };
  // Rewrites only the header counts and keeps the body as it is.
  auto header_with = [&](int64_t start, int64_t nstates, int64_t narcs) {
    FstHeader changed = hdr;
    changed.SetStart(start);
    changed.SetNumStates(nstates);
    changed.SetNumArcs(narcs);
    std::ostringstream strm;
    changed.Write(strm, "test");
    return strm.str() + bytes.substr(body);
  };
  struct Damage {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // Each element is 8 bytes: body+8 is state 2's index entry (3 becomes 0, below 1), body+12 is
  // the end offset, elements+4 is the destination of state 0's arc, and elements+16 is the label
  // of state 1's second element.
  const Damage damages[] = {
      {"cut inside the index", bytes.substr(0, body + 6),
       "DefaultCompactStore::Read: Read failed: test"},
      {"cut inside the elements", bytes.substr(0, bytes.size() - 3),
       "DefaultCompactStore::Read: Read failed: test"},
      {"index not starting at 0", patched(body, Raw<uint32_t>(1)),
       "DefaultCompactStore::Read: Bad state index: test"},
      {"index decreasing", patched(body + 8, Raw<uint32_t>(0)),
       "DefaultCompactStore::Read: Bad state index: test"},
      {"index past the elements", patched(body + 12, Raw<uint32_t>(9)),
       "DefaultCompactStore::Read: Read failed: test"},
      {"destination past the states", patched(elements + 4, Raw<int32_t>(3)),
       "CompactFstImpl::Read: Bad destination 3 of an arc of state 0: test"},
      {"negative destination", patched(elements + 4, Raw<int32_t>(-1)),
       "CompactFstImpl::Read: Bad destination -1 of an arc of state 0"},
      {"final element after an arc", patched(elements + 16, Raw<int32_t>(-1)),
       "CompactFstImpl::Read: Misplaced final weight in state 1: test"},
      {"arc count differs", header_with(0, 3, 2),
       "CompactFstImpl::Read: Bad number of arcs: test"},
      {"start past the states", header_with(3, 3, 3),
       "DefaultCompactStore::Read: Bad start state: test"},
      {"negative state count", header_with(-1, -2, 3),
       "DefaultCompactStore::Read: Bad number of states or arcs: test"},
      {"huge state count", header_with(0, int64_t{1} << 40, 3),
       "DefaultCompactStore::Read: Bad number of states or arcs: test"},
      {"state count beyond the stream", header_with(0, 2000000000, 3),
       "DefaultCompactStore::Read: Read failed: test"},
  };
  // Each damaged file must read as null and log its own message.
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    CaptureStderr();
    EXPECT_EQ(ReadFromString<StdArc>(d.bytes), nullptr);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr(d.message));
  }
}

// Shrunk-array files whose counts no byte of the file backs: a constant state
// index (states without elements) or elements that are all the same one can
// claim any number in a few bytes. Before the bound, the 145-byte file of the
// first case made the reader walk two billion index entries (seconds under
// AddressSanitizer) and a walk of the FST fill a cache of as many states.
TEST(CompactFstTest, ShrunkArrayCountsWithoutBytesAreBounded) {
  // Three states with no arcs and no finals give an index of four equal entries, a constant index.
  const StdCompactLowOrderShrunkArrayFst empty_states(
      MakeFst<StdArc>(3, 0, {}));
  const std::string bytes = WriteToString<StdArc>(empty_states, false);
  std::unique_ptr<Fst<StdArc>> read = ReadFromString<StdArc>(bytes);
  ASSERT_NE(read, nullptr);
  // Read back as written, all three states are there.
  EXPECT_EQ(CountStates(*read), 3);

  size_t body = 0;
  FstHeader hdr = ReadHeader(bytes, &body);
  // Only the header's state count changes; the file stays under 256 bytes, yet it claims over two
  // billion states.
  hdr.SetNumStates(2147483000);
  std::ostringstream strm;
  hdr.Write(strm, "test");
  const std::string claimed = strm.str() + bytes.substr(body);
  EXPECT_LT(claimed.size(), 256u);
  CaptureStderr();
  EXPECT_EQ(ReadFromString<StdArc>(claimed), nullptr);
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr("2147483000 states with a constant index: test"));

  // One arc repeated beyond the bound: every element sequence is constant.
  const uint32_t kRepeated =
      StdCompactLowOrderShrunkArrayFst::Store::kMaxUnbackedCount + 1;
  VectorFst<StdArc> loops;
  loops.AddState();
  loops.SetStart(0);
  for (uint32_t i = 0; i < kRepeated; ++i) {
    loops.AddArc(0, StdArc(1, 1, StdArc::Weight::One(), 0));
  }
  const StdCompactLowOrderShrunkArrayFst repeated(loops);
  CaptureStderr();
  // This file is written aligned, and the reader still refuses it because all its elements are the
  // same.
  EXPECT_EQ(ReadFromString<StdArc>(WriteToString<StdArc>(repeated, true)),
            nullptr);
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr("65537 elements that are all the same: test"));
}

// A compact type's reader refuses a file of another compact type.
TEST(CompactFstTest, ReaderRefusesAnotherCompactType) {
  const StdCompactLowOrderShrunkArrayFst shrunk(LowOrderTransducer<StdArc>());
  const std::string bytes = WriteToString<StdArc>(shrunk, true);
  std::istringstream strm(bytes);
  CaptureStderr();
  // The header names "compact_low_order_1124_shrunk_array", so the plain low-order reader refuses
  // it at the header's type check.
  std::unique_ptr<StdCompactLowOrderFst> read(
      StdCompactLowOrderFst::Read(strm, FstReadOptions("test")));
  EXPECT_EQ(read, nullptr);
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr("FstImpl::ReadHeader: Fst not of type "
                        "\"compact_low_order_1124\": test"));
}

}  // namespace
}  // namespace nlp_fst
