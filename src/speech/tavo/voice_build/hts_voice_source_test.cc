/*
 * Checks ReadHtsVoice against a small valid source. SmallHtsSource builds it as editable arrays
 * and WriteHtsSource turns it into file bytes. The first test reads the good source field by
 * field, then shows that window text accepts any white space and that the checksum follows the
 * bytes. The second damages one part per case and expects a refusal whose last error line names
 * the key or block. The third feeds prefixes cut around piece boundaries and randomly mutated
 * copies, and each read must return.
 */
#include "speech/tavo/voice_build/hts_voice_source.h"

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/voice_build/hts_voice_for_test.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

using ::testing::HasSubstr;

TEST(HtsVoiceSourceTest, ReadsTheSmallVoice) {
  HtsVoiceSource voice;
  ASSERT_TRUE(ReadHtsVoice(WriteHtsSource(SmallHtsSource()), &voice));
  EXPECT_EQ(voice.sample_rate, 32000);
  EXPECT_EQ(voice.frame_period, 160);
  EXPECT_EQ(voice.num_states, 5);
  EXPECT_DOUBLE_EQ(voice.alpha, 0.45);
  EXPECT_EQ(voice.durations.num_pdfs(0), 3);
  EXPECT_EQ(voice.durations.pdf(0, 0)[0], 8.0f);
  EXPECT_EQ(voice.mcp.vector_length, 45);
  ASSERT_EQ(voice.mcp.pdfs.states.size(), 5u);
  EXPECT_EQ(voice.mcp.pdfs.num_pdfs(4), 4);
  // L·W means then L·W variances: with L = 45 and three windows, 45 × 3 × 2 = 270 floats per
  // density.
  EXPECT_EQ(voice.mcp.pdfs.floats_per_pdf, 270);
  // Three means, three variances and the voiced weight make 7.
  EXPECT_EQ(voice.lf0.pdfs.floats_per_pdf, 7);
  // Index 6 is the last float of an LF0 density, its voiced weight.
  EXPECT_EQ(voice.lf0.pdfs.pdf(2, 2)[6], 0.8f);
  ASSERT_EQ(voice.lf0.windows.size(), 3u);
  EXPECT_EQ(voice.lf0.windows[1], (std::vector<float>{-0.5f, 0.0f, 0.5f}));
  EXPECT_EQ(voice.mcp.trees->trees_.size(), 5u);
  EXPECT_EQ(voice.duration_trees->trees_.size(), 1u);
  EXPECT_EQ(voice.mcp.gv_pdfs.num_pdfs(0), 2);
  EXPECT_EQ(voice.lf0.gv_trees->trees_.size(), 1u);
  // Windows may be split by any white space.
  HtsSourceArrays tabs = SmallHtsSource();
  // The leading 3 is the coefficient count, followed by three values separated by a tab, CR LF and
  // LF. The "window count" case below shows that a count disagreeing with the values is refused.
  tabs.windows[2] = "3\t1.0\t-2.0\r\n1.0\n";
  HtsVoiceSource tabbed;
  ASSERT_TRUE(ReadHtsVoice(WriteHtsSource(tabs), &tabbed));
  EXPECT_EQ(tabbed.mcp.windows[2], (std::vector<float>{1.0f, -2.0f, 1.0f}));
  // The checksum follows the bytes.
  HtsSourceArrays other = SmallHtsSource();
  // Only a comment line changes, so the file is still accepted, but its MD5 and hence the checksum
  // differ.
  SetHeaderLine(&other.global_lines, "COMMENT", "another");
  HtsVoiceSource changed;
  ASSERT_TRUE(ReadHtsVoice(WriteHtsSource(other), &changed));
  EXPECT_NE(changed.checksum, voice.checksum);
}

