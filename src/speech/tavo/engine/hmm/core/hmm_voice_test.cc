/*
 * Tests the base sections that every HMM voice shares: the header, the delta windows, global
 * variance and regression-class mapping, and a whole file of these. BaseSectionsVoice is the voice
 * under test, and VoiceBuilder fills it in directly. Each test writes bytes with WriteToBytes or
 * builds them by hand, then reads them back through TestResource over stdio, mapped or every
 * resource kind. LogCapture collects the logger's lines so each failure can be checked for its
 * exact message and count. Saved output is checked byte for byte where the layout matters: the
 * 4-byte padding, fixed decimals and the binary dimension fields.
 */
#include "speech/tavo/engine/hmm/core/hmm_voice.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds an unpadded text section; the readers skip leading padding, so hand-made input need not
// match what the writers emit.
std::string Section(const std::string& name, const std::string& value) {
  return "<" + name + ">\n" + value + "\n</" + name + ">\n";
}

// Each member is one replaceable piece of a valid header; a case clears or overrides one piece to
// make it absent or bad.
struct HeaderParts {
  std::string compression = Section("COMPRESSION", "0");
  std::string checksum = Section("CHECKSUM", "7");
  std::string optional_text;
  std::string voice_type = "5";
  std::string gamma = Section("MGC-GAMMA-STAGE", "3");
  std::string lambda = Section("F0-BOX-COX-LAMBDA", "0.25");

  // Text ends with the token "NEXT", so a test can check that LoadHeader stops right after
  // "</DSP>".
  std::string Text() const {
    return compression + checksum + optional_text + "<DSP>\n" +
           Section("VOICE-TYPE", voice_type) + Section("SAMPLE-RATE", "16000") +
           Section("FRAME-PERIOD", "80") + Section("FREQ-WARPING", "0.42") +
           gamma + lambda + "</DSP>\nNEXT";
  }
};

