/*
 * Tests the compiler, the printer and the UTF-8 conversions: the shape of the compiled acceptor,
 * round trips through each token mode, and for each failure the return value, the exact log line
 * and what is left in the output. Log lines are checked by capturing stderr. Since the compiler
 * and printer log at verbosity 1 or 2, the tests that expect those lines raise FLAGS_v for their
 * scope.
 */
#include "nlp/fst/lib/string.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/portable/compat/commandlineflags.h"

namespace nlp_fst {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Sets FLAGS_v for its lifetime and restores the saved level on destruction, so later tests keep
// their own verbosity.
class VerbosityScope {
 public:
  explicit VerbosityScope(int level) : saved_(FLAGS_v) { FLAGS_v = level; }
  ~VerbosityScope() { FLAGS_v = saved_; }

 private:
  int saved_;
};

TEST(StringCompilerTest, BytesCompileToALinearAcceptor) {
  const StringCompiler compiler(kByte);
  // The initial 7 checks that conversion clears the vector rather than appending to it.
  std::vector<int> labels = {7};
  ASSERT_TRUE(compiler.ConvertStringToLabels("abc", &labels));
  EXPECT_THAT(labels, ElementsAre(97, 98, 99));
  VectorFst<StdArc> fst;
  fst.AddState();  // Replaced.
  compiler.Compile(labels, &fst, TropicalWeight(2.5));
  EXPECT_EQ(4, fst.NumStates());
  EXPECT_EQ(0, fst.Start());
  EXPECT_EQ(std::vector<std::string>({"97:97 98:98 99:99"}),
            testing::PathStrings(fst));
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(TropicalWeight::Zero(), fst.Final(s));
    ArcIterator<Fst<StdArc>> aiter(fst, s);
    EXPECT_EQ(TropicalWeight::One(), aiter.Value().weight);
    EXPECT_EQ(s + 1, aiter.Value().nextstate);
  }
  EXPECT_EQ(TropicalWeight(2.5), fst.Final(3));

  // The empty string compiles to one state that is both start and final, and printing it replaces
  // "old" with nothing.
  ASSERT_TRUE(compiler.ConvertStringToLabels("", &labels));
  EXPECT_TRUE(labels.empty());
  compiler.Compile(labels, &fst, TropicalWeight::One());
  EXPECT_EQ(1, fst.NumStates());
  EXPECT_EQ(TropicalWeight::One(), fst.Final(0));
  StringPrinter printer(kByte);
  std::string out = "old";
  ASSERT_TRUE(printer(fst, &out));
  EXPECT_EQ("", out);

  // In byte mode a lone 0xE9 becomes label 233, while UTF-8 mode rejects the same byte as
  // truncated.
  ASSERT_TRUE(compiler.ConvertStringToLabels("\xE9", &labels));
  EXPECT_THAT(labels, ElementsAre(233));
}

TEST(StringCompilerTest, Utf8) {
  struct Case {
    std::string text;
    std::vector<int> labels;
  };
  const Case cases[] = {
      {"\xC3\xA9", {233}},
      {"\xE2\x82\xAC", {8364}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"a\xC0\x80", {97, 0}},  // Overlong forms decode as they stand.
      {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}},
  };
  const StringCompiler compiler(kUtf8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> labels;
    ASSERT_TRUE(compiler.ConvertStringToLabels(c.text, &labels));
    EXPECT_EQ(c.labels, labels);
    std::string back;
    ASSERT_TRUE(LabelsToUTF8String(labels, &back));
    // Only the overlong case is skipped, since its 0 re-encodes as the single byte 0x00 rather
    // than "\xC0\x80".
    if (c.labels[0] != 97) {
      EXPECT_EQ(c.text, back);
    }
  }
  // UTF8StringToLabels appends.
  std::vector<int> labels = {1};
  ASSERT_TRUE(UTF8StringToLabels("b", &labels));
  EXPECT_THAT(labels, ElementsAre(1, 98));
}

