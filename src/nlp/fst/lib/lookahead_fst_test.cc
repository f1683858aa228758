/*
 * Checks the ten registered look-ahead FST types end to end. Each type is converted from a small
 * grammar through the tropical registry, then checked for its relabeled arcs, its file layout,
 * reading back, its matcher flags and its copies. Further tests check the label look-ahead
 * matcher's flags and its look-ahead answers against a relabeled second operand, and how
 * LookAheadMatchType chooses a side. The last tests check that damaged files are refused and that
 * write failures are reported. The helpers Convert, FileOf and ReadBytes go through the registry
 * and string streams, so no test touches the file system except the failing-path write.
 */
#include "nlp/fst/lib/lookahead_fst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/lookahead_test_util.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using lookahead_testing::ExactLogSum;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Weight = StdArc::Weight;

// A grammar over labels 10 (a), 20 (b) and 30 (c), with epsilons on both
// sides, a final start state and input and output symbol tables.
VectorFst<StdArc> Grammar() {
  // State 0 is final with weight 2.0 and has three arcs, one with an input epsilon; state 1
  // reaches state 3 by an epsilon on both sides, and state 2 reaches it by c. This gives each side
  // epsilons and labels to relabel.
  VectorFst<StdArc> fst;
  for (int s = 0; s < 4; ++s) fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(20, 11, 0.5F, 1));
  fst.AddArc(0, StdArc(10, 0, 1.0F, 1));
  fst.AddArc(0, StdArc(0, 12, 0.25F, 2));
  fst.AddArc(2, StdArc(30, 13, 0.75F, 3));
  fst.AddArc(1, StdArc(0, 0, 0.0F, 3));
  fst.SetFinal(0, 2.0F);
  fst.SetFinal(3, 0.0F);
  // The symbol tables are set here only so that the checks can see the converters drop them: the
  // converted FST must report null tables.
  SymbolTable syms("syms");
  syms.AddSymbol("<eps>", 0);
  fst.SetInputSymbols(&syms);
  fst.SetOutputSymbols(&syms);
  return fst;
}

std::unique_ptr<Fst<StdArc>> Convert(const std::string& type,
                                     const Fst<StdArc>& fst) {
  // A type missing from the registry fails the test with the type name in the message.
  const auto* entry = FstRegister<StdArc>::Singleton()->LookupEntry(type);
  EXPECT_NE(entry, nullptr) << type;
  return std::unique_ptr<Fst<StdArc>>(entry->converter(fst));
}

std::string FileOf(const Fst<StdArc>& fst, bool align = false) {
  return compact_testing::WriteToString(fst, align);
}

std::unique_ptr<Fst<StdArc>> ReadBytes(const std::string& bytes) {
  return compact_testing::ReadFromString<StdArc>(bytes);
}