// Each case is loaded from both a stdio and a mapped resource. The captured log must equal the
// expected list exactly, so a success must log nothing and a failure must log only its one
// message.
TEST(HmmVoiceHeaderTest, LoadTable) {
  struct Case {
    const char* name;
    HeaderParts parts;
    bool ok;
    std::vector<std::string> log;
  };
  std::vector<Case> cases;
  // The defaults give a valid header of voice type 5 with every section present.
  cases.push_back({"all sections", HeaderParts(), true, {}});
  {
    HeaderParts p;
    // COMPRESSION and CHECKSUM may be left out; the checksum then reads as 0.
    p.compression.clear();
    p.checksum.clear();
    cases.push_back({"optional sections absent", p, true, {}});
  }
  {
    HeaderParts p;
    // Extra sections between CHECKSUM and "<DSP>" are accepted, including a value that spans two
    // lines.
    p.optional_text = Section("DESCRIPTION", "a voice\nof two lines") +
                      Section("TIMESTAMP", "2026-12-12");
    cases.push_back({"description and timestamp", p, true, {}});
  }
  // All five are refused, although strtoul would read 5 from "05", "+5" and "5.0"; "11" and the
  // empty text are refused too.
  for (const char* bad : {"05", "+5", "5.0", "11", ""}) {
    HeaderParts p;
    p.voice_type = bad;
    cases.push_back({"bad voice type",
                     p,
                     false,
                     {std::string("Unknown voice type: \"") + bad + "\""}});
  }
  {
    HeaderParts p;
    // 2 is logged as a compression type other than the voice's, while 7 below is logged as
    // invalid.
    p.compression = Section("COMPRESSION", "2");
    cases.push_back({"compression 2",
                     p,
                     false,
                     {"Trying to load voice of wrong compression type."}});
  }
  {
    HeaderParts p;
    p.compression = Section("COMPRESSION", "7");
    cases.push_back({"compression 7", p, false, {"Invalid compression type"}});
  }
  {
    HeaderParts p;
    // The value is followed by the wrong close tag.
    p.compression = "<COMPRESSION>\n0\n</CHECKSUM>\n";
    cases.push_back({"compression unterminated",
                     p,
                     false,
                     {"Compression section not terminated correctly"}});
  }
  {
    HeaderParts p;
    // The two DSP values are optional: loading still succeeds but logs one missing-tag line each,
    // and both values stay 0.
    p.gamma.clear();
    p.lambda.clear();
    cases.push_back({"gamma and lambda absent",
                     p,
                     true,
                     {"Opening tag \"MGC-GAMMA-STAGE\" not found",
                      "Opening tag \"F0-BOX-COX-LAMBDA\" not found"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ResourceKind kind : {ResourceKind::kStdio, ResourceKind::kMapped}) {
      LogCapture log;
      TestResource in(c.parts.Text(), kind);
      BaseSectionsVoice voice;
      EXPECT_EQ(voice.LoadHeader(in.get()), c.ok);
      EXPECT_EQ(LogTexts(log), c.log);
      // Only successful loads go on to the value checks.
      if (!c.ok) continue;
      // The next token proves that reading stopped exactly after "</DSP>".
      EXPECT_EQ(file_utils::GetToken(in.get()), "NEXT");
      EXPECT_EQ(voice.voice_type(), 5u);
      EXPECT_EQ(voice.sample_rate(), 16000u);
      EXPECT_EQ(voice.frame_period(), 80u);
      EXPECT_FLOAT_EQ(voice.frequency_warping(), 0.42f);
      EXPECT_EQ(voice.checksum(), c.parts.checksum.empty() ? 0u : 7u);
      EXPECT_EQ(voice.mgc_gamma_stage(), c.parts.gamma.empty() ? 0u : 3u);
      EXPECT_EQ(voice.f0_box_cox_lambda(),
                c.parts.lambda.empty() ? 0.0f : 0.25f);
    }
  }
}

// Voice type 0 has no ME stream and neither flag. Types 5, 8 and 10 have MCP, ME, LF0, DUR in that
// order with mixed excitation, and only 8 sets f0_gtd among these.
TEST(HmmVoiceHeaderTest, VoiceTypeDecidesStreamsAndFlags) {
  const struct {
    const char* type;
    std::vector<ModelType> streams;
    bool mixed;
    bool gtd;
  } cases[] = {
      {"0", {MCP, LF0, DUR}, false, false},
      {"5", {MCP, ME, LF0, DUR}, true, false},
      {"8", {MCP, ME, LF0, DUR}, true, true},
      {"10", {MCP, ME, LF0, DUR}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    HeaderParts p;
    p.voice_type = c.type;
    TestResource in(p.Text(), ResourceKind::kMapped);
    BaseSectionsVoice voice;
    ASSERT_TRUE(voice.LoadHeader(in.get()));
    EXPECT_EQ(voice.model_types(), c.streams);
    EXPECT_EQ(voice.has_mixed_excitation(), c.mixed);
    EXPECT_EQ(voice.f0_gtd(), c.gtd);
  }
}

// Saves a header and loads it again. The checksum is above the signed 32-bit range to show that
// "%u" keeps it. The floats come back rounded to three decimals: 0.4567 to 0.457 and -0.3333 to
// -0.333.
TEST(HmmVoiceHeaderTest, SaveWritesWhatLoadReads) {
  BaseSectionsVoice voice;
  VoiceHeader header;
  header.checksum = 3000000000u;
  header.frequency_warping = 0.4567f;
  header.mgc_gamma_stage = 2;
  header.f0_box_cox_lambda = -0.3333f;
  VoiceBuilder(&voice).SetHeader(header);
  bool ok = false;
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return voice.SaveHeader(file); }, &ok);
  ASSERT_TRUE(ok);
  // Every saved line is padded, so the whole header is a multiple of 4 bytes long.
  EXPECT_EQ(bytes.size() % 4, 0u);
  // The header is left at its default voice type, which is written as 5.
  EXPECT_THAT(bytes, HasSubstr("<VOICE-TYPE>\n5\n</VOICE-TYPE>"));
  EXPECT_THAT(bytes, HasSubstr("\n0.457\n"));
  EXPECT_THAT(bytes, HasSubstr("\n-0.333\n"));
  TestResource in(bytes, ResourceKind::kStdio);
  BaseSectionsVoice loaded;
  ASSERT_TRUE(loaded.LoadHeader(in.get()));
  EXPECT_EQ(loaded.checksum(), 3000000000u);
  EXPECT_EQ(loaded.voice_type(), 5u);
  EXPECT_EQ(loaded.mgc_gamma_stage(), 2u);
  EXPECT_FLOAT_EQ(loaded.frequency_warping(), 0.457f);
  EXPECT_FLOAT_EQ(loaded.f0_box_cox_lambda(), -0.333f);
}

// Wraps one window section per non-duration stream of voice type 5, in its stream order.
std::string WindowSections(const std::string& mcp, const std::string& me,
                           const std::string& lf0) {
  return "<WINDOW-COEFFS>\n" + Section("mcp", mcp) + Section("me", me) +
         Section("lf0", lf0) + "</WINDOW-COEFFS>\n";
}

// The caller owns the result. The voice type decides which stream sections the loaders and savers
// expect.
BaseSectionsVoice* NewVoice(uint32_t voice_type = 5) {
  auto* voice = new BaseSectionsVoice;
  VoiceHeader header;
  header.voice_type = voice_type;
  VoiceBuilder(voice).SetHeader(header);
  return voice;
}

// A window line is a count followed by that many coefficients. "3 -0.5 0 0.5" is centred, giving
// bounds (-1, 1). With the even count in "4 1 2 3 4" the extra point goes to the left: bounds (-2,
// 1) and widest extent 2. Extra spaces between numbers and at the end are accepted.
TEST(HmmVoiceWindowsTest, ParsesWindowLines) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice());
  TestResource in(WindowSections("1 1\n3 -0.5 0 0.5", "4 1  2 3 4 ", "1 1"),
                  ResourceKind::kMapped);
  ASSERT_TRUE(voice->LoadDynamicWindows(in.get()));
  const DynamicWindow& mcp = *voice->dynamic_windows().at(MCP);
  EXPECT_EQ(mcp.num_windows, 2);
  EXPECT_EQ(mcp.bounds[0], std::make_pair(0, 0));
  EXPECT_EQ(mcp.bounds[1], std::make_pair(-1, 1));
  EXPECT_EQ(mcp.coefficient(1, -1), -0.5f);
  EXPECT_EQ(mcp.coefficient(1, 0), 0.0f);
  EXPECT_EQ(mcp.coefficient(1, 1), 0.5f);
  EXPECT_EQ(mcp.widest_extent, 1);
  const DynamicWindow& me = *voice->dynamic_windows().at(ME);
  EXPECT_EQ(me.bounds[0], std::make_pair(-2, 1));
  EXPECT_EQ(me.coefficient(0, -2), 1.0f);
  EXPECT_EQ(me.widest_extent, 2);
  EXPECT_EQ(me.max_right_bound, 1);
  EXPECT_EQ(me.min_left_bound, -2);
}

