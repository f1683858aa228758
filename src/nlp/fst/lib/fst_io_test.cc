// Reading and writing vector and constant FSTs, and the header protocol of
// FST implementations.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"
#include "nlp/fst/lib/vector_fst_io-inl.h"  // WriteFst of a test class.
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace nlp_fst {
namespace {

using ::speech::tavo::TempFile;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Restores a flag when the test ends.
template <typename T>
class FlagSaver {
 public:
  // Copies the flag's value now and restores it in the destructor, so a failing ASSERT that leaves
  // the test early still puts the flag back.
  explicit FlagSaver(T* flag) : flag_(flag), saved_(*flag) {}
  ~FlagSaver() { *flag_ = saved_; }

 private:
  T* flag_;
  T saved_;
};

// Three symbols under a name of the caller's choice; the name is how the tests tell the tables
// apart.
std::unique_ptr<SymbolTable> MakeSymbols(const std::string& name) {
  auto table = std::make_unique<SymbolTable>(name);
  table->AddSymbol("<eps>", 0);
  table->AddSymbol("a", 1);
  table->AddSymbol("b", 2);
  return table;
}

// Five states: epsilons on both sides, a self-loop, two final states and a
// state without arcs.
template <class A>
VectorFst<A> MakeTestFst(bool with_symbols) {
  // State 1 is the start. State 1 has one input-epsilon arc and one output-epsilon arc. State 2
  // has an arc with epsilons on both sides and a self-loop. State 3 leads back to state 0. States
  // 0 and 3 are final, and state 4 has no arcs and is not final. That makes 5 states and 5 arcs.
  VectorFst<A> fst;
  for (int i = 0; i < 5; ++i) fst.AddState();
  fst.SetStart(1);
  fst.AddArc(1, A(0, 2, 0.25F, 2));
  fst.AddArc(1, A(1, 0, 1.5F, 3));
  fst.AddArc(2, A(0, 0, 0.0F, 3));
  fst.AddArc(2, A(2, 2, 3.0F, 2));
  fst.AddArc(3, A(1, 2, 0.5F, 0));
  fst.SetFinal(0, 2.0F);
  fst.SetFinal(3, 0.125F);
  if (with_symbols) {
    fst.SetInputSymbols(MakeSymbols("in").get());
    fst.SetOutputSymbols(MakeSymbols("out").get());
  }
  return fst;
}

template <class A>
void ExpectSameFst(const Fst<A>& expected, const Fst<A>& got) {
  // Compares start, final weights, arc and epsilon counts, and arcs in order, for each state of
  // `expected`. It then compares the state counts, the tables by checksum and name, and the copy
  // properties.
  ASSERT_EQ(got.Start(), expected.Start());
  int nstates = 0;
  for (StateIterator<Fst<A>> siter(expected); !siter.Done(); siter.Next()) {
    const typename A::StateId s = siter.Value();
    ++nstates;
    EXPECT_EQ(got.Final(s), expected.Final(s)) << s;
    ASSERT_EQ(got.NumArcs(s), expected.NumArcs(s)) << s;
    EXPECT_EQ(got.NumInputEpsilons(s), expected.NumInputEpsilons(s)) << s;
    EXPECT_EQ(got.NumOutputEpsilons(s), expected.NumOutputEpsilons(s)) << s;
    ArcIterator<Fst<A>> a1(expected, s);
    ArcIterator<Fst<A>> a2(got, s);
    // a2 advances in step with a1; the NumArcs assertion above keeps it from running past its end.
    for (; !a1.Done(); a1.Next(), a2.Next()) {
      EXPECT_EQ(a2.Value().ilabel, a1.Value().ilabel);
      EXPECT_EQ(a2.Value().olabel, a1.Value().olabel);
      EXPECT_EQ(a2.Value().weight, a1.Value().weight);
      EXPECT_EQ(a2.Value().nextstate, a1.Value().nextstate);
    }
  }
  int got_states = 0;
  for (StateIterator<Fst<A>> siter(got); !siter.Done(); siter.Next()) {
    ++got_states;
  }
  EXPECT_EQ(got_states, nstates);
  for (const auto& tables :
       {std::make_pair(expected.InputSymbols(), got.InputSymbols()),
        std::make_pair(expected.OutputSymbols(), got.OutputSymbols())}) {
    // A table must be present on both sides or absent on both.
    ASSERT_EQ(tables.first == nullptr, tables.second == nullptr);
    if (tables.first != nullptr) {
      EXPECT_EQ(tables.second->LabeledCheckSum(),
                tables.first->LabeledCheckSum());
      EXPECT_EQ(tables.second->Name(), tables.first->Name());
    }
  }
  EXPECT_EQ(got.Properties(kCopyProperties, false),
            expected.Properties(kCopyProperties, false));
}

// Whether the generic reader accepts the stream.
bool Reads(std::istream& in) {
  // True when Fst<StdArc>::Read returns an FST; any error lines are left for the caller to
  // capture.
  std::unique_ptr<Fst<StdArc>> fst(
      Fst<StdArc>::Read(in, FstReadOptions("src")));
  return fst != nullptr;
}

// Reads only the header at the start of `bytes` and expects that to succeed.
FstHeader ReadHeaderOf(const std::string& bytes) {
  std::istringstream in(bytes);
  FstHeader hdr;
  EXPECT_TRUE(hdr.Read(in, "mem"));
  return hdr;
}

template <class A>
class FstIoTest : public ::testing::Test {};

using ArcTypes = ::testing::Types<StdArc, LogArc, Log64Arc>;
TYPED_TEST_SUITE(FstIoTest, ArcTypes);

// Every arc type, both file forms, aligned and not, with and without symbol
// tables, through the generic reader.
TYPED_TEST(FstIoTest, RoundTrips) {
  using A = TypeParam;
  // Expected header fields: flags are 3 with tables (1 | 2), plus 4 when aligned. The vector
  // writer stores 0 arcs and the const writer 5. Const files are version 1 when aligned and 2
  // otherwise, and vector files are always 2. For example, a const FST written aligned with tables
  // has flags 7 and version 1.
  for (const bool with_symbols : {false, true}) {
    const VectorFst<A> vector_fst = MakeTestFst<A>(with_symbols);
    const ConstFst<A> const_fst(vector_fst);
    ExpectSameFst<A>(vector_fst, const_fst);
    for (const bool align : {false, true}) {
      for (const Fst<A>* fst : {static_cast<const Fst<A>*>(&vector_fst),
                                static_cast<const Fst<A>*>(&const_fst)}) {
        const std::string what = fst->Type() + (align ? " aligned" : "") +
                                 (with_symbols ? " with symbols" : "");
        std::stringstream strm;
        ASSERT_TRUE(
            fst->Write(strm, FstWriteOptions("mem", true, true, true, align)))
            << what;
        const FstHeader hdr = ReadHeaderOf(strm.str());
        EXPECT_EQ(hdr.FstType(), fst->Type()) << what;
        EXPECT_EQ(hdr.ArcType(), A::Type()) << what;
        EXPECT_EQ(hdr.GetFlags(), (with_symbols ? 3 : 0) | (align ? 4 : 0))
            << what;
        EXPECT_EQ(hdr.Start(), 1);
        EXPECT_EQ(hdr.NumStates(), 5);
        const bool is_const = fst->Type() == "const";
        EXPECT_EQ(hdr.NumArcs(), is_const ? 5 : 0) << what;
        EXPECT_EQ(hdr.Version(), is_const && align ? 1 : 2) << what;

        std::unique_ptr<Fst<A>> back(Fst<A>::Read(strm, FstReadOptions("mem")));
        ASSERT_NE(back, nullptr) << what;
        EXPECT_EQ(back->Type(), fst->Type()) << what;
        // Every FST read back reports itself expanded, whatever its type.
        EXPECT_TRUE(back->Properties(kExpanded, false)) << what;
        ExpectSameFst<A>(*fst, *back);
        // The reader must consume exactly the bytes that were written.
        EXPECT_EQ(strm.peek(), std::char_traits<char>::eof()) << what;
      }
    }
  }
}

// An FST with no states writes start -1 and 0 states, and reads back with kNoStateId and no
// states, in both forms and both alignments.
TYPED_TEST(FstIoTest, EmptyFsts) {
  using A = TypeParam;
  const VectorFst<A> empty;
  const ConstFst<A> const_empty(empty);
  EXPECT_EQ(const_empty.Properties(kFstProperties, false),
            kNullProperties | kExpanded);
  for (const Fst<A>* fst : {static_cast<const Fst<A>*>(&empty),
                            static_cast<const Fst<A>*>(&const_empty)}) {
    for (const bool align : {false, true}) {
      std::stringstream strm;
      ASSERT_TRUE(
          fst->Write(strm, FstWriteOptions("mem", true, true, true, align)));
      const FstHeader hdr = ReadHeaderOf(strm.str());
      EXPECT_EQ(hdr.Start(), -1);
      EXPECT_EQ(hdr.NumStates(), 0);
      std::unique_ptr<Fst<A>> back(Fst<A>::Read(strm, FstReadOptions("mem")));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->Start(), kNoStateId);
      StateIterator<Fst<A>> siter(*back);
      EXPECT_TRUE(siter.Done());
    }
  }
}

// 66 bytes of header for "vector" and "standard". The written properties are the FST's copy
// properties with the two low bits also set.
TEST(FstIoTest, VectorHeaderIsSixtySixBytes) {
  const VectorFst<StdArc> fst = MakeTestFst<StdArc>(false);
  std::ostringstream strm;
  ASSERT_TRUE(fst.Write(strm, FstWriteOptions("mem", true, true, true, false)));
  const std::string bytes = strm.str();
  const FstHeader hdr = ReadHeaderOf(bytes);
  EXPECT_EQ(hdr.Version(), 2);
  EXPECT_EQ(hdr.Properties(), fst.Properties(kCopyProperties, false) | 0x3);
  // Then state 0: final weight 2.0 and no arcs.
  const float final_weight = 2.0F;
  const int64_t narcs = 0;
  EXPECT_EQ(bytes.substr(66, 4),
            std::string(reinterpret_cast<const char*>(&final_weight), 4));
  EXPECT_EQ(bytes.substr(70, 8),
            std::string(reinterpret_cast<const char*>(&narcs), 8));
}

// Byte offsets of the body of a constant FST file without symbol tables.
size_t ConstHeaderSize(const std::string& arc_type) {
  // The fixed part of the header is 52 bytes (magic, two name counts, version, flags, properties
  // and three int64 counts). The type name "const" adds 5 and the arc type its own length. For
  // "standard" that gives 65.
  return 52 + 5 + arc_type.size();
}

TYPED_TEST(FstIoTest, ConstBodyLayout) {
  using A = TypeParam;
  using ConstState = typename ConstFst<A>::Impl::ConstState;
  const ConstFst<A> fst(MakeTestFst<A>(false));
  const size_t header = ConstHeaderSize(A::Type());
  // With a 4-byte weight a state record is 20 bytes, and an arc is four 4-byte fields, 16 bytes.
  // With an 8-byte weight the arc has 4 padding bytes and reaches 24.
  const size_t states = 5 * sizeof(ConstState);
  const size_t arcs = 5 * sizeof(A);
  EXPECT_EQ(sizeof(ConstState), sizeof(typename A::Weight) + 16);
  EXPECT_EQ(sizeof(A), sizeof(typename A::Weight) == 8 ? 24u : 16u);

  std::ostringstream plain;
  ASSERT_TRUE(
      fst.Write(plain, FstWriteOptions("mem", true, true, true, false)));
  EXPECT_EQ(plain.str().size(), header + states + arcs);

  std::ostringstream aligned;
  ASSERT_TRUE(
      fst.Write(aligned, FstWriteOptions("mem", true, true, true, true)));
  const std::string bytes = aligned.str();
  // Each array starts at the next multiple of 16. For StdArc: 65 rounds to 80, the states end at
  // 180, the arcs start at 192, and the file is 192 + 80 = 272 bytes.
  const size_t states_at = (header + 15) / 16 * 16;
  const size_t arcs_at = (states_at + states + 15) / 16 * 16;
  ASSERT_EQ(bytes.size(), arcs_at + arcs);
  EXPECT_EQ(bytes.substr(header, states_at - header),
            std::string(states_at - header, '\0'));
  EXPECT_EQ(bytes.substr(states_at + states, arcs_at - states_at - states),
            std::string(arcs_at - states_at - states, '\0'));
  // State 1 (the start) has its arcs from index 0; state 2 from index 2.
  ConstState record;
  // Record 2 is state 2. State 0 has no arcs and state 1 holds arcs 0 and 1, so state 2 starts at
  // index 2. Of its two arcs, one has an input epsilon and one an output epsilon.
  std::memcpy(&record, bytes.data() + states_at + 2 * sizeof(ConstState),
              sizeof(record));
  EXPECT_EQ(record.pos, 2u);
  EXPECT_EQ(record.narcs, 2u);
  EXPECT_EQ(record.niepsilons, 1u);
  EXPECT_EQ(record.noepsilons, 1u);
  // The padding of 24-byte arc records is written as zeros.
  if (sizeof(A) == 24) {
    for (size_t a = 0; a < 5; ++a) {
      // Bytes 20 to 23 of each 24-byte arc are its padding.
      EXPECT_EQ(bytes.substr(arcs_at + a * 24 + 20, 4), std::string(4, '\0'));
    }
  }
}

// Sets the header's flags word of a constant FST file.
std::string WithFlags(std::string bytes, const std::string& arc_type,
                      int32_t flags) {
  // Flags sit after the 4-byte magic, "const" with its count (9 bytes), the arc type with its
  // count, and the version: 16 + 5 + length, which is 29 for "standard".
  std::memcpy(&bytes[16 + 5 + arc_type.size()], &flags, 4);
  return bytes;
}

// The aligned write is version 1, and clearing its flag still reads, since version 1 means
// aligned. A version 2 file that sets the aligned flag over an unpadded body is refused.
TEST(FstIoTest, ConstVersionDecidesAlignment) {
  const ConstFst<StdArc> fst(MakeTestFst<StdArc>(false));
  std::ostringstream aligned;
  ASSERT_TRUE(
      fst.Write(aligned, FstWriteOptions("mem", true, true, true, true)));
  std::ostringstream plain;
  ASSERT_TRUE(
      fst.Write(plain, FstWriteOptions("mem", true, true, true, false)));
  // Version 1 is aligned even without the flag; version 2 follows the flag.
  const struct {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"version 1 without flag", WithFlags(aligned.str(), "standard", 0), true},
      {"version 2 without flag", plain.str(), true},
      {"version 2 claiming alignment", WithFlags(plain.str(), "standard", 4),
       false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    CaptureStderr();
    std::unique_ptr<Fst<StdArc>> back(
        Fst<StdArc>::Read(in, FstReadOptions("mem")));
    GetCapturedStderr();
    EXPECT_EQ(back != nullptr, c.ok) << c.what;
    if (back != nullptr) ExpectSameFst<StdArc>(fst, *back);
  }
}

TYPED_TEST(FstIoTest, MapModeUsesTheFileInPlace) {
  using A = TypeParam;
  FlagSaver<std::string> saver(&FLAGS_fst_read_mode);
  for (const bool align : {true, false}) {
    // Without symbol tables no arc type puts both unaligned arrays at
    // multiples of 16 by chance.
    const ConstFst<A> fst(MakeTestFst<A>(align));
    std::ostringstream bytes;
    ASSERT_TRUE(
        fst.Write(bytes, FstWriteOptions("mem", true, true, true, align)));
    TempFile file(bytes.str());
    FLAGS_fst_read_mode = "map";
    std::ifstream in(file.path(), std::ios::binary);
    CaptureStderr();
    std::unique_ptr<Fst<A>> back(Fst<A>::Read(in, FstReadOptions(file.path())));
    const std::string log = GetCapturedStderr();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Type(), "const");
    const auto* mapped = static_cast<const ConstFst<A>*>(back.get());
    ExpectSameFst<A>(fst, *mapped);
    if (align) {
      EXPECT_TRUE(mapped->IsMapped());
      EXPECT_EQ(log, "");
    } else {
      // Unaligned arrays are read instead, with a warning per array.
      EXPECT_FALSE(mapped->IsMapped());
      EXPECT_NE(log.find("could not be honored, reading instead."),
                std::string::npos);
    }
    // Copies share the arrays and outlive the first handle.
    std::unique_ptr<Fst<A>> copy(back->Copy());
    back.reset();
    ExpectSameFst<A>(fst, *copy);
  }
}

