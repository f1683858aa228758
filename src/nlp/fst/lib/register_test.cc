// The FST type registries and the generic reader.

#include "nlp/fst/lib/register.h"

#include <memory>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/generic_register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Writes only a header naming fst_type and arc_type. Callers append body bytes after it, so the
// header's length, c.bytes.size(), is where a reader that stops after the header leaves the
// stream.
std::string HeaderOnly(const std::string& fst_type,
                       const std::string& arc_type) {
  FstHeader hdr;
  hdr.SetFstType(fst_type);
  hdr.SetArcType(arc_type);
  hdr.SetVersion(2);
  std::ostringstream strm;
  hdr.Write(strm, "x");
  return strm.str();
}

// Two states with start 0, one arc 0->1 with labels 1:2 and weight 0.5, and state 1 final with
// weight 1. The tests check these exact values after conversion and after reading.
template <class A>
VectorFst<A> SmallFst() {
  VectorFst<A> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, A(1, 2, 0.5F, 1));
  fst.SetFinal(1, 1.0F);
  return fst;
}

// Serializes fst with source "x". It uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's
// fatal assertions work only in functions returning void. After a failed write it still returns
// whatever reached the stream.
template <class A>
std::string FileOf(const Fst<A>& fst) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, FstWriteOptions("x")));
  return strm.str();
}

// RegisterCommonFstTypes enters the vector, const and edit classes for all three arc types, so
// these names resolve in each registry. LookupEntry gives nullptr on a miss.
TEST(FstRegisterTest, EveryNumericArcTypeHasVectorAndConst) {
  for (const char* name : {"vector", "const"}) {
    EXPECT_NE(FstRegister<StdArc>::Singleton()->LookupEntry(name), nullptr);
    EXPECT_NE(FstRegister<LogArc>::Singleton()->LookupEntry(name), nullptr);
    EXPECT_NE(FstRegister<Log64Arc>::Singleton()->LookupEntry(name), nullptr);
  }
  // Type names match exactly, as byte strings.
  for (const char* name : {"Vector", "vector ", "", "VECTOR", "const\n"}) {
    EXPECT_EQ(FstRegister<StdArc>::Singleton()->LookupEntry(name), nullptr)
        << name;
  }
  // Each arc type has its own registry.
  EXPECT_NE(static_cast<const void*>(FstRegister<StdArc>::Singleton()),
            static_cast<const void*>(FstRegister<LogArc>::Singleton()));
  // Singleton returns the same object on every call, so registrations made through one pointer are
  // seen through any other.
  EXPECT_EQ(FstRegister<StdArc>::Singleton(), FstRegister<StdArc>::Singleton());
}

// Each entry's converter builds its class from any Fst<LogArc>. The result reports the registry
// key as its Type() and keeps the start, final weight and arcs of SmallFst.
TEST(FstRegisterTest, ConvertersBuildTheRegisteredClass) {
  const VectorFst<LogArc> fst = SmallFst<LogArc>();
  const FstRegister<LogArc>* reg = FstRegister<LogArc>::Singleton();
  for (const char* name : {"vector", "const"}) {
    const FstRegisterEntry<LogArc> entry = reg->GetEntry(name);
    ASSERT_NE(entry.converter, nullptr);
    std::unique_ptr<Fst<LogArc>> converted(entry.converter(fst));
    EXPECT_EQ(converted->Type(), name);
    EXPECT_EQ(converted->Start(), 0);
    EXPECT_EQ(converted->Final(1), LogWeight(1.0F));
    ArcIterator<Fst<LogArc>> aiter(*converted, 0);
    ASSERT_FALSE(aiter.Done());
    EXPECT_EQ(aiter.Value().olabel, 2);
  }
}