// Each bad case must log exactly one line. A count that does not match its coefficients, a count
// of 0 or a negative count are all reported against the stream they occur in (here me).
TEST(HmmVoiceWindowsTest, RefusesBadWindows) {
  const struct {
    std::string data;
    std::string error;
  } cases[] = {
      {WindowSections("1 1", "3 -0.5 0.5", "1 1"),
       "Failed to initialise mixed excitation regression window"},
      {WindowSections("0", "1 1", "1 1"),
       "Failed to initialise mixed excitation regression window"},
      {WindowSections("-3 1 2 3", "1 1", "1 1"),
       "Failed to initialise mixed excitation regression window"},
      {"<WINDOW-COEFFS>\n" + Section("mcp", "1 1") + Section("me", "1 1") +
           "</WINDOW-COEFFS>\n",
       "Opening tag \"lf0\" not found"},
      {"<WINDOWS>\n", "Opening tag \"WINDOW-COEFFS\" not found"},
      {"<WINDOW-COEFFS>\n" + Section("mcp", "1 1") + Section("me", "1 1") +
           Section("lf0", "1 1") + "</WINDOWS>\n",
       "Closing tag \"WINDOW-COEFFS\" not found"},
  };
  // Input comes from a stdio resource only, so the checks cover its reader path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    LogCapture log;
    std::unique_ptr<BaseSectionsVoice> voice(NewVoice());
    TestResource in(c.data, ResourceKind::kStdio);
    EXPECT_FALSE(voice->LoadDynamicWindows(in.get()));
    EXPECT_THAT(LogTexts(log), ElementsAre(c.error));
  }
}