// The aligned flag is recorded in the vector header, but the vector body carries no padding and
// reads back the same.
TEST(FstIoTest, VectorBodyIgnoresTheAlignedFlag) {
  const VectorFst<StdArc> fst = MakeTestFst<StdArc>(false);
  std::stringstream strm;
  ASSERT_TRUE(fst.Write(strm, FstWriteOptions("mem", true, true, true, true)));
  EXPECT_EQ(ReadHeaderOf(strm.str()).GetFlags(), 4);
  std::unique_ptr<VectorFst<StdArc>> back(
      VectorFst<StdArc>::Read(strm, FstReadOptions("mem")));
  ASSERT_NE(back, nullptr);
  ExpectSameFst<StdArc>(fst, *back);
}

TEST(ReadHeaderTest, RefusesOtherTypesArcsAndVersions) {
  std::ostringstream const_bytes;
  ASSERT_TRUE(ConstFst<StdArc>(MakeTestFst<StdArc>(false))
                  .Write(const_bytes, FstWriteOptions("x")));
  std::ostringstream log_bytes;
  ASSERT_TRUE(
      MakeTestFst<LogArc>(false).Write(log_bytes, FstWriteOptions("x")));
  // Not used below; the version-0 case is built from `old`.
  std::string version0 = log_bytes.str();
  // Make it a "standard" header of version 0.
  std::ostringstream std_bytes;
  ASSERT_TRUE(
      MakeTestFst<StdArc>(false).Write(std_bytes, FstWriteOptions("x")));
  std::string old = std_bytes.str();
  const int32_t zero = 0;
  // The version follows the magic (4), "vector" with its count (10) and "standard" with its count
  // (12), at offset 26.
  std::memcpy(&old[12 + 6 + 8], &zero, 4);
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"const file", const_bytes.str(),
       "ERROR: FstImpl::ReadHeader: Fst not of type \"vector\": src\n"},
      {"log arcs", log_bytes.str(),
       "ERROR: FstImpl::ReadHeader: Arc not of type \"standard\": src\n"},
      {"version 0", old,
       "ERROR: FstImpl::ReadHeader: Obsolete vector Fst version: src\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    CaptureStderr();
    std::unique_ptr<VectorFst<StdArc>> fst(
        VectorFst<StdArc>::Read(in, FstReadOptions("src")));
    EXPECT_EQ(fst, nullptr) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
  }
}

