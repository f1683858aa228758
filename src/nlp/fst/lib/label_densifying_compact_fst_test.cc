// The ten label-densifying compact FST types: conversion through the
// registry, files, a golden file, answers from elements, the sorted matcher
// and damaged files.

#include "nlp/fst/lib/label_densifying_compact_fst.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/label_densifying_fst_register.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/register.h"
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
using ::nlp_fst::compact_testing::ShrunkRecord;
using ::nlp_fst::compact_testing::WriteToString;
using ::speech::tavo::TempFile;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The ten registered type names; each test uses a name both to convert through the register and to
// check Type() and the file header.
const char* const kTypes[] = {
    "compact_low_order_label_densifying_1124_shrunk_array",
    "compact_low_order_label_densifying_1224_shrunk_array",
    "compact_low_order_label_densifying_2124_shrunk_array",
    "compact_low_order_label_densifying_2224_shrunk_array",
    "compact_low_order_label_densifying_4424_shrunk_array",
    "compact_low_order_label_densifying_1124",
    "compact_low_order_label_densifying_1224",
    "compact_low_order_label_densifying_2124",
    "compact_low_order_label_densifying_2224",
    "compact_low_order_label_densifying_4424",
};

// Large labels, a cycle, epsilons, a final state with arcs, a final state
// without arcs, a state with neither and an arc of weight Zero (still an
// arc); weights exact in binary16.
VectorFst<StdArc> Source() {
  // Arcs are {state, ilabel, olabel, weight, nextstate} and finals are {state, weight}; the start
  // is state 1. Only four distinct input labels (70000, 0, 5, 900) and four output labels (3, 0,
  // 70000, 900) occur, so even the one-byte types hold label 70000 by its dense index.
  return MakeFst<StdArc>(5, 1,
                         {{0, 70000, 3, 0.5, 1},
                          {0, 0, 0, 1, 2},
                          {0, 5, 3, TropicalWeight::Zero().Value(), 4},
                          {1, 900, 70000, 0.25, 0},
                          {1, 5, 0, -2.5, 3},
                          {1, 0, 900, 0, 1},
                          {2, 900, 3, 3, 4}},
                         {{1, 0.5}, {3, 0}});
}

// Null when the type's converter refuses the source; the caller owns the result.
std::unique_ptr<Fst<StdArc>> Convert(const std::string& type,
                                     const Fst<StdArc>& source) {
  return std::unique_ptr<Fst<StdArc>>(
      FstRegister<StdArc>::Singleton()->GetEntry(type).converter(source));
}

TEST(LabelDensifyingFstTest, EveryTypeRoundTrips) {
  // Also runs on an empty FST, which has no states at all.
  for (const VectorFst<StdArc>& source : {Source(), VectorFst<StdArc>()}) {
    for (const char* type : kTypes) {
      SCOPED_TRACE(::testing::Message()
                   << type << " with " << source.NumStates() << " states");
      std::unique_ptr<Fst<StdArc>> compact = Convert(type, source);
      ASSERT_NE(compact, nullptr);
      EXPECT_EQ(compact->Type(), type);
      ExpectSameFst<StdArc>(source, *compact);
      const uint64_t props = compact->Properties(kFstProperties, false);
      // A compact FST reports exactly the source's copyable properties plus kExpanded, and a copy
      // read back reports the same.
      EXPECT_EQ(props, source.Properties(kCopyProperties, true) | kExpanded);
      for (const bool align : {true, false}) {
        SCOPED_TRACE(align ? "aligned" : "unaligned");
        const std::string bytes = WriteToString(*compact, align);
        size_t body = 0;
        const FstHeader hdr = ReadHeader(bytes, &body);
        EXPECT_EQ(hdr.FstType(), type);
        // Aligned files carry version 1 and unaligned ones version 2.
        EXPECT_EQ(hdr.Version(), align ? 1 : 2);
        EXPECT_EQ(hdr.NumStates(), source.NumStates());
        std::unique_ptr<Fst<StdArc>> read = ReadFromString<StdArc>(bytes);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Type(), type);
        EXPECT_EQ(read->Properties(kFstProperties, false), props);
        ExpectSameFst<StdArc>(source, *read);
      }
    }
  }
}