TEST(StringCompilerTest, MalformedUtf8Fails) {
  struct Case {
    std::string text;
    std::vector<int> kept;
    const char* message;
  };
  // In each case the labels decoded before the bad sequence are expected to stay, such as 97 in
  // "a\xE9".
  const Case cases[] = {
      {"\x80",
       {},
       "ERROR: UTF8StringToLabels: continuation byte as lead byte\n"},
      {"a\xE9",
       {97},
       "ERROR: UTF8StringToLabels: truncated utf-8 byte sequence\n"},
      {"\xE2\x82",
       {},
       "ERROR: UTF8StringToLabels: truncated utf-8 byte sequence\n"},
      {"\xC3z",
       {},
       "ERROR: UTF8StringToLabels: missing/invalid continuation byte\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> labels;
    CaptureStderr();
    EXPECT_FALSE(UTF8StringToLabels(c.text, &labels));
    EXPECT_EQ(c.message, GetCapturedStderr());
    EXPECT_EQ(c.kept, labels);
  }
}

TEST(StringCompilerTest, LabelsToUtf8) {
  std::string out = "old";
  ASSERT_TRUE(LabelsToUTF8String({0x1F600, 0, 0x7FF}, &out));
  // Label 0 encodes to a NUL byte, so the expected string is built with an explicit length of 7.
  EXPECT_EQ(std::string("\xF0\x9F\x98\x80\0\xDF\xBF", 7), out);
  CaptureStderr();
  out = "old";
  // The failing label comes after 65, and "old" still holds afterwards, because the encoding goes
  // into a local string first.
  EXPECT_FALSE(LabelsToUTF8String({65, -1}, &out));
  EXPECT_EQ("ERROR: LabelsToUTF8String: Invalid character found: -1\n",
            GetCapturedStderr());
  EXPECT_EQ("old", out);
}

TEST(StringCompilerTest, SymbolFields) {
  struct Case {
    std::string text;
    bool negative;
    bool ok;
    std::vector<int> labels;
  };
  const Case cases[] = {
      {"12 7\n3", false, true, {12, 7, 3}},
      {"  12\t\t7  ", false, true, {12, 7}},
      {"12a", false, false, {}},
      {"5 -4", false, false, {5}},
      {"5 -4", true, true, {5, -4}},
      {"99999999999", false, false, {}},
  };
  VerbosityScope verbose(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StringCompiler compiler(kSymbol, nullptr, -1, c.negative);
    std::vector<int> labels;
    CaptureStderr();
    EXPECT_EQ(c.ok, compiler.ConvertStringToLabels(c.text, &labels));
    const std::string log = GetCapturedStderr();
    if (!c.ok) {
      EXPECT_THAT(log, HasSubstr("Bad label integer = \""));
    }
    EXPECT_EQ(c.labels, labels);
  }

  SymbolTable symbols("names");
  symbols.AddSymbol("<eps>", 0);
  symbols.AddSymbol("one", 1);
  symbols.AddSymbol("two", 2);
  std::vector<int> labels;
  EXPECT_TRUE(StringCompiler(kSymbol, &symbols)
                  .ConvertStringToLabels("two one", &labels));
  EXPECT_THAT(labels, ElementsAre(2, 1));
  CaptureStderr();
  EXPECT_FALSE(StringCompiler(kSymbol, &symbols)
                   .ConvertStringToLabels("one three", &labels));
  EXPECT_EQ(
      "INFO: StringCompiler::ConvertSymbolToLabel: Symbol \"three\" is not "
      "mapped to any integer label, symbol table = names\n",
      GetCapturedStderr());
  // With unknown label 9, the missing "three" maps to 9 instead of failing.
  EXPECT_TRUE(StringCompiler(kSymbol, &symbols, 9)
                  .ConvertStringToLabels("one three", &labels));
  EXPECT_THAT(labels, ElementsAre(1, 9));

  VectorFst<StdArc> fst;
  StringCompiler(kSymbol).Compile({2, 1, 2}, &fst, TropicalWeight::One());
  std::string out;
  ASSERT_TRUE(StringPrinter(kSymbol, &symbols)(fst, &out));
  // The spaces between the names rely on the field-separator flag ending in a space.
  EXPECT_EQ("two one two", out);
  ASSERT_TRUE(StringPrinter(kSymbol)(fst, &out));
  EXPECT_EQ("2 1 2", out);
  StringCompiler(kSymbol).Compile({2, 7}, &fst, TropicalWeight::One());
  out = "old";
  // Label 7 is not in the table, so printing fails.
  EXPECT_FALSE(StringPrinter(kSymbol, &symbols)(fst, &out));
}

TEST(StringPrinterTest, PrintsTheOutputSideOfOnePath) {
  StringPrinter printer(kByte);
  std::string out;
  const VectorFst<StdArc> hi = testing::MakeFst(
      4, 0, {{0, 1, 104, 0, 1}, {1, 2, 0, 0, 2}, {2, 3, 0x169, 0, 3}},
      {{3, 0}});
  ASSERT_TRUE(printer(hi, &out));
  // The printer emits the third entries of the arcs (104, 0, 0x169), not the second. Label 0 is
  // printed as a byte, not skipped.
  EXPECT_EQ(std::string("h\0i", 3), out);  // The low 8 bits of 0x169.
  StringPrinter utf8(kUtf8);
  ASSERT_TRUE(utf8(hi, &out));
  // 0x169 encodes as 0xC0 | (0x169 >> 6) = 0xC5, then 0x80 | 0x29 = 0xA9.
  EXPECT_EQ(std::string("h\0\xC5\xA9", 4), out);
}

TEST(StringPrinterTest, NotAStringLeavesTheOutput) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
  };
  VectorFst<StdArc> no_start;
  no_start.AddState();
  const Case cases[] = {
      {"no start", no_start},
      {"two arcs", testing::MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 2, 2, 0, 2}},
                                    {{1, 0}, {2, 0}})},
      {"dead end", testing::MakeFst(2, 0, {{0, 1, 1, 0, 1}})},
      {"cycle", testing::MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 0}})},
      {"self loop", testing::MakeFst(1, 0, {{0, 1, 1, 0, 0}})},
  };
  // Each case fails inside FstToLabels, whose own lines are at verbosity 2, so at level 1 only the
  // operator() line is captured.
  VerbosityScope verbose(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringPrinter printer(kByte);
    std::string out = "old";
    CaptureStderr();
    EXPECT_FALSE(printer(c.fst, &out));
    EXPECT_EQ("INFO: StringPrinter::operator(): Fst is not a string.\n",
              GetCapturedStderr());
    EXPECT_EQ("old", out);
  }
}

}  // namespace
}  // namespace nlp_fst