TEST(HtsVoiceSourceTest, RefusesWithOneMessageNamingTheKeyOrBlock) {
  struct Case {
    const char* name;
    std::function<void(HtsSourceArrays*)> damage;
    const char* message;
  };
  // Each helper returns a damage function that sets, or with `remove` deletes, one KEY:VALUE line
  // of the GLOBAL or STREAM header.
  auto global = [](const char* key, const char* value, bool remove = false) {
    return [=](HtsSourceArrays* a) {
      SetHeaderLine(&a->global_lines, key, value, remove);
    };
  };
  auto stream = [](const char* key, const char* value, bool remove = false) {
    return [=](HtsSourceArrays* a) {
      SetHeaderLine(&a->stream_lines, key, value, remove);
    };
  };
  // Each case breaks one rule. In a 270-float MCP density, index 3 is a mean and index 200 is a
  // variance.
  const Case cases[] = {
      {"missing key", global("NUM_STATES", "", true), "NUM_STATES"},
      {"missing stream key", stream("OPTION[MCP]", "", true), "OPTION[MCP]"},
      {"version 2.0", global("HTS_VOICE_VERSION", "2.0"), "HTS_VOICE_VERSION"},
      {"third stream", global("STREAM_TYPE", "MCP,LF0,BAP"), "STREAM_TYPE"},
      {"three streams counted", global("NUM_STREAMS", "3"), "NUM_STREAMS"},
      {"other labels", global("FULLCONTEXT_FORMAT", "HTS_TTS_JPN"),
       "FULLCONTEXT_FORMAT"},
      {"msd mcp", stream("IS_MSD[MCP]", "1"), "IS_MSD[MCP]"},
      {"two windows", stream("NUM_WINDOWS[LF0]", "2"), "NUM_WINDOWS[LF0]"},
      {"no alpha", stream("OPTION[MCP]", "GAMMA=0"), "OPTION[MCP]"},
      {"alpha 1", stream("OPTION[MCP]", "ALPHA=1.0"), "OPTION[MCP]"},
      {"states not a number", global("NUM_STATES", "5x"), "NUM_STATES"},
      {"repeated key",
       [](HtsSourceArrays* a) { a->global_lines.push_back("NUM_STATES:5"); },
       "NUM_STATES"},
      {"range past the data",
       [](HtsSourceArrays* a) {
         // The end offset lies far beyond the file's length.
         a->position_overrides["GV_TREE[LF0]"] = "100-99999999";
       },
       "GV_TREE[LF0]"},
      {"range reversed",
       [](HtsSourceArrays* a) {
         a->position_overrides["DURATION_TREE"] = "200-100";
       },
       "DURATION_TREE"},
      {"range not numbers",
       [](HtsSourceArrays* a) {
         a->position_overrides["STREAM_PDF[LF0]"] = "a-b";
       },
       "STREAM_PDF[LF0]"},
      {"two window ranges",
       [](HtsSourceArrays* a) {
         // A second, comma-separated range where one is expected.
         a->position_overrides["STREAM_WIN[MCP]"] = "0-3,4-7";
       },
       "STREAM_WIN[MCP]"},
      {"mcp block longer than its counts",
       [](HtsSourceArrays* a) {
         // Extra bytes after a block make its size disagree with the densities its counts
         // describe.
         a->block_suffixes["STREAM_PDF[MCP]"] = "xxxx";
       },
       "STREAM_PDF[MCP]"},
      {"mcp density short",
       [](HtsSourceArrays* a) { a->mcp.pdfs[3][1].pop_back(); },
       "STREAM_PDF[MCP]"},
      {"duration count",
       [](HtsSourceArrays* a) { a->duration_pdfs.pop_back(); },
       "DURATION_TREE"},
      {"duration block longer",
       [](HtsSourceArrays* a) { a->block_suffixes["DURATION_PDF"] = "zz"; },
       "DURATION_PDF"},
      {"gv block longer",
       [](HtsSourceArrays* a) { a->block_suffixes["GV_PDF[MCP]"] = "zzzz"; },
       "GV_PDF[MCP]"},
      {"weight above 1",
       [](HtsSourceArrays* a) { a->lf0.pdfs[1][2][6] = 1.5f; },
       "voiced weight"},
      {"weight below 0",
       [](HtsSourceArrays* a) { a->lf0.pdfs[0][0][6] = -0.1f; },
       "STREAM_PDF[LF0]"},
      {"negative variance",
       [](HtsSourceArrays* a) { a->mcp.pdfs[0][0][200] = -1.0f; },
       "STREAM_PDF[MCP]"},
      {"not finite",
       [](HtsSourceArrays* a) {
         // Index 3 is a mean, so the finiteness check covers means as well as variances.
         a->mcp.pdfs[0][0][3] = std::numeric_limits<float>::infinity();
       },
       "STREAM_PDF[MCP]"},
      {"window count",
       [](HtsSourceArrays* a) { a->windows[1] = "4 -0.5 0.0 0.5\n"; },
       "STREAM_WIN[MCP]"},
      {"leaf past the count",
       [](HtsSourceArrays* a) { a->mcp.pdfs[0].pop_back(); },
       "STREAM_TREE[MCP]"},
      {"density named by no leaf",
       [](HtsSourceArrays* a) { a->lf0.pdfs[4].push_back(a->lf0.pdfs[4][0]); },
       "STREAM_TREE[LF0]"},
      {"a tree too few",
       [](HtsSourceArrays* a) {
         // Dropping everything from the last "{*}" on leaves one tree fewer than the states.
         a->lf0.tree = a->lf0.tree.substr(0, a->lf0.tree.rfind("{*}"));
       },
       "STREAM_TREE[LF0]"},
      {"tree text cut",
       [](HtsSourceArrays* a) {
         // Losing the last four characters leaves the tree text unreadable.
         a->mcp.gv_tree.resize(a->mcp.gv_tree.size() - 4);
       },
       "GV_TREE[MCP]"},
      {"no data line",
       [](HtsSourceArrays* a) { a->stream_lines.push_back("[DATA]x"); },
       "header"},
  };
  for (const Case& c : cases) {
    HtsSourceArrays arrays = SmallHtsSource();
    c.damage(&arrays);
    // A new capture per case, so errors.back() belongs to this read.
    LogCapture log;
    HtsVoiceSource voice;
    EXPECT_FALSE(ReadHtsVoice(WriteHtsSource(arrays), &voice)) << c.name;
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_THAT(errors.back(), HasSubstr(c.message)) << c.name;
    // A refused read must not leave MCP trees in the output.
    EXPECT_EQ(voice.mcp.trees, nullptr) << c.name;
  }
}

