/*
 * Tests LexiconLoader with a fixture lexicon built once per suite in both forms: the combined
 * binary and the compressed bytes made from it. Both forms load from a mapped temp file and from
 * memory and answer the same queries; stdio resources are refused; header tokens, the line break
 * after the format and broken combined bodies are each checked against the exact messages logged.
 */
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;

// The fixtures live in static pointers created in SetUpTestSuite and deleted in TearDownTestSuite,
// so every test reads the same bytes.
class LexiconLoaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    combined_ = new std::string(TextToBinary(FixtureText()));
    std::unique_ptr<CombinedLexicon> source = LoadCombined(*combined_);
    // The compressed form is made from the loaded combined lexicon, so both forms hold the same
    // entries.
    compressed_ = new std::string(CompressedBytes(*source));
  }
  static void TearDownTestSuite() {
    delete combined_;
    delete compressed_;
  }
  static std::string* combined_;
  static std::string* compressed_;
};
std::string* LexiconLoaderTest::combined_ = nullptr;
std::string* LexiconLoaderTest::compressed_ = nullptr;

// Both forms, from a mapped file and from memory, answer the same.
TEST_F(LexiconLoaderTest, LoadsBothFormsFromMappedAndInMemoryResources) {
  ASSERT_FALSE(compressed_->empty());
  for (const std::string* bytes : {combined_, compressed_}) {
    // 0 and 4 are Lexicon::kCombined and Lexicon::kCompressedSpellingsMarisa.
    const int type = bytes == combined_ ? 0 : 4;
    TempFile file(*bytes);
    std::unique_ptr<MmapFileResource> mapped(
        MmapFileResource::Open(file.path(), FileResource::kRead));
    ASSERT_NE(mapped, nullptr);
    MappedBytes memory(*bytes);
    for (FileResource* resource :
         {static_cast<FileResource*>(mapped.get()), memory.resource()}) {
      LogCapture log;
      std::unique_ptr<Lexicon> lexicon(LexiconLoader::Load(resource));
      ASSERT_NE(lexicon, nullptr);
      EXPECT_EQ(lexicon->type_, type);
      EXPECT_THAT(lexicon->PronAsVector("read_past", 0),
                  ElementsAre("r", "eh1", "d"));
      EXPECT_EQ(lexicon->WordIdsFromSpelling("bass").size(), 3u);
      EXPECT_EQ(lexicon->NumProns("route_n"), 4);
    }
  }
}

TEST_F(LexiconLoaderTest, RefusesStdioResources) {
  for (const std::string* bytes : {combined_, compressed_}) {
    TempFile file(*bytes);
    std::unique_ptr<SimpleFileResource> stdio(
        SimpleFileResource::Open(file.path(), FileResource::kRead));
    LogCapture log;
    // Refused before any header is read, so this one message is the whole log for either form.
    EXPECT_EQ(LexiconLoader::Load(stdio.get()), nullptr);
    EXPECT_THAT(log.Summary(),
                ElementsAre("4 Lexicons must be loaded from persistent memory "
                            "mapped resources"));
  }
}