// The trace line comes before any check, so it appears even for a file that is refused. It prints
// the reader's arc type "standard" although the file holds log arcs, and flags 3 because both
// tables were written.
TEST(ReadHeaderTest, TraceLineAtVerbosityTwo) {
  FlagSaver<int32_t> saver(&FLAGS_v);
  std::ostringstream bytes;
  ASSERT_TRUE(MakeTestFst<LogArc>(true).Write(bytes, FstWriteOptions("x")));
  FLAGS_v = 2;
  std::istringstream in(bytes.str());
  CaptureStderr();
  EXPECT_FALSE(Reads(in));
  EXPECT_EQ(GetCapturedStderr(),
            "INFO: FstImpl::ReadHeader: source: src, fst_type: vector, "
            "arc_type: standard, version: 2, flags: 3\n"
            "ERROR: FstImpl::ReadHeader: Arc not of type \"standard\": src\n");
}

// keep_input_symbols = false drops the file's input table. The imposed output table replaces the
// file's own, and it also appears when the file has none. The five states show that the body was
// found after tables that were skipped.
TEST(ReadHeaderTest, SymbolTablesAreKeptDroppedOrImposed) {
  std::ostringstream with;
  ASSERT_TRUE(MakeTestFst<StdArc>(true).Write(with, FstWriteOptions("x")));
  std::ostringstream without;
  ASSERT_TRUE(MakeTestFst<StdArc>(false).Write(without, FstWriteOptions("x")));
  const std::unique_ptr<SymbolTable> imposed = MakeSymbols("imposed");
  for (const std::string& bytes : {with.str(), without.str()}) {
    std::istringstream in(bytes);
    FstReadOptions opts("src");
    opts.keep_input_symbols = false;
    opts.output_symbols = imposed.get();
    std::unique_ptr<VectorFst<StdArc>> fst(VectorFst<StdArc>::Read(in, opts));
    ASSERT_NE(fst, nullptr);
    EXPECT_EQ(fst->InputSymbols(), nullptr);
    ASSERT_NE(fst->OutputSymbols(), nullptr);
    EXPECT_EQ(fst->OutputSymbols()->Name(), "imposed");
    EXPECT_EQ(fst->NumStates(), 5);  // The body was found after the tables.
  }
}

