// The label-densifying compactor: dense indices, element bytes, the
// label-table record and what it refuses.

#include "nlp/fst/lib/label_densifying_compactor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/label_densifying_compact_fst.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::compact_testing::MakeFst;
using ::nlp_fst::compact_testing::Raw;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using Compactor4424 = StdLabelDensifyingCompactor<uint32_t, uint32_t>;
using Compactor2224 = StdLabelDensifyingCompactor<uint16_t, uint16_t>;
using Compactor2124 = StdLabelDensifyingCompactor<uint16_t, uint8_t>;
using Compactor1224 = StdLabelDensifyingCompactor<uint8_t, uint16_t>;
using Compactor1124 = StdLabelDensifyingCompactor<uint8_t, uint8_t>;

// Serializes the compactor's label-table record and returns its bytes, failing the test if Write
// reports a bad stream.
template <class C>
std::string Record(const C& compactor) {
  std::ostringstream strm;
  EXPECT_TRUE(compactor.Write(strm));
  return strm.str();
}

// The caller owns the result, which is null whenever Read refuses the bytes.
template <class C>
std::unique_ptr<C> ReadRecord(const std::string& bytes) {
  std::istringstream strm(bytes);
  return std::unique_ptr<C>(C::Read(strm));
}

TEST(LabelDensifyingCompactorTest, DenseIndicesFollowTheLabelOrder) {
  // The input set is sorted to [5, 900, 70000] and the output set to [0, 3]. Label 900 therefore
  // compacts to index 1, and label 3 to index 1.
  const Compactor2224 compactor({70000, 5, 900}, {0, 3});
  const Compactor2224::Element element =
      compactor.Compact(0, StdArc(900, 3, 0.5F, 7));
  EXPECT_EQ(element.ilabel, 1);
  EXPECT_EQ(element.olabel, 1);
  EXPECT_EQ(element.nextstate, 7u);
  const StdArc arc = compactor.ExpandElement(element);
  EXPECT_EQ(arc.ilabel, 900);
  EXPECT_EQ(arc.olabel, 3);
  EXPECT_EQ(arc.weight, TropicalWeight(0.5F));
  EXPECT_EQ(arc.nextstate, 7);
  // Indices follow rank, not the order the labels were written: 5 is smallest, so it gets 0, and
  // 70000 is largest, so it gets 2.
  EXPECT_EQ(compactor.Compact(0, StdArc(5, 0, 0, 0)).ilabel, 0);
  EXPECT_EQ(compactor.Compact(0, StdArc(70000, 0, 0, 0)).ilabel, 2);
}

TEST(LabelDensifyingCompactorTest, TypeNamesCarryTheFieldWidths) {
  EXPECT_EQ(Compactor4424::Type(), "low_order_label_densifying_4424");
  EXPECT_EQ(Compactor2224::Type(), "low_order_label_densifying_2224");
  EXPECT_EQ(Compactor2124::Type(), "low_order_label_densifying_2124");
  EXPECT_EQ(Compactor1224::Type(), "low_order_label_densifying_1224");
  EXPECT_EQ(Compactor1124::Type(), "low_order_label_densifying_1124");
}

// Weight bits at 0, the label fields at their natural alignment, the next
// state last (the stored bytes, padding zeroed, are checked with the
// default store's files).
template <class C>
std::vector<size_t> Layout() {
  using E = typename C::Element;
  return {offsetof(E, weight), offsetof(E, ilabel), offsetof(E, olabel),
          offsetof(E, nextstate), sizeof(E)};
}