TEST(HtsVoiceSourceTest, CutOrMutatedSourcesFailCleanly) {
  std::vector<size_t> boundaries;
  // The second argument receives the byte offsets where each written piece starts.
  const std::string bytes = WriteHtsSource(SmallHtsSource(), &boundaries);
  ASSERT_GT(boundaries.size(), 30u);
  LogCapture log;
  for (size_t boundary : boundaries) {
    // Cuts one byte before, at and after each boundary. For a boundary at 0, boundary - 1 wraps to
    // the largest size_t, and the next line skips it like any cut at or past the end.
    for (size_t cut : {boundary - 1, boundary, boundary + 1}) {
      if (cut >= bytes.size()) continue;
      HtsVoiceSource voice;
      EXPECT_FALSE(ReadHtsVoice(bytes.substr(0, cut), &voice)) << cut;
    }
  }
  // Mutations must not crash; most are refused.
  std::mt19937 random(42);
  int refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::string mutated = bytes;
    for (int k = 0; k < 3; ++k) {
      mutated[random() % mutated.size()] = static_cast<char>(random());
    }
    HtsVoiceSource voice;
    if (!ReadHtsVoice(mutated, &voice)) ++refused;
  }
  // A mutated file may still be valid, so only one refusal is required; the loop mainly shows that
  // no read crashes.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