template <class L>
void ExpectLookAheadType(bool input, size_t data_width) {
  // A default-constructed L gives the registered type name, which is also the registry key and the
  // name written in the file header.
  const std::string name = L().Type();
  SCOPED_TRACE(name);
  const VectorFst<StdArc> grammar = Grammar();
  std::unique_ptr<Fst<StdArc>> converted = Convert(name, grammar);
  ASSERT_NE(converted, nullptr);
  const L& fst = static_cast<const L&>(*converted);
  EXPECT_EQ(fst.Type(), name);
  EXPECT_EQ(fst.InputSymbols(), nullptr);
  EXPECT_EQ(fst.OutputSymbols(), nullptr);
  ASSERT_NE(fst.GetAddOn(), nullptr);
  // Exactly one half of the add-on pair holds data: First for an input look-ahead type, Second for
  // an output one.
  EXPECT_EQ(fst.GetAddOn()->First() != nullptr, input);
  EXPECT_EQ(fst.GetAddOn()->Second() != nullptr, !input);

  // The looked-ahead side carries indices and is sorted on them; the other
  // side keeps its labels.
  AddOnPair::Data* data =
      input ? fst.GetAddOn()->First() : fst.GetAddOn()->Second();
  // Maps each original label of the looked-ahead side to the index it is relabeled to.
  auto& map = *data->Label2Index();
  EXPECT_TRUE(
      fst.Properties(input ? kInputLabelSorted : kOutputLabelSorted, true));
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(fst.Final(s), grammar.Final(s));
    ASSERT_EQ(fst.NumArcs(s), grammar.NumArcs(s));
    std::vector<std::pair<int, int>> got, want;
    // Arcs are reordered when the looked-ahead side is sorted on its indices, so the arcs of each
    // state are compared as sorted pairs rather than in order.
    for (ArcIterator<Fst<StdArc>> a(fst, s); !a.Done(); a.Next()) {
      got.emplace_back(a.Value().ilabel, a.Value().olabel);
    }
    for (ArcIterator<Fst<StdArc>> a(grammar, s); !a.Done(); a.Next()) {
      int i = a.Value().ilabel;
      int o = a.Value().olabel;
      // map.at throws for a label with no index, so this also checks that every non-epsilon label
      // of the looked-ahead side was given one; epsilon (0) keeps its value.
      if (input && i != 0) i = map.at(i);
      if (!input && o != 0) o = map.at(o);
      want.emplace_back(i, o);
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "state " << s;
  }

  // The file: outer header, add-on magic, the wrapped FST, then the
  // add-on bytes with the data on the looked-ahead side.
  const std::string bytes = FileOf(fst);
  // Byte offset just past the outer header, where the add-on magic begins.
  size_t body = 0;
  {
    std::istringstream strm(bytes);
    FstHeader hdr;
    ASSERT_TRUE(hdr.Read(strm, "test"));
    EXPECT_EQ(hdr.FstType(), name);
    EXPECT_EQ(hdr.ArcType(), "standard");
    // The outer header carries no start state and zero states: the real FST follows, wrapped,
    // after the magic.
    EXPECT_EQ(hdr.Start(), -1);
    EXPECT_EQ(hdr.NumStates(), 0);
    EXPECT_EQ(hdr.GetFlags(), 0);
    body = static_cast<size_t>(strm.tellg());
  }
  int32_t magic = 0;
  std::memcpy(&magic, bytes.data() + body, 4);
  EXPECT_EQ(magic, 0x1a9fd15a);
  // The wrapped FST, written on its own, must appear byte for byte right after the four magic
  // bytes.
  const std::string wrapped = FileOf(fst.WrappedFst());
  ASSERT_EQ(bytes.compare(body + 4, wrapped.size(), wrapped), 0);
  size_t pos = body + 4 + wrapped.size();
  // Field 12 is 1 when an add-on follows; the damaged-file test shows that 0 there gives an FST
  // without look-ahead.
  EXPECT_EQ(bytes[pos], 1);          // Field 12.
  // Field 13 tells whether First has data, which holds only for input types.
  EXPECT_EQ(bytes[pos + 1], input);  // Field 13.
  // The data is written again with the index width of the looked-ahead side (1, 2 or 4 bytes), so
  // that its bytes can be compared with those in the file.
  std::ostringstream data_bytes;
  ASSERT_TRUE(data_width == 1   ? data->Write<uint8_t>(data_bytes)
              : data_width == 2 ? data->Write<uint16_t>(data_bytes)
                                : data->Write<uint32_t>(data_bytes));
  pos += 2;
  // Input types store First's data and then a 0 for field 15, the end of the file; output types
  // store a 0 in field 13, a 1 in field 15 and then Second's data up to the end.
  if (input) {
    EXPECT_EQ(bytes.compare(pos, data_bytes.str().size(), data_bytes.str()), 0);
    pos += data_bytes.str().size();
    EXPECT_EQ(bytes[pos], 0);  // Field 15.
    EXPECT_EQ(bytes.size(), pos + 1);
  } else {
    EXPECT_EQ(bytes[pos], 1);  // Field 15.
    EXPECT_EQ(bytes.substr(pos + 1), data_bytes.str());
  }
  EXPECT_EQ(FileOf(fst, true).substr(0, body).find('\x04'), body - 36);

  // Read back through the registry: the same FST, type and data.
  std::unique_ptr<Fst<StdArc>> read = ReadBytes(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Type(), name);
  compact_testing::ExpectSameFst<StdArc>(fst, *read);
  const L& read_fst = static_cast<const L&>(*read);
  ASSERT_NE(read_fst.GetAddOn(), nullptr);
  const AddOnPair::Data* read_data =
      input ? read_fst.GetAddOn()->First() : read_fst.GetAddOn()->Second();
  ASSERT_NE(read_data, nullptr);
  EXPECT_EQ(
      input ? read_fst.GetAddOn()->Second() : read_fst.GetAddOn()->First(),
      nullptr);
  EXPECT_EQ(read_data->ReachInput(), input);
  // The label-to-index map and every state's interval set must come back equal to the ones the
  // converter computed.
  EXPECT_TRUE(*const_cast<AddOnPair::Data*>(read_data)->RawLabel2Index() ==
              *data->RawLabel2Index());
  ASSERT_EQ(read_data->IntervalSets().size(), data->IntervalSets().size());
  for (size_t s = 0; s < data->IntervalSets().size(); ++s) {
    EXPECT_TRUE(read_data->IntervalSets()[s].Intervals() ==
                data->IntervalSets()[s].Intervals());
  }

  // Matchers: only the looked-ahead side looks ahead.
  const uint32_t want_flags =
      input ? kInputLookAheadMatcherFlags : kOutputLookAheadMatcherFlags;
  // The FST's own matchers: the matcher on the looked-ahead side reports the full flag word, the
  // other reports 0.
  std::unique_ptr<MatcherBase<StdArc>> m0(read->InitMatcher(kMatchInput));
  std::unique_ptr<MatcherBase<StdArc>> m1(read->InitMatcher(kMatchOutput));
  EXPECT_EQ(m0->Flags(), input ? want_flags : 0u);
  EXPECT_EQ(m1->Flags(), input ? 0u : want_flags);

  // Copies: a safe copy lacks the expanded and mutable bits and outlives
  // the FST it copies.
  std::unique_ptr<Fst<StdArc>> shallow(read->Copy(false));
  std::unique_ptr<Fst<StdArc>> safe(read->Copy(true));
  EXPECT_TRUE(shallow->Properties(kExpanded, false));
  EXPECT_FALSE(safe->Properties(kExpanded | kMutable, false));
  const std::string shallow_bytes = FileOf(*shallow);
  read.reset();
  compact_testing::ExpectSameFst<StdArc>(fst, *safe);
  EXPECT_EQ(FileOf(*shallow).size(), shallow_bytes.size());
}