TEST(LabelDensifyingCompactorTest, ElementLayout) {
  using V = std::vector<size_t>;
  EXPECT_EQ(Layout<Compactor4424>(), V({0, 4, 8, 12, 16}));
  EXPECT_EQ(Layout<Compactor2224>(), V({0, 2, 4, 8, 12}));
  EXPECT_EQ(Layout<Compactor2124>(), V({0, 2, 4, 8, 12}));
  EXPECT_EQ(Layout<Compactor1224>(), V({0, 2, 4, 8, 12}));
  EXPECT_EQ(Layout<Compactor1124>(), V({0, 2, 3, 4, 8}));
  // Input [10, 20] puts 20 at 1, and output [30] puts 30 at 0. 1.0 in binary16 is 0x3C00. The
  // 32-bit field keeps every byte of state 0x01020304.
  const Compactor1224 compactor({10, 20}, {30});
  const Compactor1224::Element element =
      compactor.Compact(0, StdArc(20, 30, 1.0F, 0x01020304));
  EXPECT_EQ(element.weight, 0x3C00);
  EXPECT_EQ(element.ilabel, 1);
  EXPECT_EQ(element.olabel, 0);
  EXPECT_EQ(element.nextstate, 0x01020304u);
}

// The final weight needs no table: all-ones labels and state.
TEST(LabelDensifyingCompactorTest, FinalWeightElement) {
  // A default-constructed compactor with empty tables still compacts a final weight, because no
  // label lookup happens when both labels are kNoLabel.
  const Compactor2124 empty;
  const Compactor2124::Element element =
      empty.Compact(3, StdArc(kNoLabel, kNoLabel, 2.0F, kNoStateId));
  // 2.0 in binary16 is 0x4000. Each label field is all ones at its own width: 16 bits for the
  // input (0xFFFF) and 8 bits for the output (0xFF).
  EXPECT_EQ(element.weight, 0x4000);
  EXPECT_EQ(element.ilabel, 0xFFFF);
  EXPECT_EQ(element.olabel, 0xFF);
  EXPECT_EQ(element.nextstate, 0xFFFFFFFFu);
  // ExpandElement sees the all-ones input index and returns the final arc without touching the
  // empty tables.
  const StdArc arc = empty.ExpandElement(element);
  EXPECT_EQ(arc.ilabel, kNoLabel);
  EXPECT_EQ(arc.olabel, kNoLabel);
  EXPECT_EQ(arc.weight, TropicalWeight(2.0F));
  EXPECT_EQ(arc.nextstate, kNoStateId);
}