// Aligned files are used in place from a mapping in read mode "map".
TEST(LabelDensifyingFstTest, AlignedFilesAreMapped) {
  // Read mode "map" stays in force for every type in the loop.
  const ScopedReadMode map_mode("map");
  for (const char* type : kTypes) {
    SCOPED_TRACE(type);
    std::unique_ptr<Fst<StdArc>> compact = Convert(type, Source());
    ASSERT_NE(compact, nullptr);
    const TempFile file(WriteToString(*compact, true));
    std::ifstream strm(file.path(), std::ios::binary);
    CaptureStderr();
    std::unique_ptr<Fst<StdArc>> read(
        Fst<StdArc>::Read(strm, FstReadOptions(file.path())));
    // The read must not log that the mapping request could not be honored.
    EXPECT_THAT(GetCapturedStderr(), Not(HasSubstr("could not be honored")));
    ASSERT_NE(read, nullptr);
    // The stream is closed before the check, so the mapped FST must answer without it.
    strm.close();
    ExpectSameFst<StdArc>(Source(), *read);
  }
}

std::string TypeName(const std::string& name) {
  // The header's form of a string: an int32 length, then the bytes.
  return Raw<int32_t>(static_cast<int32_t>(name.size())) + name;
}

// An unaligned 1124 shrunk-array file assembled field by field: state 0
// (start) has arcs 7:30/0.5 -> 1 and 100:20/1 -> 1; state 1 has final
// weight 2 and the arc 7:20/0 -> 0.
TEST(LabelDensifyingFstTest, GoldenShrunkArrayFile) {
  const VectorFst<StdArc> source = MakeFst<StdArc>(
      2, 0, {{0, 7, 30, 0.5, 1}, {0, 100, 20, 1, 1}, {1, 7, 20, 0, 0}},
      {{1, 2}});
  const uint64_t props = source.Properties(kCopyProperties, true) | kExpanded;
  // The header holds the magic number, two type names, version 2 (unaligned), a zero int32, the
  // properties, start 0, 2 states and 3 arcs. Labels become indices into sorted tables: 7:30 is
  // (0, 1), 100:20 is (1, 0), 7:20 is (0, 0). The offsets 0, 2, 4 give each state two elements,
  // and state 1's final-weight element, with all-ones labels and next state, comes before its arc.
  const std::string golden =
      // FST header.
      Raw<int32_t>(0x7eb2fdd6) +
      TypeName("compact_low_order_label_densifying_1124_shrunk_array") +
      TypeName("standard") + Raw<int32_t>(2) + Raw<int32_t>(0) +
      Raw<uint64_t>(props) + Raw<int64_t>(0) + Raw<int64_t>(2) +
      Raw<int64_t>(3) +
      // Label tables: inputs 7, 100; outputs 20, 30.
      Raw<int32_t>(1) + Raw<int64_t>(2) + Raw<int32_t>(7) + Raw<int32_t>(100) +
      Raw<int64_t>(2) + Raw<int32_t>(20) + Raw<int32_t>(30) +
      // Offsets, dense input indices, dense output indices, binary16
      // weights (0.5, 1, final 2, 0) and next states.
      ShrunkRecord<uint32_t>({0, 2, 4}) +
      ShrunkRecord<uint8_t>({0, 1, 0xFF, 0}) +
      ShrunkRecord<uint8_t>({1, 0, 0xFF, 0}) +
      ShrunkRecord<uint16_t>({0x3800, 0x3C00, 0x4000, 0x0000}) +
      ShrunkRecord<uint32_t>({1, 1, 0xFFFFFFFF, 0});
  std::unique_ptr<Fst<StdArc>> compact =
      Convert("compact_low_order_label_densifying_1124_shrunk_array", source);
  ASSERT_NE(compact, nullptr);
  // The writer must reproduce the golden bytes exactly, and reading them back must give the
  // source.
  EXPECT_EQ(WriteToString(*compact, false), golden);
  std::unique_ptr<Fst<StdArc>> read = ReadFromString<StdArc>(golden);
  ASSERT_NE(read, nullptr);
  ExpectSameFst<StdArc>(source, *read);
}