// The five width pairs, each as an input and an output type; the second argument is the width of
// the looked-ahead side's indices, for example 1 for the output side of the uint16_t, uint8_t
// pair.
TEST(LookAheadFstTest, TheTenTypes) {
  ExpectLookAheadType<StdILabelLookAheadFst<uint32_t, uint32_t>>(true, 4);
  ExpectLookAheadType<StdOLabelLookAheadFst<uint32_t, uint32_t>>(false, 4);
  ExpectLookAheadType<StdILabelLookAheadFst<uint16_t, uint16_t>>(true, 2);
  ExpectLookAheadType<StdOLabelLookAheadFst<uint16_t, uint16_t>>(false, 2);
  ExpectLookAheadType<StdILabelLookAheadFst<uint16_t, uint8_t>>(true, 2);
  ExpectLookAheadType<StdOLabelLookAheadFst<uint16_t, uint8_t>>(false, 1);
  ExpectLookAheadType<StdILabelLookAheadFst<uint8_t, uint16_t>>(true, 1);
  ExpectLookAheadType<StdOLabelLookAheadFst<uint8_t, uint16_t>>(false, 2);
  ExpectLookAheadType<StdILabelLookAheadFst<uint8_t, uint8_t>>(true, 1);
  ExpectLookAheadType<StdOLabelLookAheadFst<uint8_t, uint8_t>>(false, 1);
}

using IFst = StdILabelLookAheadFst<uint16_t, uint16_t>;
using OFst = StdOLabelLookAheadFst<uint16_t, uint16_t>;
using IMatcher = IFst::Matcher;
using OMatcher = OFst::Matcher;