TEST(WriteHeaderTest, TablesWithoutHeaderAndUpdateInPlace) {
  const VectorFst<StdArc> fst = MakeTestFst<StdArc>(true);
  std::ostringstream tables;
  FstHeader hdr;
  // With write_header false only the two tables are written, back to back.
  FstImpl<StdArc>::WriteFstHeader(fst, tables,
                                  FstWriteOptions("x", false, true, true), 2,
                                  "vector", 0, &hdr);
  std::ostringstream expected;
  fst.InputSymbols()->Write(expected);
  fst.OutputSymbols()->Write(expected);
  EXPECT_EQ(tables.str(), expected.str());

  // A header first written with -1 states and patched afterwards equals one
  // written with the final count.
  const FstWriteOptions opts("x");
  std::stringstream once;
  FstHeader final_hdr;
  final_hdr.SetStart(1);
  final_hdr.SetNumStates(5);
  once << "prefix";
  FstImpl<StdArc>::WriteFstHeader(fst, once, opts, 2, "vector", 7, &final_hdr);
  once << "body";
  std::stringstream patched;
  FstHeader hdr2;
  hdr2.SetStart(1);
  hdr2.SetNumStates(-1);
  patched << "prefix";
  FstImpl<StdArc>::WriteFstHeader(fst, patched, opts, 2, "vector", 7, &hdr2);
  patched << "body";
  hdr2.SetNumStates(5);
  // The header begins after the 6-byte "prefix", so 6 is its offset. Patching the count in place
  // must give the same bytes and leave the stream at the end, as if -1 had never been written.
  EXPECT_TRUE(FstImpl<StdArc>::UpdateFstHeader(fst, patched, opts, 2, "vector",
                                               7, &hdr2, 6));
  EXPECT_EQ(patched.tellp(), once.tellp());
  EXPECT_EQ(patched.str(), once.str());
}

