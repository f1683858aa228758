// The shrunk-array store: the five records of its body, empty FSTs, and
// damaged files.

#include "nlp/fst/lib/shrunk_array_fst_data.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/shrunk_array_data.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::compact_testing::ExpectSameFst;
using ::nlp_fst::compact_testing::MakeFst;
using ::nlp_fst::compact_testing::ShrunkRecord;
using ::nlp_fst::compact_testing::WriteToString;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using Fst1124 = StdCompactLowOrderShrunkArrayFst;

// A final state with arcs, a final state without, a state with neither.
VectorFst<StdArc> Source() {
  return MakeFst<StdArc>(4, 0,
                         {{0, 1, 2, 0.5, 1}, {0, 3, 4, 1, 3}, {1, 5, 6, 2, 0}},
                         {{0, 0}, {2, -2.5}});
}

// The columns of Source(): index, input labels, output labels, binary16
// weights and destinations.
const std::vector<uint32_t> kStates = {0, 3, 4, 5, 5};
const std::vector<uint8_t> kILabels = {255, 1, 3, 5, 255};
const std::vector<uint8_t> kOLabels = {255, 2, 4, 6, 255};
const std::vector<uint16_t> kWeights = {0x0000, 0x3800, 0x3C00, 0x4000, 0xC100};
const std::vector<uint32_t> kNextStates = {0xFFFFFFFF, 1, 3, 0, 0xFFFFFFFF};

// The header of a file and where its body starts.
std::string Header(const std::string& bytes, size_t* body) {
  std::istringstream strm(bytes);
  FstHeader hdr;
  EXPECT_TRUE(hdr.Read(strm, "test"));
  *body = static_cast<size_t>(strm.tellg());
  return bytes.substr(0, *body);
}

std::unique_ptr<Fst1124> Read(const std::string& bytes) {
  std::istringstream strm(bytes);
  return std::unique_ptr<Fst1124>(Fst1124::Read(strm, FstReadOptions("test")));
}

TEST(ShrunkArrayFstDataTest, UnalignedBodyIsFiveRecordsInARow) {
  const Fst1124 compact(Source());
  const std::string bytes = WriteToString<StdArc>(compact, false);
  size_t body = 0;
  Header(bytes, &body);
  EXPECT_EQ(bytes.substr(body), ShrunkRecord(kStates) + ShrunkRecord(kILabels) +
                                    ShrunkRecord(kOLabels) +
                                    ShrunkRecord(kWeights) +
                                    ShrunkRecord(kNextStates));
}

TEST(ShrunkArrayFstDataTest, AlignedRecordsStartOnMultiplesOf16) {
  const Fst1124 compact(Source());
  const std::string bytes = WriteToString<StdArc>(compact, true);
  size_t pos = 0;
  Header(bytes, &pos);
  const std::string records[] = {ShrunkRecord(kStates), ShrunkRecord(kILabels),
                                 ShrunkRecord(kOLabels), ShrunkRecord(kWeights),
                                 ShrunkRecord(kNextStates)};
  for (const std::string& record : records) {
    // Padding, the size, 8 zero bytes, the header words, the words.
    const size_t size_at = (pos + 15) / 16 * 16;
    EXPECT_EQ(bytes.substr(pos, size_at - pos),
              std::string(size_at - pos, '\0'));
    EXPECT_EQ(bytes.substr(size_at, 8), record.substr(0, 8));
    EXPECT_EQ(bytes.substr(size_at + 8, 8), std::string(8, '\0'));
    EXPECT_EQ(bytes.substr(size_at + 16, 16), record.substr(8, 16));
    const size_t nbytes = record.size() - 24;
    EXPECT_EQ(bytes.substr(size_at + 32, nbytes), record.substr(24));
    pos = size_at + 32 + nbytes;
  }
  EXPECT_EQ(pos, bytes.size());
}

// An FST without states is five records too, the index holding one entry.
TEST(ShrunkArrayFstDataTest, EmptyFstWritesAndReadsBack) {
  const Fst1124 compact((VectorFst<StdArc>()));
  const std::string bytes = WriteToString<StdArc>(compact, false);
  size_t body = 0;
  Header(bytes, &body);
  const std::vector<uint8_t> none;
  EXPECT_EQ(bytes.substr(body), ShrunkRecord(std::vector<uint32_t>{0}) +
                                    ShrunkRecord(none) + ShrunkRecord(none) +
                                    ShrunkRecord(std::vector<uint16_t>{}) +
                                    ShrunkRecord(std::vector<uint32_t>{}));
  std::unique_ptr<Fst1124> read = Read(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->NumStates(), 0);
  EXPECT_EQ(read->Start(), kNoStateId);
}