// The matchers are built directly over the wrapped FST with a given data. The result 0xEF0 is the
// union of 0xED0 and 0xEE0: both look-ahead bits are set when the data's side differs from the
// matcher's own side.
TEST(LabelLookAheadMatcherTest, Flags) {
  const std::unique_ptr<Fst<StdArc>> ifst = Convert(IFst().Type(), Grammar());
  const std::unique_ptr<Fst<StdArc>> ofst = Convert(OFst().Type(), Grammar());
  const auto& wrapped = static_cast<const IFst&>(*ifst).WrappedFst();
  auto* idata = static_cast<const IFst&>(*ifst).GetAddOn()->First();
  auto* odata = static_cast<const OFst&>(*ofst).GetAddOn()->Second();
  EXPECT_EQ(IMatcher(wrapped, kMatchInput, idata).Flags(), 0xED0u);
  EXPECT_EQ(IMatcher(wrapped, kMatchOutput, odata).Flags(), 0xEF0u);
  EXPECT_EQ(OMatcher(wrapped, kMatchOutput, odata).Flags(), 0xEE0u);
  EXPECT_EQ(OMatcher(wrapped, kMatchInput, idata).Flags(), 0xEF0u);
  // Data of the other side, or none: no look-ahead.
  EXPECT_EQ(IMatcher(wrapped, kMatchInput, odata).Flags(), 0u);
  EXPECT_EQ(IMatcher(wrapped, kMatchInput).Flags(), 0u);
  // Computing from the FST serves only the flag word's side.
  EXPECT_EQ(IMatcher(wrapped, kMatchInput, nullptr, true).Flags(), 0xED0u);
  EXPECT_EQ(IMatcher(wrapped, kMatchOutput, nullptr, true).Flags(), 0u);
}

// Each state of the second operand covers one case of reaching state 0 of the grammar: one
// reachable arc, two, final only, final and an arc, and nothing reachable.
TEST(LabelLookAheadMatcherTest, LookAheadFstWeightsAndPrefixes) {
  // The grammar's start state reads a (10) and b (20) and is final.
  VectorFst<StdArc> grammar;
  grammar.AddState();
  grammar.AddState();
  grammar.SetStart(0);
  grammar.AddArc(0, StdArc(10, 10, 0, 1));
  grammar.AddArc(0, StdArc(20, 20, 0, 1));
  grammar.SetFinal(0, 0);
  grammar.SetFinal(1, 0);
  const std::unique_ptr<Fst<StdArc>> converted =
      Convert(IFst().Type(), grammar);
  const IFst& fst = static_cast<const IFst&>(*converted);
  // The other operand, relabeled on its output side.
  VectorFst<StdArc> other;
  for (int s = 0; s < 6; ++s) other.AddState();
  other.SetStart(0);
  other.AddArc(0, StdArc(1, 10, 0.5F, 5));  // One reached arc.
  other.AddArc(0, StdArc(2, 30, 0.25F, 5));
  other.AddArc(1, StdArc(1, 10, 1.0F, 5));  // Two.
  other.AddArc(1, StdArc(2, 20, 2.0F, 5));
  other.SetFinal(2, 0.7F);                  // Final only.
  other.AddArc(3, StdArc(1, 10, 1.0F, 5));  // Both.
  other.SetFinal(3, 0.3F);
  other.AddArc(4, StdArc(1, 30, 1.0F, 5));  // Neither.
  LabelReachable relabeler(fst.GetAddOn()->First());
  // The second operand's output labels are relabeled to the grammar's input indices, so 10 becomes
  // 1 and 20 becomes 2 while 30 keeps no index the grammar reaches.
  relabeler.Relabel(&other, false);
  std::unique_ptr<MatcherBase<StdArc>> base(fst.InitMatcher(kMatchInput));
  auto* matcher = static_cast<LookAheadMatcherBase<StdArc>*>(base.get());
  // The other operand is bound before any LookAheadFst on it.
  matcher->InitLookAheadFst(other);
  matcher->SetState(0);
  StdArc prefix;

  // With one reachable arc (10, weight 0.5) that arc comes back as the prefix and the look-ahead
  // weight stays One.
  ASSERT_TRUE(matcher->LookAheadFst(other, 0));
  ASSERT_TRUE(matcher->LookAheadPrefix(&prefix));
  EXPECT_EQ(prefix.olabel, 1);  // The index of 10.
  EXPECT_EQ(prefix.weight, Weight(0.5F));
  EXPECT_EQ(prefix.nextstate, 5);
  EXPECT_EQ(matcher->LookAheadWeight(), Weight::One());

  // Two reachable arcs give no prefix; the weight is their log sum, -log(e^-1 + e^-2), about
  // 0.6867.
  ASSERT_TRUE(matcher->LookAheadFst(other, 1));
  EXPECT_FALSE(matcher->LookAheadPrefix(&prefix));
  EXPECT_NEAR(matcher->LookAheadWeight().Value(), ExactLogSum({1.0, 2.0}),
              1e-4);

  ASSERT_TRUE(matcher->LookAheadFst(other, 2));
  EXPECT_FALSE(matcher->LookAheadPrefix(&prefix));
  EXPECT_EQ(matcher->LookAheadWeight(), Weight(0.7F));

  // Arc weight 1.0 and final weight 0.3 give 0.3, the smaller of the two, with no prefix.
  ASSERT_TRUE(matcher->LookAheadFst(other, 3));
  EXPECT_FALSE(matcher->LookAheadPrefix(&prefix));
  EXPECT_EQ(matcher->LookAheadWeight(), Weight(0.3F));

  // Nothing reachable answers false and leaves a weight of One and no prefix from the earlier
  // calls.
  EXPECT_FALSE(matcher->LookAheadFst(other, 4));
  EXPECT_FALSE(matcher->LookAheadPrefix(&prefix));
  EXPECT_EQ(matcher->LookAheadWeight(), Weight::One());

  // Single labels: the indices of a and b, and epsilon.
  EXPECT_TRUE(matcher->LookAheadLabel(0));
  EXPECT_TRUE(matcher->LookAheadLabel(1));
  EXPECT_TRUE(matcher->LookAheadLabel(2));
  EXPECT_FALSE(matcher->LookAheadLabel(5));
  // Grammar state 1 is final and has no arcs: no label is reachable, yet a final state of the
  // other operand still is.
  matcher->SetState(1);
  EXPECT_FALSE(matcher->LookAheadLabel(1));
  EXPECT_TRUE(matcher->LookAheadFst(other, 2));  // Final reaches final.

  // Arcs are found as by the sorted matcher.
  matcher->SetState(0);
  // Find looks up the relabeled input index, here 2 for b, while the output label keeps its
  // original value 20.
  ASSERT_TRUE(matcher->Find(2));
  EXPECT_EQ(matcher->Value().ilabel, 2);
  EXPECT_EQ(matcher->Value().olabel, 20);

  // A copy starts afresh and keeps the binding.
  std::unique_ptr<MatcherBase<StdArc>> copy(matcher->Copy());
  auto* lcopy = static_cast<LookAheadMatcherBase<StdArc>*>(copy.get());
  lcopy->SetState(0);
  EXPECT_TRUE(lcopy->LookAheadFst(other, 1));
  EXPECT_EQ(copy->Flags(), 0xED0u);
}