// On a miss, GetEntry logs its own error line and returns an entry whose reader is null; Fst::Read
// then logs a second line and returns nullptr. The log64 registry has no compact types because
// RegisterFstTypes for Log64Arc enters only the common ones.
TEST(FstRegisterTest, UnknownTypesAreReportedTwice) {
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
    bool log64;
  } cases[] = {
      {"compact type on log64", HeaderOnly("compact_string", "log64"),
       "ERROR: GenericRegister::GetEntry : 0\n"
       "ERROR: Fst::Read: Unknown FST type \"compact_string\" (arc type = "
       "\"log64\"): src\n",
       true},
      {"wrong case", HeaderOnly("Vector", "standard"),
       "ERROR: GenericRegister::GetEntry : 0\n"
       "ERROR: Fst::Read: Unknown FST type \"Vector\" (arc type = "
       "\"standard\"): src\n",
       false},
      // The registry's own arc type is named, not the header's.
      {"empty name", HeaderOnly("", "log"),
       "ERROR: GenericRegister::GetEntry : 0\n"
       "ERROR: Fst::Read: Unknown FST type \"\" (arc type = \"standard\"): "
       "src\n",
       false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes + "body");
    CaptureStderr();
    // The template argument of Read, not the header's arc type, picks the registry.
    if (c.log64) {
      std::unique_ptr<Fst<Log64Arc>> fst(
          Fst<Log64Arc>::Read(in, FstReadOptions("src")));
      EXPECT_EQ(fst, nullptr);
    } else {
      std::unique_ptr<Fst<StdArc>> fst(
          Fst<StdArc>::Read(in, FstReadOptions("src")));
      EXPECT_EQ(fst, nullptr);
    }
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
    // Read has consumed exactly the header and nothing of the appended body.
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(c.bytes.size()))
        << c.what;
  }
}

// When FstReadOptions carries a header, Read copies it instead of parsing the stream, so an
// unknown type leaves the stream at position 0. In the second half, the vector reader reads the
// body from where the caller's header read stopped.
TEST(FstRegisterTest, HandedOverHeaderIsNotReadAgain) {
  FstHeader hdr;
  hdr.SetFstType("edit_like");
  std::istringstream in("untouched");
  CaptureStderr();
  std::unique_ptr<Fst<StdArc>> none(
      Fst<StdArc>::Read(in, FstReadOptions("src", &hdr)));
  EXPECT_EQ(none, nullptr);
  GetCapturedStderr();
  EXPECT_EQ(in.tellg(), 0);

  // A vector file whose header was read by the caller.
  std::istringstream file(FileOf<StdArc>(SmallFst<StdArc>()));
  FstHeader read;
  ASSERT_TRUE(read.Read(file, "src"));
  std::unique_ptr<Fst<StdArc>> fst(
      Fst<StdArc>::Read(file, FstReadOptions("src", &read)));
  ASSERT_NE(fst, nullptr);
  EXPECT_EQ(fst->Type(), "vector");
}

// The file's type is "vector", which is registered for both arc classes. The standard registry
// finds its reader, and that reader rejects the header's arc type, logging from
// FstImpl::ReadHeader.
TEST(FstRegisterTest, ArcClassChoosesTheRegistry) {
  // A "vector" file over log64 arcs reads through the log64 registry.
  std::istringstream in(FileOf<Log64Arc>(SmallFst<Log64Arc>()));
  std::unique_ptr<Fst<Log64Arc>> fst(
      Fst<Log64Arc>::Read(in, FstReadOptions("src")));
  ASSERT_NE(fst, nullptr);
  EXPECT_EQ(fst->Final(1), Log64Weight(1.0));
  // Through the standard registry it is found by its type and refused by the
  // class's reader.
  std::istringstream again(FileOf<Log64Arc>(SmallFst<Log64Arc>()));
  CaptureStderr();
  std::unique_ptr<Fst<StdArc>> refused(
      Fst<StdArc>::Read(again, FstReadOptions("src")));
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: FstImpl::ReadHeader: Arc not of type \"standard\": src\n");
}