// Final weights read back through the weights at the state's first
// element, cut to binary16; a state without elements has weight Zero.
TEST(ShrunkArrayFstDataTest, FinalWeightsAndTheArcIterator) {
  const Fst1124 compact(Source());
  EXPECT_EQ(compact.Final(0), TropicalWeight::One());
  EXPECT_EQ(compact.Final(1), TropicalWeight::Zero());
  EXPECT_EQ(compact.Final(2), TropicalWeight(-2.5F));
  EXPECT_EQ(compact.Final(3), TropicalWeight::Zero());
  EXPECT_EQ(compact.NumArcs(0), 2u);
  EXPECT_EQ(compact.NumArcs(2), 0u);
  ArcIterator<Fst1124> aiter(compact, 0);
  ASSERT_FALSE(aiter.Done());
  EXPECT_EQ(aiter.Value().ilabel, 1);
  EXPECT_EQ(aiter.Value().weight, TropicalWeight(0.5F));
  aiter.Next();
  EXPECT_EQ(aiter.Value().olabel, 4);
  EXPECT_EQ(aiter.Value().nextstate, 3);
  aiter.Next();
  EXPECT_TRUE(aiter.Done());
  EXPECT_TRUE((ArcIterator<Fst1124>(compact, 2).Done()));
}

// Bodies made by hand from columns: the number of elements comes from the
// last index entry; everything is checked before it is used.
TEST(ShrunkArrayFstDataTest, DamagedBodiesAreRefused) {
  const Fst1124 compact(Source());
  const std::string bytes = WriteToString<StdArc>(compact, false);
  size_t body = 0;
  const std::string header = Header(bytes, &body);
  const std::string good_tail =
      ShrunkRecord(kILabels) + ShrunkRecord(kOLabels) + ShrunkRecord(kWeights) +
      ShrunkRecord(kNextStates);
  // The well-formed hand-made body reads.
  ASSERT_NE(Read(header + ShrunkRecord(kStates) + good_tail), nullptr);
  std::vector<uint32_t> far_next = kNextStates;
  far_next[2] = 4;
  std::string cut_words = bytes.substr(0, bytes.size() - 3);
  const std::string last = ShrunkRecord(kNextStates);
  std::string no_size = bytes.substr(0, bytes.size() - last.size() + 4);
  struct Damage {
    const char* name;
    std::string bytes;
    std::vector<const char*> messages;
  };
  const Damage damages[] = {
      {"index decreasing",
       header + ShrunkRecord(std::vector<uint32_t>{0, 3, 2, 5, 5}) + good_tail,
       {"Read: Bad state index: test", "Read: Failed to read states"}},
      {"index not starting at 0",
       header + ShrunkRecord(std::vector<uint32_t>{1, 3, 4, 5, 5}) + good_tail,
       {"Read: Bad state index: test"}},
      // A single 0 is encoded without words, and such an array reads 0
      // everywhere: no elements, which the arc count contradicts.
      {"index shorter than the states",
       header + ShrunkRecord(std::vector<uint32_t>{0}) + good_tail,
       {"CompactFstImpl::Read: Bad number of arcs: test"}},
      {"index past the elements",
       header + ShrunkRecord(std::vector<uint32_t>{0, 3, 4, 5, 900}) +
           good_tail,
       {"Read: Failed to read ilabels"}},
      {"destination past the states",
       header + ShrunkRecord(kStates) + ShrunkRecord(kILabels) +
           ShrunkRecord(kOLabels) + ShrunkRecord(kWeights) +
           ShrunkRecord(far_next),
       {"CompactFstImpl::Read: Bad destination 4 of an arc of state 0"}},
      {"cut inside the size of the last record",
       no_size,
       {"Read: Failed to read size of region: test",
        "Read: Failed to read next states"}},
      {"cut inside the words of the last record",
       cut_words,
       {"Read: Read failed: test", "Read: Failed to read next states"}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    CaptureStderr();
    EXPECT_EQ(Read(d.bytes), nullptr);
    const std::string log = GetCapturedStderr();
    for (const char* message : d.messages) EXPECT_THAT(log, HasSubstr(message));
  }
}

}  // namespace
}  // namespace nlp_fst