// The default store writes its elements byte for byte, padding zeroed.
TEST(LabelDensifyingFstTest, DefaultStoreBody) {
  // In 2124, each 12-byte element holds the binary16 weight, the uint16 input index, the uint8
  // output index, three zero bytes and the uint32 next state; the offsets 0, 1, 2 give each state
  // one element. The final element has weight bits 0 (the tropical One) and all-ones labels and
  // next state.
  const VectorFst<StdArc> source =
      MakeFst<StdArc>(2, 0, {{0, 500, 9, 1, 1}}, {{1, 0}});
  std::unique_ptr<Fst<StdArc>> compact =
      Convert("compact_low_order_label_densifying_2124", source);
  ASSERT_NE(compact, nullptr);
  const std::string bytes = WriteToString(*compact, false);
  size_t body = 0;
  ReadHeader(bytes, &body);
  const std::string zeros(3, '\0');
  EXPECT_EQ(bytes.substr(body),
            Raw<int32_t>(1) + Raw<int64_t>(1) + Raw<int32_t>(500) +
                Raw<int64_t>(1) + Raw<int32_t>(9) + Raw<uint32_t>(0) +
                Raw<uint32_t>(1) + Raw<uint32_t>(2) +
                // 500:9/1 -> 1, then the final weight One.
                Raw<uint16_t>(0x3C00) + Raw<uint16_t>(0) + Raw<uint8_t>(0) +
                zeros + Raw<uint32_t>(1) + Raw<uint16_t>(0) +
                Raw<uint16_t>(0xFFFF) + Raw<uint8_t>(0xFF) + zeros +
                Raw<uint32_t>(0xFFFFFFFF));
}

// Exposes the implementation to look into the cache.
template <class F>
class Probe : public F {
 public:
  // Builds F directly from an FST and a compactor, without the register.
  Probe(const Fst<StdArc>& fst, const typename F::Compactor& compactor)
      : F(fst, compactor) {}
  using F::GetImpl;
  using F::GetMutableImpl;
};

// Builds the compactor from the label sets of fst, so any concrete F can be tested.
template <class F>
std::unique_ptr<Probe<F>> MakeProbe(const Fst<StdArc>& fst) {
  std::set<int> ilabels;
  std::set<int> olabels;
  CollectLabels(fst, &ilabels, &olabels);
  return std::make_unique<Probe<F>>(fst,
                                    typename F::Compactor(ilabels, olabels));
}

// State 0 is final and has arcs with input labels sorted (0, 0, 3, 5) or
// not (0, 0, 3, 0); state 1 has only its final weight; state 2 nothing.
VectorFst<StdArc> EpsilonSource(bool sorted) {
  // Three input epsilons in the unsorted variant, two in the sorted one.
  return MakeFst<StdArc>(3, 0,
                         {{0, 0, 40, 0, 1},
                          {0, 0, 0, 0, 2},
                          {0, 3, 0, 0, 1},
                          {0, sorted ? 5 : 0, 0, 0, 2}},
                         {{0, 1}, {1, 0.5}});
}

// The sorted FST answers Final, NumArcs and NumInputEpsilons from its elements; afterwards no
// state has cached arcs or a cached final weight.
template <class F>
void ExpectLazyAnswers() {
  {
    SCOPED_TRACE("sorted");
    const auto fst = MakeProbe<F>(EpsilonSource(true));
    // Asserted because the answers that leave the cache empty depend on the input-label-sorted
    // property.
    ASSERT_TRUE(fst->Properties(kInputLabelSorted, false));
    auto* impl = fst->GetMutableImpl();
    EXPECT_EQ(fst->Final(0), TropicalWeight(1));
    EXPECT_EQ(fst->NumArcs(0), 4u);
    EXPECT_EQ(fst->NumInputEpsilons(0), 2u);
    EXPECT_EQ(fst->Final(1), TropicalWeight(0.5));
    EXPECT_EQ(fst->NumArcs(1), 0u);
    EXPECT_EQ(fst->NumInputEpsilons(1), 0u);
    EXPECT_EQ(fst->Final(2), TropicalWeight::Zero());
    EXPECT_EQ(fst->NumArcs(2), 0u);
    for (int s = 0; s < 3; ++s) {
      EXPECT_FALSE(impl->HasArcs(s)) << s;
      EXPECT_FALSE(impl->HasFinal(s)) << s;
    }
  }
  {
    SCOPED_TRACE("unsorted");
    const auto fst = MakeProbe<F>(EpsilonSource(false));
    auto* impl = fst->GetMutableImpl();
    ASSERT_FALSE(fst->Properties(kInputLabelSorted, false));
    // The scan stops at the first positive label; only a sorted FST uses
    // it.
    EXPECT_EQ(impl->CountEpsilons(0, false), 2u);
    EXPECT_FALSE(impl->HasArcs(0));
    // The unsorted FST counts all three epsilons by expanding state 0 into the cache, as the
    // following HasArcs shows.
    EXPECT_EQ(fst->NumInputEpsilons(0), 3u);
    EXPECT_TRUE(impl->HasArcs(0));
    EXPECT_EQ(fst->NumArcs(0), 4u);
    EXPECT_EQ(fst->Final(0), TropicalWeight(1));
  }
}