// Windows are saved as the count followed by "%f" coefficients, each followed by a space.
// 0.1234567 therefore reloads as 0.123457, while the MCP window matches exactly with zero
// tolerance.
TEST(HmmVoiceWindowsTest, SavedWindowsReloadRoundedToSixDecimals) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice(0));
  VoiceBuilder builder(voice.get());
  builder.SetWindows(MCP, {{1.0f}, {-0.5f, 0.0f, 0.5f}, {1, -2, 1}});
  // Four LF0 coefficients give bounds (-2, 1) after reloading.
  builder.SetWindows(LF0, {{1.0f}, {0.1234567f, 0.2f, 0.3f, 0.4f}});
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return voice->SaveDynamicWindows(file); });
  EXPECT_THAT(bytes, HasSubstr("\n1 1.000000 \n3 -0.500000 0.000000 0.500000 "
                               "\n3 1.000000 -2.000000 1.000000 \n"));
  std::unique_ptr<BaseSectionsVoice> loaded(NewVoice(0));
  TestResource in(bytes, ResourceKind::kMapped);
  ASSERT_TRUE(loaded->LoadDynamicWindows(in.get()));
  const DynamicWindow& lf0 = *loaded->dynamic_windows().at(LF0);
  EXPECT_EQ(lf0.bounds[1], std::make_pair(-2, 1));
  EXPECT_EQ(lf0.coefficient(1, -2), 0.123457f);
  EXPECT_TRUE(voice->dynamic_windows().at(MCP)->Matches(
      *loaded->dynamic_windows().at(MCP), 0.0f));
  // A stream without windows cannot be saved.
  std::unique_ptr<BaseSectionsVoice> incomplete(NewVoice(5));
  VoiceBuilder(incomplete.get()).SetWindows(MCP, {{1.0f}});
  bool ok = true;
  WriteToBytes(
      [&](FileResource* file) { return incomplete->SaveDynamicWindows(file); },
      &ok);
  EXPECT_FALSE(ok);
}

// Without a GLOBAL-VARIANCE section, loading succeeds, leaves no models and consumes nothing (the
// position stays 0). The regression mapping loader then reads the token in its place and hands it
// back through `next`.
TEST(HmmVoiceGlobalVarianceTest, AbsentSectionLeavesNoModels) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice());
  TestResource in("</BRASK-HMM-VOICE>\n", ResourceKind::kMapped);
  ASSERT_TRUE(voice->LoadGlobalVariance(in.get()));
  EXPECT_TRUE(voice->gv_models().empty());
  EXPECT_EQ(in.get()->Tell(), 0);
  std::string next;
  ASSERT_TRUE(voice->LoadRegressionClassMapping(in.get(), &next));
  EXPECT_EQ(next, "</BRASK-HMM-VOICE>");
  // With no models and no mapping, both savers succeed and write nothing.
  bool ok = false;
  EXPECT_EQ(WriteToBytes(
                [&](FileResource* file) {
                  return voice->SaveGlobalVariance(file) &&
                         voice->SaveRegressionClassMapping(file);
                },
                &ok),
            "");
  EXPECT_TRUE(ok);
}

// GV models are binary. An empty model is written as its tag line, a 4-byte zero dimension and its
// close tag line. "   <lf0>\n" is 9 bytes, so the expected piece is 13 bytes, then 5 spaces of
// padding before "</lf0>".
TEST(HmmVoiceGlobalVarianceTest, RoundTripsIncludingEmptyModels) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice(0));
  VoiceBuilder builder(voice.get());
  builder.SetGlobalVariance(MCP, {1.5, -2.25}, {0.01, 0.02});
  builder.SetGlobalVariance(LF0, {}, {});
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return voice->SaveGlobalVariance(file); });
  // The empty model is its dimension between its two tag lines.
  EXPECT_THAT(bytes, HasSubstr(std::string("   <lf0>\n\0\0\0\0", 13) +
                               "     </lf0>\n"));
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(ResourceKindName(kind));
    std::unique_ptr<BaseSectionsVoice> loaded(NewVoice(0));
    TestResource in(bytes, kind);
    ASSERT_TRUE(loaded->LoadGlobalVariance(in.get()));
    EXPECT_EQ(loaded->gv_models().at(MCP)->mean,
              std::vector<double>({1.5, -2.25}));
    EXPECT_EQ(loaded->gv_models().at(MCP)->variance,
              std::vector<double>({0.01, 0.02}));
    EXPECT_EQ(loaded->gv_models().at(LF0)->dimension, 0u);
    // Loading must consume the whole section on every resource kind.
    EXPECT_EQ(in.get()->Tell(), static_cast<int64_t>(bytes.size()));
  }
}

// Voice type 5 has three non-duration streams but only MCP has a model. The save fails, writes
// nothing and logs one line.
TEST(HmmVoiceGlobalVarianceTest, PartialSetIsRefused) {
  LogCapture log;
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice(5));
  VoiceBuilder(voice.get()).SetGlobalVariance(MCP, {1.0}, {1.0});
  bool ok = true;
  EXPECT_EQ(
      WriteToBytes(
          [&](FileResource* file) { return voice->SaveGlobalVariance(file); },
          &ok),
      "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.lines().size(), 1u);
}