TEST(LookAheadMatcherTest, LookAheadMatchType) {
  const std::unique_ptr<Fst<StdArc>> ifst = Convert(IFst().Type(), Grammar());
  const std::unique_ptr<Fst<StdArc>> ofst = Convert(OFst().Type(), Grammar());
  const VectorFst<StdArc> plain = Grammar();
  // Two plain operands: none.
  EXPECT_EQ(LookAheadMatchType(LookAheadMatcher<StdArc>(plain, kMatchOutput),
                               LookAheadMatcher<StdArc>(plain, kMatchInput)),
            kMatchNone);
  // An output look-ahead first operand wins over an input one second.
  EXPECT_EQ(LookAheadMatchType(LookAheadMatcher<StdArc>(*ofst, kMatchOutput),
                               LookAheadMatcher<StdArc>(*ifst, kMatchInput)),
            kMatchOutput);
  // Plain first operand: the second operand's input look-ahead is chosen.
  EXPECT_EQ(LookAheadMatchType(LookAheadMatcher<StdArc>(plain, kMatchOutput),
                               LookAheadMatcher<StdArc>(*ifst, kMatchInput)),
            kMatchInput);
  // The look-ahead side of the first operand must be its output side.
  EXPECT_EQ(LookAheadMatchType(LookAheadMatcher<StdArc>(*ifst, kMatchOutput),
                               LookAheadMatcher<StdArc>(*ofst, kMatchInput)),
            kMatchNone);
  // A holder over a plain matcher logs and lets everything through.
  NonFatalErrors non_fatal;
  // This holder wraps the plain FST's matcher, which has no look-ahead bits, so each look-ahead
  // call logs an ERROR and gives the permissive answer (true, or a weight of One).
  LookAheadMatcher<StdArc> holder(plain, kMatchInput);
  CaptureStderr();
  EXPECT_TRUE(holder.LookAheadFst(plain, 0));
  // The negative answer is not kept: every check logs again.
  EXPECT_EQ(holder.LookAheadWeight(), Weight::One());
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: LookAheadMatcher: No look-ahead matcher defined\n"
            "ERROR: LookAheadMatcher: No look-ahead matcher defined\n");
}