// binary16 truncates: 0.3 keeps the float's top ten mantissa bits.
TEST(LabelDensifyingCompactorTest, WeightsAreCutToHalfPrecision) {
  // Each case compacts, then expands. Infinity (Zero) and -2.5 survive exactly, while 0.3 loses
  // its low mantissa bits.
  const Compactor1124 compactor({1}, {1});
  const struct {
    float weight;
    float expected;
  } cases[] = {
      {0.3F, 0.2998046875F},
      {TropicalWeight::Zero().Value(), TropicalWeight::Zero().Value()},
      {-2.5F, -2.5F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    const StdArc arc = compactor.ExpandElement(
        compactor.Compact(0, StdArc(1, 1, c.weight, 0)));
    EXPECT_EQ(arc.weight.Value(), c.expected);
  }
}

// On 32-bit output fields all ones stands for kNoLabel.
TEST(LabelDensifyingCompactorTest, WideOutputIndexOfAllOnesIsNoLabel) {
  const Compactor4424 compactor({1}, {1});
  Compactor4424::Element element = compactor.Compact(0, StdArc(1, 1, 0, 2));
  // The olabel is overwritten after Compact, since Compact itself would never produce this value.
  element.olabel = 0xFFFFFFFF;
  EXPECT_TRUE(compactor.ValidElement(element));
  EXPECT_EQ(compactor.ExpandElement(element).olabel, kNoLabel);
  // On a 16-bit output field, 0xFFFF is not special: WideNoLabel needs a 32-bit field. Here 0xFFFF
  // is at least the output table size of 1, so the element is invalid.
  Compactor2224::Element narrow = {0, 0, 0xFFFF, 2};
  EXPECT_FALSE(Compactor2224({1}, {1}).ValidElement(narrow));
}

TEST(LabelDensifyingCompactorTest, ValidElementStaysInsideTheTables) {
  // The table sizes are 2 (input) and 1 (output). Input index 1 is valid and 2 is not, and output
  // index 1 is already out of range. Input 0xFF is the final-weight marker and passes whatever the
  // output holds, but 0xFE does not. A 16-bit output of 0xFFFF is refused.
  const Compactor1224 compactor({4, 5}, {6});
  const struct {
    Compactor1224::Element element;
    bool valid;
  } cases[] = {
      {{0, 1, 0, 0}, true},     {{0, 2, 0, 0}, false},
      {{0, 0, 1, 0}, false},    {{0, 0xFF, 0xFFFF, 0}, true},
      {{0, 0xFE, 0, 0}, false}, {{0, 0, 0xFFFF, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactor.ValidElement(c.element), c.valid)
        << static_cast<int>(c.element.ilabel) << " "
        << static_cast<int>(c.element.olabel);
  }
}

TEST(LabelDensifyingCompactorTest, EmptyRecordIsTwentyBytes) {
  // Four bytes of version 1 plus two eight-byte zero counts make 20 bytes.
  EXPECT_EQ(Record(Compactor1124()),
            std::string("\x01\x00\x00\x00", 4) + std::string(16, '\0'));
}

TEST(LabelDensifyingCompactorTest, RecordLayoutAndRoundTrip) {
  const Compactor2124 compactor({5, 900, 70000}, {0, 3});
  const std::string bytes = Record(compactor);
  // 4 + 8 + 3×4 + 8 + 2×4 = 40 bytes, with input labels in ascending order.
  EXPECT_EQ(bytes, Raw<int32_t>(1) + Raw<int64_t>(3) + Raw<int32_t>(5) +
                       Raw<int32_t>(900) + Raw<int32_t>(70000) +
                       Raw<int64_t>(2) + Raw<int32_t>(0) + Raw<int32_t>(3));
  const std::unique_ptr<Compactor2124> read = ReadRecord<Compactor2124>(bytes);
  ASSERT_NE(read, nullptr);
  // A copy of the read compactor must expand the same way as the compactor that was read.
  const Compactor2124 copy(*read);
  const Compactor2124::Element element =
      compactor.Compact(0, StdArc(70000, 3, 0.75F, 9));
  for (const Compactor2124* c :
       {static_cast<const Compactor2124*>(read.get()), &copy}) {
    const StdArc arc = c->ExpandElement(element);
    EXPECT_EQ(arc.ilabel, 70000);
    EXPECT_EQ(arc.olabel, 3);
    EXPECT_EQ(arc.weight, TropicalWeight(0.75F));
    EXPECT_EQ(arc.nextstate, 9);
  }
  // A read compactor has tables but no index: it cannot compact labels.
  EXPECT_FALSE(read->Compatible(MakeFst<StdArc>(2, 0, {{0, 5, 0, 0, 1}})));
}

TEST(LabelDensifyingCompactorTest, DamagedRecordsAreRefused) {
  // The good record is 4 + 8 + 2×4 + 8 + 4 = 32 bytes. substr(12) keeps everything after the
  // version and the input count, so a replaced count is followed by the original remaining bytes.
  const std::string good = Record(Compactor1124({1, 2}, {3}));
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"version 2", Raw<int32_t>(2) + good.substr(4),
       "ERROR: LabelDensifyingCompactor::Read: wrong file version: 2, "
       "expecting: 1\n"},
      {"negative size", Raw<int32_t>(1) + Raw<int64_t>(-1) + good.substr(12),
       "ERROR: LabelDensifyingCompactor::Read: Failed to read label tables\n"},
      {"huge size",
       Raw<int32_t>(1) + Raw<int64_t>(int64_t{1} << 31) + good.substr(12),
       "ERROR: LabelDensifyingCompactor::Read: Failed to read label tables\n"},
      {"beyond 32 bits", Raw<int32_t>(1) + Raw<int64_t>(int64_t{1} << 40),
       "ERROR: LabelDensifyingCompactor::Read: Failed to read label tables\n"},
      {"cut in the version", good.substr(0, 3),
       "ERROR: LabelDensifyingCompactor::Read: Failed to read label tables\n"},
      {"cut in the output labels", good.substr(0, good.size() - 1),
       "ERROR: LabelDensifyingCompactor::Read: Failed to read label tables\n"},
  };
  // The "huge size" of 1 << 31 passes the range check, but only 16 bytes follow. The first step's
  // read fails. The "beyond 32 bits" size fails before any label is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureStderr();
    EXPECT_EQ(ReadRecord<Compactor1124>(c.bytes), nullptr);
    // Each refusal logs exactly one ERROR line and nothing more.
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
}