// A class registered at run time through a registration object.
class TestTypeFst : public VectorFst<StdArc> {
 public:
  // Type() must report "test_type" to match the headers the test writes.
  TestTypeFst() { this->GetMutableImpl()->SetType("test_type"); }
  explicit TestTypeFst(const Fst<StdArc>& fst) : VectorFst<StdArc>(fst) {
    this->GetMutableImpl()->SetType("test_type");
  }
  // Reached through the registry with the header that Fst::Read parsed, so opts.header is set. It
  // consumes one body byte and counts the call, so the test can check that it ran once.
  static TestTypeFst* Read(std::istream& strm, const FstReadOptions& opts) {
    ++reads;
    EXPECT_NE(opts.header, nullptr);
    EXPECT_EQ(opts.header->FstType(), "test_type");
    strm.get();
    return new TestTypeFst;
  }
  static int reads;
};
int TestTypeFst::reads = 0;

// The registration object enters TestTypeFst under "test_type" in the standard registry only.
// SetEntry on an existing key keeps the first entry, so the null reader handed in for "vector" is
// dropped.
TEST(FstRegisterTest, RegistrationObjectsEnterTheirClass) {
  const FstRegisterer<TestTypeFst> registerer;
  std::istringstream in(HeaderOnly("test_type", "standard") + "z");
  std::unique_ptr<Fst<StdArc>> fst(Fst<StdArc>::Read(in, FstReadOptions("x")));
  ASSERT_NE(fst, nullptr);
  EXPECT_EQ(fst->Type(), "test_type");
  EXPECT_EQ(TestTypeFst::reads, 1);
  // The same name for another arc type stays unregistered.
  EXPECT_EQ(FstRegister<LogArc>::Singleton()->LookupEntry("test_type"),
            nullptr);
  // The first registration of a name stays.
  const FstRegisterEntry<StdArc>* vector_entry =
      FstRegister<StdArc>::Singleton()->LookupEntry("vector");
  const auto reader = vector_entry->reader;
  FstRegister<StdArc>::Singleton()->SetEntry(
      "vector", FstRegisterEntry<StdArc>(nullptr, nullptr));
  EXPECT_EQ(FstRegister<StdArc>::Singleton()->LookupEntry("vector")->reader,
            reader);
}

// Each byte other than a letter, digit or underscore becomes one underscore, then "-fst.so" is
// appended. "a.b-c d" gives "a_b_c_d"; the five-byte key with four non-ASCII bytes gives four
// underscores around its t; an empty key leaves only the suffix.
TEST(FstRegisterTest, SharedObjectNames) {
  const FstRegister<StdArc>* reg = FstRegister<StdArc>::Singleton();
  const struct {
    std::string key;
    std::string name;
  } cases[] = {
      {"compact_low_order_1124", "compact_low_order_1124-fst.so"},
      {"a.b-c d", "a_b_c_d-fst.so"},
      {"\xc3\xa9t\xc3\xa9", "__t__-fst.so"},
      {"", "-fst.so"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reg->ConvertKeyToSoFilename(c.key), c.name) << c.key;
  }
}

// A register of its own, to show the generic table's rules.
class ToyRegister : public GenericRegister<std::string, int, ToyRegister> {
 public:
  // Called when the singleton is first built, so "built-in" is present before any test code calls
  // SetEntry.
  static void InitEntries(ToyRegister* reg) { reg->SetEntry("built-in", 7); }
  std::string ConvertKeyToSoFilename(const std::string& key) const override {
    return key + ".so";
  }
};

// The second SetEntry for "key" is ignored. A miss through GetEntry logs, returns 0 and stores
// nothing, because LookupEntry still returns nullptr afterwards.
TEST(GenericRegisterTest, FirstEntryWinsAndMissesAreNotStored) {
  ToyRegister* reg = ToyRegister::Singleton();
  EXPECT_EQ(reg, ToyRegister::Singleton());
  ASSERT_NE(reg->LookupEntry("built-in"), nullptr);
  EXPECT_EQ(*reg->LookupEntry("built-in"), 7);
  reg->SetEntry("key", 1);
  reg->SetEntry("key", 2);
  EXPECT_EQ(reg->GetEntry("key"), 1);
  CaptureStderr();
  EXPECT_EQ(reg->GetEntry("missing"), 0);
  EXPECT_EQ(GetCapturedStderr(), "ERROR: GenericRegister::GetEntry : 0\n");
  EXPECT_EQ(reg->LookupEntry("missing"), nullptr);
}

}  // namespace
}  // namespace nlp_fst