TEST(LabelDensifyingFstTest, AnswersFromElementsLeaveTheCacheEmpty) {
  {
    SCOPED_TRACE("shrunk array");
    ExpectLazyAnswers<StdLabelDensifyingShrunkArrayFst<uint16_t, uint8_t>>();
  }
  {
    SCOPED_TRACE("default store");
    ExpectLazyAnswers<StdLabelDensifyingFst<uint32_t, uint32_t>>();
  }
}

// The iteration uses the original after both copies exist; the original is then destroyed, and the
// safe and the shallow copy must each still match Source.
template <class F>
void ExpectSafeCopyOutlivesItsSource() {
  auto fst = MakeProbe<F>(Source());
  std::unique_ptr<Fst<StdArc>> shallow(fst->Copy(false));
  std::unique_ptr<Fst<StdArc>> safe(fst->Copy(true));
  for (ArcIterator<Fst<StdArc>> aiter(*fst, 1); !aiter.Done(); aiter.Next()) {
  }
  fst.reset();
  ExpectSameFst<StdArc>(Source(), *safe);
  ExpectSameFst<StdArc>(Source(), *shallow);
}

TEST(LabelDensifyingFstTest, SafeCopyOutlivesItsSource) {
  ExpectSafeCopyOutlivesItsSource<
      StdLabelDensifyingShrunkArrayFst<uint8_t, uint16_t>>();
  ExpectSafeCopyOutlivesItsSource<StdLabelDensifyingFst<uint8_t, uint8_t>>();
}

// The direct arc iterator and the sorted matcher skip the final-weight
// element, and the matcher finds every arc of a final state.
template <class F>
void ExpectMatcherSkipsTheFinalWeight() {
  const auto fst = MakeProbe<F>(EpsilonSource(true));
  ArcIterator<F> aiter(*fst, 0);
  size_t n = 0;
  // State 0 has four arcs plus its final-weight element; the iterator yields only the arcs.
  for (; !aiter.Done(); aiter.Next()) ++n;
  EXPECT_EQ(n, 4u);
  // State 1 holds only its final weight, so its iterator is done at once.
  EXPECT_TRUE(ArcIterator<F>(*fst, 1).Done());
  std::unique_ptr<MatcherBase<StdArc>> matcher(fst->InitMatcher(kMatchInput));
  matcher->SetState(0);
  // The single arc with input 5 leads to state 2.
  ASSERT_TRUE(matcher->Find(5));
  EXPECT_EQ(matcher->Value().ilabel, 5);
  EXPECT_EQ(matcher->Value().nextstate, 2);
  matcher->Next();
  EXPECT_TRUE(matcher->Done());
  // kNoLabel finds state 0's two input-epsilon arcs, with outputs 40 and 0.
  ASSERT_TRUE(matcher->Find(kNoLabel));
  std::vector<int> found;
  for (; !matcher->Done(); matcher->Next()) {
    found.push_back(matcher->Value().olabel);
  }
  EXPECT_EQ(found, std::vector<int>({40, 0}));
  EXPECT_FALSE(matcher->Find(4));
  matcher->SetState(1);
  // State 1 has no arcs, so kNoLabel and 5 find nothing.
  EXPECT_FALSE(matcher->Find(kNoLabel));
  EXPECT_FALSE(matcher->Find(5));
  // Label 0 still finds one arc: a loop on state 1 whose input label is kNoLabel, and nothing
  // after it.
  ASSERT_TRUE(matcher->Find(0));
  EXPECT_EQ(matcher->Value().ilabel, kNoLabel);
  EXPECT_EQ(matcher->Value().nextstate, 1);
  matcher->Next();
  EXPECT_TRUE(matcher->Done());
  EXPECT_EQ(matcher->Type(false), kMatchInput);
}