// A vector FST that does not report itself expanded.
class UnexpandedFst : public Fst<StdArc> {
 public:
  // Holds a reference, so the wrapped VectorFst must outlive it and every copy of it.
  explicit UnexpandedFst(const VectorFst<StdArc>& fst) : fst_(fst) {}
  StateId Start() const override { return fst_.Start(); }
  Weight Final(StateId s) const override { return fst_.Final(s); }
  size_t NumArcs(StateId s) const override { return fst_.NumArcs(s); }
  size_t NumInputEpsilons(StateId s) const override {
    return fst_.NumInputEpsilons(s);
  }
  size_t NumOutputEpsilons(StateId s) const override {
    return fst_.NumOutputEpsilons(s);
  }
  uint64_t Properties(uint64_t mask, bool test) const override {
    // Clears kExpanded, so a writer cannot take the state count from this FST and has to count the
    // states itself.
    return fst_.Properties(mask, test) & ~kExpanded;
  }
  const std::string& Type() const override { return fst_.Type(); }
  UnexpandedFst* Copy(bool) const override { return new UnexpandedFst(fst_); }
  const SymbolTable* InputSymbols() const override { return nullptr; }
  const SymbolTable* OutputSymbols() const override { return nullptr; }
  void InitStateIterator(StateIteratorData<StdArc>* data) const override {
    fst_.InitStateIterator(data);
  }
  void InitArcIterator(StateId s,
                       ArcIteratorData<StdArc>* data) const override {
    fst_.InitArcIterator(s, data);
  }