TEST_F(LexiconLoaderTest, ReadsHeaderTokens) {
  // Drops the first 26 bytes, the length of "VIRELLE lexicon\nFormat 05\n" (16 plus 10), so each
  // case can put its own header before the same body.
  const std::string body = compressed_->substr(26);
  struct Case {
    std::string header;
    const char* first_error;  // Null: loads.
  };
  // Tokens may be split by spaces, tabs, CR or blank lines, but the words themselves are matched
  // exactly; an unquoted CombinedLexicon and an empty file both reach the magic check and fail it.
  const Case kCases[] = {
      {"VIRELLE lexicon\nFormat 05\n", nullptr},
      {"VirelleFile\tLexicon\r\nVersion   05\n", nullptr},
      {"  VIRELLE\n\nlexicon Format\t05\n", nullptr},
      {"VIRELLE Lexicon\nFormat 06\n",
       "Lexicon cannot be parsed: Unsupported format \"06\""},
      {"VIRELLE lexicon\nformat 05\n",
       "Bad Header in lexicon file, expected 'Format' field"},
      {"VIRELLE lexicon\nFORMAT 05\n",
       "Bad Header in lexicon file, expected 'Format' field"},
      {"VIRELLE lexica\nFormat 05\n", "File is not a lexicon file"},
      {"Virelle lexicon\nFormat 05\n", "Bad Header in lexicon file"},
      {"header: CombinedLexicon\n", "Bad Header in lexicon file"},
      {"", "Bad Header in lexicon file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.header);
    MappedBytes bytes(c.header + body);
    LogCapture log;
    std::unique_ptr<Lexicon> lexicon(LexiconLoader::Load(bytes.resource()));
    if (c.first_error == nullptr) {
      ASSERT_NE(lexicon, nullptr);
      // A known pronunciation shows the body was found at the right byte, not merely that
      // something loaded.
      EXPECT_EQ(lexicon->Pron("cat_n", 0), "k ae1 t");
    } else {
      EXPECT_EQ(lexicon, nullptr);
      // Each refused header logs its own error and then the loader's bad type message, in that
      // order.
      EXPECT_THAT(log.Summary(),
                  ElementsAre(std::string("4 ") + c.first_error,
                              "4 Bad lexicon (bad type - invalid or "
                              "obsolete)!"));
    }
  }
}

// One line break ends the header; a body starting with another one loses
// it, so a second one must precede such a body.
TEST_F(LexiconLoaderTest, SkipsExactlyOneLineBreakAfterTheFormat) {
  const std::string body = compressed_->substr(26);
  // Two line breaks after the format still leave the body at its first byte, so it loads.
  MappedBytes doubled("VIRELLE lexicon\nFormat 05\n\n" + body);
  std::unique_ptr<Lexicon> lexicon(LexiconLoader::Load(doubled.resource()));
  ASSERT_NE(lexicon, nullptr);
  // Without a line break the body starts right after the token's end.
  MappedBytes tab("VIRELLE lexicon\nFormat 05\t" + body);
  lexicon.reset(LexiconLoader::Load(tab.resource()));
  ASSERT_NE(lexicon, nullptr);
  // A doubled line break before a body that does not start with one
  // shifts it by a byte: the load fails.
  MappedBytes tripled("VIRELLE lexicon\nFormat 05\n\n\n" + body);
  LogCapture log;
  EXPECT_EQ(LexiconLoader::Load(tripled.resource()), nullptr);
  // The header is accepted, so the failure shows only as the loader's last message about the body.
  EXPECT_EQ(log.lines().back().text,
            "Failed to load type 4 (compressed_spellings_marisa) lexicon");
}

TEST_F(LexiconLoaderTest, CombinedBodyThatDoesNotParseIsRefused) {
  // The right header field, then bytes that are no message.
  MappedBytes bytes(combined_->substr(0, 27) + "\x12\x7f" + "broken");
  LogCapture log;
  EXPECT_EQ(LexiconLoader::Load(bytes.resource()), nullptr);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Error in reading lexicon \"buffer\"",
                          "4 Failed to load type 0 (combined) lexicon"));
}

TEST_F(LexiconLoaderTest, CombinedHeaderFieldMustHoldExactlyTheHeaderLine) {
  // A valid message whose header field holds the bare name.
  LexiconProto proto;
  ASSERT_TRUE(proto.ParseFromString(*combined_));
  // Setting the field to the bare name changes the file's first tokens, so the header no longer
  // reads as combined and falls through to the magic check.
  proto.set_header("CombinedLexicon");
  MappedBytes bytes(proto.SerializeAsString());
  LogCapture log;
  EXPECT_EQ(LexiconLoader::Load(bytes.resource()), nullptr);
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Bad Header in lexicon file",
                          "4 Bad lexicon (bad type - invalid or obsolete)!"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