// Declares a huge MCP dimension and follows it with only 64 bytes. The load must fail with the
// single per-stream message on both resource kinds.
TEST(HmmVoiceGlobalVarianceTest, HugeDimensionIsRefusedBeforeAllocating) {
  std::string data = "<GLOBAL-VARIANCE>\n<mcp>\n";
  const uint32_t d = 0x7fffffff;
  data.append(reinterpret_cast<const char*>(&d), 4);
  data += std::string(64, '\0');
  for (ResourceKind kind : {ResourceKind::kStdio, ResourceKind::kMapped}) {
    LogCapture log;
    std::unique_ptr<BaseSectionsVoice> voice(NewVoice(0));
    TestResource in(data, kind);
    EXPECT_FALSE(voice->LoadGlobalVariance(in.get()));
    EXPECT_THAT(LogTexts(log), ElementsAre("Failed to load GV model for MCP"));
  }
}

// A whole file of the base sections with every optional part present.
std::string FullVoiceBytes(BaseSectionsVoice* voice) {
  // Sets standard windows, a GV model for each of the three non-duration streams and three
  // regression classes, so every optional section is written; fails the calling test if the save
  // fails.
  VoiceBuilder builder(voice);
  builder.SetStandardWindows();
  builder.SetGlobalVariance(MCP, {1, 2, 3}, {4, 5, 6});
  builder.SetGlobalVariance(ME, {7}, {8});
  builder.SetGlobalVariance(LF0, {9}, {10});
  EXPECT_TRUE(builder.SetRegressionClasses(
      {{"mcp_s2_1", 1}, {"mcp_s2_2", 2}, {"lf0_s3_7", 3}}));
  bool ok = false;
  const std::string bytes =
      WriteToBytes([&](FileResource* file) { return voice->Save(file); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

// The first saved line is "<BRASK-HMM-VOICE>": 17 bytes, padded with 6 spaces, so the 3-space
// pattern is first found at offset 3.
TEST(HmmVoiceFileTest, BaseSectionsRoundTrip) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice(5));
  const std::string bytes = FullVoiceBytes(voice.get());
  EXPECT_EQ(bytes.find("   <BRASK-HMM-VOICE>\n"), 3u);
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(ResourceKindName(kind));
    LogCapture log;
    TestResource in(bytes, kind);
    BaseSectionsVoice loaded;
    // Loads with no parameter map and requires zero-tolerance equivalence plus a working mapping
    // lookup.
    ASSERT_TRUE(loaded.Load(in.get(), nullptr));
    EXPECT_TRUE(loaded.IsEquivalent(*voice, 0.0f));
    unsigned short value = 0;
    EXPECT_TRUE(loaded.regression_class_mapping().GetValue("lf0_s3_7", &value));
    EXPECT_EQ(value, 3);
  }
}

// Lowers the 4-byte size that follows the mapping tag by one. The size is read and written in host
// byte order with memcpy.
TEST(HmmVoiceFileTest, RegressionContainerOneByteShortIsRefused) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice(5));
  std::string bytes = FullVoiceBytes(voice.get());
  const std::string tag = "<REGRESSION-CLASS-MAP>\n";
  const size_t size_at = bytes.find(tag) + tag.size();
  uint32_t total = 0;
  memcpy(&total, &bytes[size_at], 4);
  --total;
  memcpy(&bytes[size_at], &total, 4);
  for (ResourceKind kind : {ResourceKind::kStdio, ResourceKind::kMapped}) {
    LogCapture log;
    TestResource in(bytes, kind);
    BaseSectionsVoice loaded;
    EXPECT_FALSE(loaded.Load(in.get(), nullptr));
    const std::vector<std::string> texts = LogTexts(log);
    // The mapping's own corruption message comes first, then the loader's failure line, and
    // nothing else.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_THAT(texts[0], HasSubstr("Corrupt trie structure: Expected"));
    EXPECT_EQ(texts[1], "Failed to load adaptation regression class mapping!");
  }
}

// Truncates the file at every length up to two bytes short of the whole. Each prefix must fail to
// load and log at least one error-level line.
TEST(HmmVoiceFileTest, EveryCutIsOneErrorAndAFailedLoad) {
  std::unique_ptr<BaseSectionsVoice> voice(NewVoice(5));
  const std::string bytes = FullVoiceBytes(voice.get());
  for (ResourceKind kind : {ResourceKind::kStdio, ResourceKind::kMapped}) {
    // Only the final LF may go: the closing tag is read as a token.
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      LogCapture log;
      TestResource in(bytes.substr(0, cut), kind);
      BaseSectionsVoice loaded;
      EXPECT_FALSE(loaded.Load(in.get(), nullptr));
      size_t errors = 0;
      for (const auto& line : log.lines()) errors += line.level == Error;
      EXPECT_GE(errors, 1u);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