 private:
  const VectorFst<StdArc>& fst_;
};

// An output stream buffer that cannot tell its position.
class NoSeekBuffer : public std::stringbuf {
 protected:
  // Both seeks fail, so tellp and seekp fail, while writes still reach the string buffer.
  pos_type seekoff(off_type, std::ios_base::seekdir,
                   std::ios_base::openmode) override {
    return pos_type(off_type(-1));
  }
  pos_type seekpos(pos_type, std::ios_base::openmode) override {
    return pos_type(off_type(-1));
  }
};

TEST(VectorWriteTest, StateCountOfFstsThatAreNotExpanded) {
  const VectorFst<StdArc> vector_fst = MakeTestFst<StdArc>(false);
  const UnexpandedFst fst(vector_fst);
  // A stream that tells its position: the states are counted first.
  std::stringstream seekable;
  seekable << "pre";
  ASSERT_TRUE(VectorFst<StdArc>::WriteFst(fst, seekable, FstWriteOptions("x")));
  EXPECT_EQ(ReadHeaderOf(seekable.str().substr(3)).NumStates(), 5);

  // One that cannot: the header is written with -1 and cannot be patched.
  NoSeekBuffer buffer;
  std::ostream pipe(&buffer);
  CaptureStderr();
  // Without a position the writer cannot patch the header: it logs the UpdateFstHeader error and
  // returns false, but the bytes already written stay in the buffer.
  EXPECT_FALSE(VectorFst<StdArc>::WriteFst(fst, pipe, FstWriteOptions("x")));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: Fst::UpdateFstHeader: write failed: x\n");
  const std::string bytes = buffer.str();
  EXPECT_EQ(ReadHeaderOf(bytes).NumStates(), -1);
  // Such a file reads states until the stream ends.
  std::istringstream in(bytes);
  std::unique_ptr<VectorFst<StdArc>> back(
      VectorFst<StdArc>::Read(in, FstReadOptions("x")));
  ASSERT_NE(back, nullptr);
  ExpectSameFst<StdArc>(vector_fst, *back);
}