TEST(LookAheadFstTest, DamagedFilesAreRefused) {
  const std::unique_ptr<Fst<StdArc>> fst = Convert(IFst().Type(), Grammar());
  const std::string good = FileOf(*fst);
  size_t body = 0;
  {
    std::istringstream strm(good);
    FstHeader hdr;
    ASSERT_TRUE(hdr.Read(strm, "test"));
    body = static_cast<size_t>(strm.tellg());
  }
  const std::string wrapped =
      FileOf(static_cast<const IFst&>(*fst).WrappedFst());
  // Offset of field 12, the first add-on byte after the magic and the wrapped FST.
  const size_t addon = body + 4 + wrapped.size();

  std::string bad_magic = good;
  // Flipping the lowest bit of the magic's first byte must make reading fail with the add-on
  // header error.
  bad_magic[body] ^= 1;
  CaptureStderr();
  EXPECT_EQ(ReadBytes(bad_magic), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: AddOnImpl::Read: Bad add-on header: test\n");

  // The outer header claims log arcs: the log registry has no such type,
  // and the type's reader refuses the arc type.
  {
    std::istringstream strm(good);
    FstHeader hdr;
    ASSERT_TRUE(hdr.Read(strm, "test"));
    hdr.SetArcType("log");
    std::istringstream rest(good.substr(body));
    CaptureStderr();
    // The reader is called directly with the altered header, bypassing the registry lookup by arc
    // type.
    std::unique_ptr<Fst<StdArc>> read(
        IFst::Read(rest, FstReadOptions("src", &hdr)));
    GetCapturedStderr();
    EXPECT_EQ(read, nullptr);
  }
  // Cuts at field 12, at field 13, a few bytes into the data, and just before the last byte must
  // all fail to read.
  for (size_t cut : {addon, addon + 1, addon + 5, good.size() - 1}) {
    SCOPED_TRACE(cut);
    CaptureStderr();
    EXPECT_EQ(ReadBytes(good.substr(0, cut)), nullptr);
    GetCapturedStderr();
  }
  // A huge number of interval sets.
  const size_t nlabels = static_cast<const IFst&>(*fst)
                             .GetAddOn()
                             ->First()
                             ->RawLabel2Index()
                             ->size();
  std::string huge = good;
  // The offset runs past the two flag bytes, a label map that grows eight bytes per label and
  // further fields; writing 0x7f there makes the count of interval sets huge, and the read must
  // fail.
  huge[addon + 2 + 2 + 8 + 8 * nlabels + 4 + 6] = '\x7f';
  CaptureStderr();
  EXPECT_EQ(ReadBytes(huge), nullptr);
  GetCapturedStderr();
  // Field 12 of 0: no add-on, matchers without look-ahead.
  std::string no_add_on = good.substr(0, addon) + std::string(1, '\0');
  std::unique_ptr<Fst<StdArc>> read = ReadBytes(no_add_on);
  ASSERT_NE(read, nullptr);
  std::unique_ptr<MatcherBase<StdArc>> m(read->InitMatcher(kMatchInput));
  EXPECT_EQ(m->Flags(), 0u);
}

}  // namespace
}  // namespace nlp_fst

namespace nlp_fst {
namespace {

TEST(LookAheadFstTest, WriteFailuresAreReported) {
  const std::unique_ptr<Fst<StdArc>> fst =
      Convert(StdILabelLookAheadFst<uint16_t, uint16_t>().Type(), Grammar());
  std::ostringstream failed;
  // A stream already in a bad state must make Write return false and log something.
  failed.setstate(std::ios::badbit);
  CaptureStderr();
  EXPECT_FALSE(fst->Write(failed, FstWriteOptions("failed")));
  EXPECT_NE(GetCapturedStderr(), "");
  CaptureStderr();
  EXPECT_FALSE(fst->Write("/nonexistent-dir/grammar.fst"));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: Fst::Write: Can't open file: "
            "/nonexistent-dir/grammar.fst\n");
  // With the header switch off the output starts with the add-on magic.
  std::ostringstream headless;
  // The second option argument turns the outer header off, so the bytes begin with the magic
  // 0x1a9fd15a in the byte order seen on a little-endian host.
  ASSERT_TRUE(fst->Write(headless, FstWriteOptions("test", false)));
  EXPECT_EQ(headless.str().substr(0, 4), std::string("\x5a\xd1\x9f\x1a", 4));
}

}  // namespace
}  // namespace nlp_fst