// Conversion checks every arc first: one ERROR line names the misfit.
TEST(LabelDensifyingCompactorTest, CompatibleNamesTheFirstMisfit) {
  std::set<int> wide;
  // Input labels 1000 to 1255 are 256 labels with dense indices 0 to 255. Only index 255, label
  // 1255, misses the 8-bit field.
  for (int label = 1000; label < 1256; ++label) wide.insert(label);
  const Compactor1124 compactor(wide, {0, 7});
  const struct {
    VectorFst<StdArc> fst;
    const char* message;
  } cases[] = {
      {MakeFst<StdArc>(2, 0, {{0, 1254, 7, 0, 1}, {1, 1000, 0, 0, 0}}), ""},
      {MakeFst<StdArc>(2, 0, {{0, 1255, 7, 0, 1}}),
       "ERROR: Incompatible input label 1255 (dense index 255 beyond its "
       "field) on arc from state 0 to state 1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 1000, 8, 0, 1}}),
       "ERROR: Incompatible output label 8 (not in the label table) on arc "
       "from state 0 to state 1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 999, 7, 0, 1}}),
       "ERROR: Incompatible input label 999 (not in the label table) on arc "
       "from state 0 to state 1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 1000, 7, 0, -3}}),
       "ERROR: Incompatible target state id -3 on arc from state 0 to state "
       "-3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    CaptureStderr();
    // An empty expected message marks the one compatible case, which must also log nothing.
    EXPECT_EQ(compactor.Compatible(c.fst), c.message[0] == '\0');
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
}

TEST(LabelDensifyingCompactorDeathTest, CompactingAMisfitEndsTheProcess) {
  std::set<int> wide;
  // With labels 0 to 255, each dense index equals its label, so label 254 compacts to 254.
  for (int label = 0; label < 256; ++label) wide.insert(label);
  const Compactor1124 compactor(wide, {7});
  EXPECT_EQ(compactor.Compact(0, StdArc(254, 7, 0, 1)).ilabel, 254);
  // Label 255 has dense index 255. This is found in the table, but the low-order Compact's range
  // check rejects it.
  EXPECT_EXIT(compactor.Compact(0, StdArc(255, 7, 0, 1)),
              ::testing::ExitedWithCode(1),
              "Check failed: "
              "internal::Unsigned<CompactILabel>::IsInRange\\(arc.ilabel\\)");
  // A final-weight element needs both labels to be kNoLabel. An output label of 7 with kNoLabel
  // input fails that check.
  EXPECT_EXIT(compactor.Compact(0, StdArc(kNoLabel, 7, 0, kNoStateId)),
              ::testing::ExitedWithCode(1),
              "Check failed: kNoLabel==arc.olabel");
  // With real labels, a next state of -1 fails the low-order Compact's unsigned range check on the
  // state.
  EXPECT_EXIT(
      compactor.Compact(0, StdArc(1, 7, 0, -1)), ::testing::ExitedWithCode(1),
      "Check failed: "
      "internal::Unsigned<CompactStateId>::IsInRange\\(arc.nextstate\\)");
  // Output label 8 is missing from the table, so DenseIndex's CHECK ends the process before the
  // low-order Compact runs.
  EXPECT_EXIT(compactor.Compact(0, StdArc(1, 8, 0, 1)),
              ::testing::ExitedWithCode(1), "label 8 not in the table");
}

}  // namespace
}  // namespace nlp_fst