TEST(VectorWriteTest, FailedStreamsAndFiles) {
  const VectorFst<StdArc> fst = MakeTestFst<StdArc>(false);
  const ConstFst<StdArc> const_fst(fst);
  std::ostringstream broken;
  // badbit makes every write fail; each writer reports the failure once, after the body.
  broken.setstate(std::ios::badbit);
  CaptureStderr();
  EXPECT_FALSE(fst.Write(broken, FstWriteOptions("x")));
  EXPECT_FALSE(const_fst.Write(broken, FstWriteOptions("x")));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: VectorFst::Write: write failed: x\n"
            "ERROR: ConstFst Write write failed: x\n");

  CaptureStderr();
  // The directory does not exist, so opening fails before anything is written.
  EXPECT_FALSE(fst.Write("/nonexistent/dir/x.fst"));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: Fst::Write: Can't open file: /nonexistent/dir/x.fst\n");

  TempFile file("");
  ASSERT_TRUE(const_fst.Write(file.path()));
  std::ifstream in(file.path(), std::ios::binary);
  std::unique_ptr<Fst<StdArc>> back(
      Fst<StdArc>::Read(in, FstReadOptions(file.path())));
  ASSERT_NE(back, nullptr);
  ExpectSameFst<StdArc>(fst, *back);

  ::testing::internal::CaptureStdout();
  // An empty file name sends the file to standard output, which is captured here.
  EXPECT_TRUE(fst.Write(""));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadHeaderOf(out).FstType(), "vector");
}

// The bytes of a valid file, to be damaged.
template <class F>
std::string FileOf(const F& fst) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, FstWriteOptions("x", true, true, true, false)));
  return strm.str();
}

// Overwrites sizeof(T) bytes at `offset` with `value` in host byte order; the offset must lie
// inside `bytes`.
template <typename T>
std::string Patch(std::string bytes, size_t offset, T value) {
  std::memcpy(&bytes[offset], &value, sizeof(T));
  return bytes;
}

// Header offsets of a "standard" file: start, number of states and arcs.
constexpr size_t kVectorStartAt = 8 + 6 + 4 + 8 + 16;
constexpr size_t kConstStartAt = 8 + 5 + 4 + 8 + 16;

