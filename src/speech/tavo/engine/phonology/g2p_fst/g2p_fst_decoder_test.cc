/*
 * Tests G2pFstDecoder on FSTs that MakeG2pFst builds from rule files under TAVO_TESTDATA_DIR. Each
 * FST is serialized, written to a temporary file and loaded through a SimpleFileResource. The
 * fixture clears FLAGS_fst_error_fatal for each test, so FST read errors are reported rather than
 * fatal, and TearDown restores the saved value. The cases cover decoding results, unknown
 * graphemes, an output constraint that rejects everything, Korean jamo decomposition, damaged
 * files, a path label missing from the phoneme table and malformed rule lines.
 */
#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"

namespace speech {
namespace tavo {
namespace {

using nlp_fst::StdArc;
using nlp_fst::VectorFst;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::string ReadTestData(const std::string& relative) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(std::string(TAVO_TESTDATA_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FileOf(const VectorFst<StdArc>& fst) {
  std::ostringstream strm;
  // Writes the header and both symbol tables, since Load takes the grapheme and phoneme tables
  // from the file.
  EXPECT_TRUE(
      fst.Write(strm, nlp_fst::FstWriteOptions("g2p", true, true, true, true)));
  return strm.str();
}

class G2pFstDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_fatal_ = FLAGS_fst_error_fatal;
    FLAGS_fst_error_fatal = false;
  }
  void TearDown() override { FLAGS_fst_error_fatal = saved_fatal_; }

  // A decoder over the G2P FST whose file holds `contents`.
  std::unique_ptr<G2pFstDecoder> Load(const std::string& contents,
                                      bool expect_ok = true) {
    TempFile file(contents);
    SimpleFileResource resource;
    EXPECT_TRUE(
        resource.Get(file.path(), FileResource::kRead, FileResource::kNoHint));
    // The decoder is built from params_ as it stands at this call, so a test must set params_
    // before loading.
    auto decoder = std::make_unique<G2pFstDecoder>(params_);
    // The decoder is returned even when Load fails, so the failure tests can still check that
    // decoding is refused.
    EXPECT_EQ(decoder->Load(&resource), expect_ok);
    return decoder;
  }

  std::unique_ptr<G2pFstDecoder> LoadRules(const std::string& relative,
                                           bool jamo) {
    // With `jamo` true, the rule graphemes become jamo, which matches the Korean decoder's input.
    const auto fst = MakeG2pFst(ReadTestData(relative), jamo);
    EXPECT_NE(fst, nullptr);
    return Load(FileOf(*fst));
  }

  TreeMap params_;
  bool saved_fatal_ = true;
};

TEST_F(G2pFstDecoderTest, DecodesSpellings) {
  const auto decoder = LoadRules("g2p_fst/en_rules.txt", false);
  struct Case {
    std::string spelling;
    std::vector<std::string> phonemes;
  } cases[] = {
      {"that", {"th", "ae", "t"}},  // "th" (1.5) beats t + h (2).
      {"box", {"b", "ao", "k s"}},  // One symbol for two phonemes.
      {"bone", {"b", "ao", "n"}},   // The final e is silent.
      {"b?o-b", {"b", "ao", "b"}},  // Unknown graphemes are skipped.
      {"Bob", {"b", "ao", "b"}},    // Capitals fall back to lower case.
      {"", {}},                     // The empty string maps to nothing.
      {"?!", {}},                   // So does a spelling of unknowns.
      {"o'", {"ao"}},               // An epsilon output vanishes.
  };
  for (const Case& c : cases) {
    // Starts with "keep" to check that decoding appends and keeps earlier elements.
    std::vector<std::string> phonemes = {"keep"};
    ASSERT_TRUE(decoder->DecodeSingleBest(c.spelling, true, nullptr, &phonemes))
        << c.spelling;
    std::vector<std::string> expected = {"keep"};
    expected.insert(expected.end(), c.phonemes.begin(), c.phonemes.end());
    EXPECT_THAT(phonemes, ElementsAreArray(expected)) << c.spelling;
  }
}

TEST_F(G2pFstDecoderTest, UnknownGraphemeWithoutSkippingFails) {
  const auto decoder = LoadRules("g2p_fst/en_rules.txt", false);
  LogCapture log;
  std::vector<std::string> phonemes = {"keep"};
  EXPECT_FALSE(decoder->DecodeSingleBest("b?b", false, nullptr, &phonemes));
  EXPECT_THAT(phonemes, ElementsAre("keep"));
  // With skipping off, the first unknown "?" stops the call after exactly two error lines, and
  // nothing is appended.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text,
            "spelling \"b?b\": Symbol \"?\" has negative ID (invalid) !");
  EXPECT_EQ(log.lines()[1].text,
            "fst_g2p: Failed to construct input acceptor for \"b?b\"");
}

TEST_F(G2pFstDecoderTest, OutputConstraintThatRejectsAllGivesNothing) {
  const auto decoder = LoadRules("g2p_fst/en_rules.txt", false);
  VectorFst<StdArc> reject;  // One non-final state.
  reject.AddState();
  reject.SetStart(0);
  std::vector<std::string> phonemes;
  // Having no accepted path still counts as success.
  EXPECT_TRUE(decoder->DecodeSingleBest("bob", true, &reject, &phonemes));
  EXPECT_THAT(phonemes, IsEmpty());
}

TEST_F(G2pFstDecoderTest, HangulIsDecomposedOnlyForKorean) {
  // Only "ko-KR" decomposes. With "ko" or no language, the spelling's syllables are looked up
  // whole, miss the jamo-only grapheme table and are skipped, so nothing comes out.
  for (const char* language : {"ko-KR", "ko", ""}) {
    // Clears the language left by the previous round, so the empty case runs without a "language"
    // key.
    params_.clear();
    if (*language != '\0') {
      ASSERT_TRUE(TreeMap::StringToTreeMap(
          std::string("language \"") + language + "\" ;", &params_, nullptr));
    }
    const auto decoder = LoadRules("g2p_fst/ko_rules.txt", true);
    std::vector<std::string> phonemes;
    ASSERT_TRUE(decoder->DecodeSingleBest("\xED\x95\x9C\xEA\xB0\x80", true,
                                          nullptr, &phonemes));
    if (std::string(language) == "ko-KR") {
      EXPECT_THAT(phonemes, ElementsAre("h a n", "k a"));
    } else {
      EXPECT_THAT(phonemes, IsEmpty()) << language;
    }
  }
}

TEST_F(G2pFstDecoderTest, BadFilesFailToLoad) {
  const auto fst = MakeG2pFst(ReadTestData("g2p_fst/en_rules.txt"), false);
  ASSERT_NE(fst, nullptr);
  const std::string good = FileOf(*fst);
  // Copies of the good FST, each broken one way, so every case fails a different check in Load.
  VectorFst<StdArc> no_outputs(*fst);
  no_outputs.SetOutputSymbols(nullptr);
  VectorFst<StdArc> no_inputs(*fst);
  no_inputs.SetInputSymbols(nullptr);
  VectorFst<StdArc> wide(*fst);
  // The key 1 << 33, which is 8589934592, passes the 32-bit limit that Load checks.
  wide.MutableInputSymbols()->AddSymbol("z", int64_t{1} << 33);
  struct Case {
    std::string contents;
    std::string message;
  } cases[] = {
      {good.substr(0, good.size() / 2), "fst_g2p: FST not loaded from file."},
      {"garbage", "fst_g2p: FST not loaded from file."},
      {FileOf(no_inputs), "fst_g2p: FST does not contain grapheme symbols."},
      {FileOf(no_outputs), "fst_g2p: FST does not contain phoneme symbols."},
      {FileOf(wide), "fst_g2p: grapheme key 8589934592 does not fit a label."},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const auto decoder = Load(c.contents, false);
    std::vector<std::string> phonemes;
    EXPECT_FALSE(decoder->DecodeSingleBest("bob", true, nullptr, &phonemes));
    bool found = false;
    // Other lines may be logged by the FST library, so the test only looks for the expected one
    // among them.
    for (const auto& line : log.lines()) found |= line.text == c.message;
    EXPECT_TRUE(found) << c.message;
  }
}

TEST_F(G2pFstDecoderTest, PathLabelMissingFromPhonemeTableFails) {
  auto fst = MakeG2pFst("b\tb\t1\no\tao\t1\n", false);
  ASSERT_NE(fst, nullptr);
  // Grapheme key 1 is "b", the first symbol after "<eps>". This arc from the loop state outputs
  // 77, a key missing from the phoneme table, at 0.1, which is cheaper than the rule's 1, so the
  // best path for "bo" takes it.
  fst->AddArc(0, StdArc(1, 77, nlp_fst::TropicalWeight(0.1F), 0));
  const auto decoder = Load(FileOf(*fst));
  LogCapture log;
  std::vector<std::string> phonemes;
  EXPECT_FALSE(decoder->DecodeSingleBest("bo", true, nullptr, &phonemes));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().text,
            "fst_g2p: Arc 77 has no corresponding output symbol");
}

TEST(G2pRulesTest, MalformedLinesAreRefused) {
  for (const char* rules :
       {"a\tb\n", "\tb\t1\n", "a\tb\tx\n", "\xFF\tb\t1\n"}) {
    LogCapture log;
    EXPECT_EQ(MakeG2pFst(rules, false), nullptr) << rules;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