TEST(LabelDensifyingFstTest, SortedMatcherNeverReturnsTheFinalWeight) {
  // The one-byte and four-byte shrunk-array types, and the default store.
  ExpectMatcherSkipsTheFinalWeight<
      StdLabelDensifyingShrunkArrayFst<uint8_t, uint8_t>>();
  ExpectMatcherSkipsTheFinalWeight<
      StdLabelDensifyingShrunkArrayFst<uint32_t, uint32_t>>();
  ExpectMatcherSkipsTheFinalWeight<StdLabelDensifyingFst<uint16_t, uint16_t>>();
}

// What does not fit is refused before the store is built: ERROR lines (not
// fatal) and no FST.
TEST(LabelDensifyingFstTest, ConversionsThatDoNotFitAreRefused) {
  // 256 distinct input labels, 1 to 256, on arcs from state 0 to state 1.
  std::vector<compact_testing::Arc> many;
  for (int label = 1; label <= 256; ++label)
    many.push_back({0, label, 1, 0, 1});
  const struct {
    const char* type;
    VectorFst<StdArc> source;
    const char* message;
  } cases[] = {
      {"compact_low_order_label_densifying_1224_shrunk_array",
       MakeFst<StdArc>(2, 0, many),
       "ERROR: Incompatible input label 256 (dense index 255 beyond its "
       "field)"},
      {"compact_low_order_label_densifying_2124", MakeFst<StdArc>(2, 0, many),
       ""},
      {"compact_low_order_label_densifying_4424",
       MakeFst<StdArc>(2, 0, {{0, kNoLabel, 1, 0, 1}}),
       "ERROR: Incompatible input label -1 (not in the label table)"},
  };
  // The flag is fatal, yet a refused conversion only logs and returns null.
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CaptureStderr();
    std::unique_ptr<Fst<StdArc>> fst = Convert(c.type, c.source);
    const std::string log = GetCapturedStderr();
    // An empty message marks the case expected to convert.
    if (c.message[0] == '\0') {
      EXPECT_NE(fst, nullptr);
      EXPECT_EQ(log, "");
      continue;
    }
    EXPECT_EQ(fst, nullptr);
    EXPECT_THAT(log, HasSubstr(c.message));
    EXPECT_THAT(log, HasSubstr("ERROR: CompactFstImpl: input fst "
                               "incompatible with compactor\n"));
  }
}

// Overwrites the bytes at pos.
std::string Patch(std::string bytes, size_t pos, const std::string& with) {
  // Overwrites with.size() bytes and keeps the length.
  bytes.replace(pos, with.size(), with);
  return bytes;
}

// Reads bytes and hands back in *log everything written to stderr meanwhile.
std::unique_ptr<Fst<StdArc>> ReadLogged(const std::string& bytes,
                                        std::string* log) {
  CaptureStderr();
  std::unique_ptr<Fst<StdArc>> fst = ReadFromString<StdArc>(bytes);
  *log = GetCapturedStderr();
  return fst;
}

// Default store, 2224, unaligned: the label tables, the offsets (3 states)
// and 12-byte elements. Source: 0 -(1:2)-> 1 -(3:4)-> 2, state 2 final.
TEST(LabelDensifyingFstTest, DamagedDefaultStoreFilesAreRefused) {
  const VectorFst<StdArc> source =
      MakeFst<StdArc>(3, 0, {{0, 1, 2, 0, 1}, {1, 3, 4, 0, 2}}, {{2, 0}});
  std::unique_ptr<Fst<StdArc>> compact =
      Convert("compact_low_order_label_densifying_2224", source);
  ASSERT_NE(compact, nullptr);
  const std::string good = WriteToString(*compact, false);
  size_t body = 0;
  ReadHeader(good, &body);
  // The tables are the version, then for inputs {1, 3} and outputs {2, 4} a count of eight bytes
  // and two four-byte labels each: 4 + 8 + 8 + 8 + 8 bytes. Next come four uint32 offsets (0, 1,
  // 2, 3) and three elements: two arcs and state 2's final weight.
  const size_t tables = body;
  const size_t offsets = tables + 4 + 8 + 8 + 8 + 8;
  const size_t elements = offsets + 16;
  ASSERT_EQ(good.size(), elements + 3 * 12);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"table version 2", Patch(good, tables, Raw<int32_t>(2)),
       "wrong file version: 2, expecting: 1"},
      {"input table count beyond the bytes",
       Patch(good, tables + 4, Raw<int64_t>(1000)),
       "Failed to read label tables"},
      {"input index at the table's size",
       Patch(good, elements + 2, Raw<uint16_t>(2)), "Bad element 0 of state 0"},
      {"output index beyond the table",
       Patch(good, elements + 12 + 4, Raw<uint16_t>(7)),
       "Bad element 1 of state 1"},
      {"next state at the state count",
       Patch(good, elements + 8, Raw<uint32_t>(3)), "Bad destination 3"},
      {"element count beyond the bytes",
       Patch(good, offsets + 12, Raw<uint32_t>(4)), "Read failed"},
      {"decreasing offsets", Patch(good, offsets + 4, Raw<uint32_t>(3)),
       "Bad state index"},
      {"cut in the elements", good.substr(0, good.size() - 5), "Read failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    EXPECT_EQ(ReadLogged(c.bytes, &log), nullptr);
    EXPECT_THAT(log, HasSubstr(c.message));
  }
  // The reader of one type refuses a header that names another.
  std::istringstream strm(good);
  CaptureStderr();
  EXPECT_EQ((StdLabelDensifyingFst<uint32_t, uint32_t>::Read(
                strm, FstReadOptions("test"))),
            nullptr);
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("Fst not of type"));
}