TEST(BadInputTest, DamagedVectorFilesFailCleanly) {
  // Body: state 0 (final, no arcs) at 66, state 1 (two arcs) at 78.
  const std::string good = FileOf(MakeTestFst<StdArc>(false));
  // Each state is a 4-byte weight and an 8-byte arc count, so state 1 starts at 66 + 12 = 78 and
  // its first arc at 90. Within the 16-byte arc, the next state is at byte 12.
  const size_t state1 = 66 + 12;
  const size_t arc0 = state1 + 12;
  const struct {
    const char* what;
    std::string bytes;
    // A clean cut between states reads as an unexpected end of file, and a cut inside a record as
    // a failed read. A huge or negative state count also ends in an unexpected end of file once
    // the data runs out. Starts of 5 and 2^40 lie outside states 0 to 4.
    const char* message;
  } cases[] = {
      {"cut at a state boundary", good.substr(0, state1),
       "ERROR: VectorFst::Read: unexpected end of file: src\n"},
      {"cut inside a state", good.substr(0, state1 + 6),
       "ERROR: VectorFst::Read: read failed: src\n"},
      {"cut inside an arc", good.substr(0, arc0 + 5),
       "ERROR: VectorFst::Read: read failed: src\n"},
      {"huge arc count", Patch<int64_t>(good, state1 + 4, INT64_MAX),
       "ERROR: VectorFst::Read: read failed: src\n"},
      {"huge state count", Patch<int64_t>(good, kVectorStartAt + 8, INT64_MAX),
       "ERROR: VectorFst::Read: unexpected end of file: src\n"},
      {"negative state count", Patch<int64_t>(good, kVectorStartAt + 8, -5),
       "ERROR: VectorFst::Read: unexpected end of file: src\n"},
      {"start out of range", Patch<int64_t>(good, kVectorStartAt, 5),
       "ERROR: VectorFst::Read: Bad start state: src\n"},
      {"start beyond 32 bits", Patch<int64_t>(good, kVectorStartAt, 1LL << 40),
       "ERROR: VectorFst::Read: Bad start state: src\n"},
      {"next state out of range", Patch<int32_t>(good, arc0 + 12, 5),
       "ERROR: VectorFst::Read: Arc of state 1 leads to state 5 outside the "
       "FST: src\n"},
      {"negative next state", Patch<int32_t>(good, arc0 + 12, -1),
       "ERROR: VectorFst::Read: Arc of state 1 leads to state -1 outside the "
       "FST: src\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    CaptureStderr();
    EXPECT_FALSE(Reads(in)) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
  }
}

TEST(BadInputTest, DamagedConstFilesFailCleanly) {
  using ConstState = ConstFst<StdArc>::Impl::ConstState;
  const std::string good = FileOf(ConstFst<StdArc>(MakeTestFst<StdArc>(false)));
  // Without alignment the state array starts right after the 65-byte header.
  const size_t states_at = 65;
  const size_t arcs_at = states_at + 5 * sizeof(ConstState);
  const struct {
    const char* what;
    std::string bytes;
    // Counts that are negative or too large for 32 bits are refused before any array is read.
    // Counts that fit but need more bytes than the file holds end in a failed read. State 3
    // starting at arc 5 would reach past the 5 arcs. For state 1, 0xffffffff plus 2 arcs wraps
    // around in 32 bits and must still be caught.
    const char* message;
  } cases[] = {
      {"huge state count", Patch<int64_t>(good, kConstStartAt + 8, 1LL << 40),
       "ERROR: ConstFst::Read: Bad number of states or arcs: src\n"},
      {"negative arc count", Patch<int64_t>(good, kConstStartAt + 16, -1),
       "ERROR: ConstFst::Read: Bad number of states or arcs: src\n"},
      {"arc count beyond 32 bits",
       Patch<int64_t>(good, kConstStartAt + 16, 1LL << 33),
       "ERROR: ConstFst::Read: Bad number of states or arcs: src\n"},
      {"state count beyond the file",
       Patch<int64_t>(good, kConstStartAt + 8, 100000000),
       "ERROR: ConstFst::Read: Read failed: src\n"},
      {"arc count beyond the file",
       Patch<int64_t>(good, kConstStartAt + 16, 4000000000LL),
       "ERROR: ConstFst::Read: Read failed: src\n"},
      {"start out of range", Patch<int64_t>(good, kConstStartAt, 5),
       "ERROR: ConstFst::Read: Bad start state: src\n"},
      {"cut inside the arcs", good.substr(0, good.size() - 3),
       "ERROR: ConstFst::Read: Read failed: src\n"},
      {"first arc out of range",
       Patch<uint32_t>(good, states_at + 3 * sizeof(ConstState) + 4, 5),
       "ERROR: ConstFst::Read: Arcs of state 3 lie outside the arc array: "
       "src\n"},
      {"first arc index wrapping",
       Patch<uint32_t>(good, states_at + 1 * sizeof(ConstState) + 4,
                       0xffffffffU),
       "ERROR: ConstFst::Read: Arcs of state 1 lie outside the arc array: "
       "src\n"},
      {"next state out of range", Patch<int32_t>(good, arcs_at + 12, 7),
       "ERROR: ConstFst::Read: Arc 0 leads to state 7 outside the FST: src\n"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    CaptureStderr();
    EXPECT_FALSE(Reads(in)) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
  }
}

TEST(BadInputTest, DamagedSymbolTableFailsTheRead) {
  const std::string good = FileOf(MakeTestFst<StdArc>(true));
  // The input table follows the header: magic number, name "in", available
  // key and then its symbol count, here far more than the file holds.
  std::istringstream in(Patch<int64_t>(good, 66 + 4 + 6 + 8, 1000000));
  CaptureStderr();
  EXPECT_FALSE(Reads(in));
  EXPECT_NE(GetCapturedStderr(), "");
}

TEST(BadInputTest, ConstHeaderCannotClaimMutability) {
  const std::string good = FileOf(ConstFst<StdArc>(MakeTestFst<StdArc>(false)));
  // Properties follow 8 (magic and a name count), 5 ("const"), 4 (arc type count), 8 ("standard")
  // and 8 (version and flags), at offset 33.
  const size_t props_at = 8 + 5 + 4 + 8 + 8;
  uint64_t props;
  std::memcpy(&props, &good[props_at], 8);
  std::istringstream in(Patch<uint64_t>(good, props_at, props | kMutable));
  std::unique_ptr<Fst<StdArc>> fst(Fst<StdArc>::Read(in, FstReadOptions("x")));
  ASSERT_NE(fst, nullptr);
  // The const reader does not take mutability from the header: the FST reads as not mutable but
  // expanded.
  EXPECT_FALSE(fst->Properties(kMutable, false));
  EXPECT_TRUE(fst->Properties(kExpanded, false));
}

}  // namespace
}  // namespace nlp_fst