// Shrunk-array store, 1124: a cut inside each body names that body; an
// index beyond a table or a header count beyond 32 bits is refused.
TEST(LabelDensifyingFstTest, DamagedShrunkArrayFilesAreRefused) {
  const VectorFst<StdArc> source =
      MakeFst<StdArc>(2, 0, {{0, 1, 2, 0, 1}}, {{1, 0}});
  std::unique_ptr<Fst<StdArc>> compact =
      Convert("compact_low_order_label_densifying_1124_shrunk_array", source);
  ASSERT_NE(compact, nullptr);
  const std::string good = WriteToString(*compact, false);
  size_t body = 0;
  const FstHeader hdr = ReadHeader(good, &body);
  // The tables of 1124 take 4 + 8 + 4 + 8 + 4 bytes, one label each; the five records start right
  // after them.
  const size_t states = body + 4 + 8 + 4 + 8 + 4;
  // Offsets 0, 1, 2; state 0's arc with index 0, then state 1's final element with all-ones labels
  // and next state; weight bits 0 for both.
  const std::string records[] = {
      ShrunkRecord<uint32_t>({0, 1, 2}), ShrunkRecord<uint8_t>({0, 0xFF}),
      ShrunkRecord<uint8_t>({0, 0xFF}), ShrunkRecord<uint16_t>({0, 0}),
      ShrunkRecord<uint32_t>({1, 0xFFFFFFFF})};
  const char* const names[] = {"states", "ilabels", "olabels", "weights",
                               "next states"};
  size_t pos = states;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_EQ(good.substr(pos, records[i].size()), records[i]);
    std::string log;
    // A file cut one byte short of the end of each record must fail and name that record.
    EXPECT_EQ(ReadLogged(good.substr(0, pos + records[i].size() - 1), &log),
              nullptr);
    EXPECT_THAT(
        log, HasSubstr(std::string("Read: Failed to read ") + names[i] + "\n"));
    pos += records[i].size();
  }
  // The five records make up the whole body.
  ASSERT_EQ(pos, good.size());
  // Input index 1 with a table of one label.
  const size_t ilabels = states + records[0].size();
  std::string log;
  EXPECT_EQ(
      ReadLogged(good.substr(0, ilabels) + ShrunkRecord<uint8_t>({1, 0xFF}) +
                     good.substr(ilabels + records[1].size()),
                 &log),
      nullptr);
  EXPECT_THAT(log, HasSubstr("Bad element 0 of state 0"));
  // Header counts beyond 32 bits.
  FstHeader big = hdr;
  // 2^33 states do not fit in 32 bits; the rewritten header goes before the original body.
  big.SetNumStates(int64_t{1} << 33);
  std::ostringstream strm;
  big.Write(strm, "test");
  EXPECT_EQ(ReadLogged(strm.str() + good.substr(body), &log), nullptr);
  EXPECT_THAT(log, HasSubstr("Bad number of states or arcs"));
}

}  // namespace
}  // namespace nlp_fst
