/*
 * Tests the builder end to end in both the fixed and the numeric way of storing word ids. Source
 * lexicons are made from text, compressed with MarisaLexiconBuilder, reloaded through
 * LexiconLoader and compared with their source. One table feeds in inputs the compressed form
 * cannot hold and checks the last logged error for each. Other tests check that Load followed by
 * Save reproduces the bytes exactly, and that 127 phones and, under numeric_ids, digit-only ids
 * are accepted. Helpers such as CompressedBytes, LoadCombined and CombinedFromEntries come from
 * the lexicon test utilities.
 */
#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Options with numeric_ids set and no fixed ids, so every word is stored under its pronunciation
// key.
MarisaLexiconBuilder::Options NumericIds() {
  MarisaLexiconBuilder::Options options;
  options.numeric_ids = true;
  return options;
}

// The fixture through the text reader, the builder, Save and the loader
// reads back as its source, in both ways of storing word ids.
TEST(MarisaLexiconRoundTripTest, FixtureReadsBackAsItsSource) {
  std::unique_ptr<CombinedLexicon> source =
      LoadCombined(TextToBinary(FixtureText()));
  ASSERT_NE(source, nullptr);
  for (const bool numeric : {false, true}) {
    SCOPED_TRACE(numeric);
    const std::string bytes = CompressedBytes(
        *source, numeric ? NumericIds() : MarisaLexiconBuilder::Options());
    ASSERT_FALSE(bytes.empty());
    TempFile file(bytes);
    std::unique_ptr<MmapFileResource> mapped(
        MmapFileResource::Open(file.path(), FileResource::kRead));
    std::unique_ptr<Lexicon> loaded(LexiconLoader::Load(mapped.get()));
    ASSERT_NE(loaded, nullptr);
    LogCapture log;
    EXPECT_TRUE(loaded->CompareToOther(*source));
    // Every word, not only those reached by spelling.
    for (const std::string& id : source->AllWordIds()) {
      // In numeric mode the source id is not stored, so the word is reached through its first
      // spelling; this assumes every fixture word has at least one spelling. Several words may
      // share that spelling, so any candidate with matching pronunciations counts.
      const std::vector<std::string> ids =
          numeric ? loaded->WordIdsFromSpelling(source->AllSpellings(id)[0])
                  : std::vector<std::string>{id};
      bool found = false;
      for (const std::string& candidate : ids) {
        found |= loaded->AllProns(candidate) == source->AllProns(id);
      }
      EXPECT_TRUE(found) << id;
    }
    // "spacey_n" is stored under its own id only in fixed mode; in numeric mode the id is unknown
    // and Pron answers empty.
    EXPECT_EQ(loaded->Pron("spacey_n", 0), numeric ? "" : "s p ey1 s iy");
  }
}

// Save writes back exactly what Load read, from a mapping or a copy.
TEST(MarisaLexiconRoundTripTest, LoadThenSaveIsByteIdentical) {
  std::unique_ptr<CombinedLexicon> source =
      LoadCombined(TextToBinary(FixtureText()));
  ASSERT_NE(source, nullptr);
  const std::string bytes = CompressedBytes(*source);
  TempFile file(bytes);
  std::unique_ptr<FileResource> mapped(
      MmapFileResource::Open(file.path(), FileResource::kRead));
  std::unique_ptr<FileResource> stdio(
      SimpleFileResource::Open(file.path(), FileResource::kRead));
  // A memory-mapped resource and a stdio resource must load the same way, and each must leave the
  // read position at the end of the bytes.
  for (FileResource* resource : {mapped.get(), stdio.get()}) {
    // The header is read first, so Load starts at the blocks, and header plus Load together
    // consume the whole file.
    ASSERT_EQ(ReadLexiconHeader(resource), Lexicon::kCompressedSpellingsMarisa);
    MarisaLexicon lexicon;
    ASSERT_TRUE(lexicon.Load(resource, false));
    EXPECT_EQ(resource->Tell(), static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(SavedBytes(lexicon) == bytes);
  }
}

TEST(MarisaLexiconRoundTripTest, CombinedBinaryStartsWithTheHeaderLine) {
  const std::string binary = TextToBinary(FixtureText());
  // 27 is the two leading bytes plus the 25 characters of the header text.
  EXPECT_EQ(binary.substr(0, 27),
            std::string("\x0a\x19") + "header: \"CombinedLexicon\"");
  LogCapture log;
  std::string unused;
  // A text without the header line is refused, as are the entry without a c field and the unclosed
  // entry below.
  EXPECT_FALSE(CombinedLexiconTextToBinary("w { id: \"a\" c: \"\" }", &unused));
  EXPECT_FALSE(CombinedLexiconTextToBinary(
      "header: \"CombinedLexicon\" w { id: \"a\" }", &unused));
  EXPECT_FALSE(CombinedLexiconTextToBinary("header: \"x\" w {", &unused));
}

TEST(MarisaLexiconBuilderTest, RefusesWhatTheCompressedFormCannotHold) {
  std::string many_phones;
  // Makes 128 distinct phones, p0 to p127; with the separator they are 129 symbols, one past
  // kMaxPhoneSymbols.
  for (int i = 0; i < 128; ++i) many_phones += "p" + std::to_string(i) + " ";
  struct Case {
    const char* name;
    std::string entries;
    bool numeric;
    const char* error;
    // Only the cases that need fixed ids list any; the default is empty.
    std::set<std::string> fixed = {};  // with `numeric`
  };
  const Case kCases[] = {
      {"129 symbols",
       "w { id: \"w\" p { id: \"0\" v: \"" + many_phones +
           "\" } s { id: \"0\" v: \"w\" } c: \"\" }\n",
       false, "Too many phones: 128 phone symbols"},
      {"no pronunciation", "w { id: \"w\" c: \"\" }\n", false,
       "Word ID \"w\" has no pronunciation"},
      {"empty pronunciation",
       "w { id: \"w\" p { id: \"0\" v: \" \" } c: \"\" }\n", false,
       "Word ID \"w\" has an empty pronunciation"},
      {"separator phone",
       "w { id: \"w\" p { id: \"0\" v: \"a | b\" } c: \"\" }\n", false,
       "uses the variant separator"},
      {"digit-only id", "w { id: \"123\" p { id: \"0\" v: \"a\" } c: \"\" }\n",
       false, "Word ID \"123\" holds only digits"},
      {"colliding index keys",
       "w { id: \"x1\" p { id: \"0\" v: \"a\" } s { id: \"0\" v: \"a1\" } c: "
       "\"\" }\n" +
           [] {
             // Eleven words, xa to xk, all spelled "a", give index keys "a0" to "a10". "x1",
             // spelled "a1", also gives "a10", so whichever spelling is indexed second collides.
             std::string words;
             for (int i = 0; i < 11; ++i) {
               words += "w { id: \"x" + std::string(1, 'a' + i) +
                        "\" p { id: \"0\" v: \"b\" } s { id: \"0\" v: \"a\" } "
                        "c: \"\" }\n";
             }
             return words;
           }(),
       true, "index key \"a10\" is already used"},
      {"fixed and numeric ids of one spelling",
       "w { id: \"xa\" p { id: \"0\" v: \"a\" } s { id: \"0\" v: \"a\" } c: "
       "\"\" }\nw { id: \"xb\" p { id: \"0\" v: \"b\" } s { id: \"0\" v: \"a\" "
       "} "
       "c: \"\" }\n",
       true,
       "Spelling \"a\" has fixed and numeric word IDs",
       {"xa"}},
      {"digit-only fixed id",
       "w { id: \"12\" p { id: \"0\" v: \"a\" } s { id: \"0\" v: \"a\" } c: "
       "\"\" }\n",
       true,
       "Word ID \"12\" holds only digits",
       {"12"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CombinedLexicon> source = CombinedFromEntries(c.entries);
    ASSERT_NE(source, nullptr);
    LogCapture log;
    MarisaLexicon target;
    MarisaLexiconBuilder::Options options =
        c.numeric ? NumericIds() : MarisaLexiconBuilder::Options();
    // fixed_ids is assigned for every case but only matters where numeric is set.
    options.fixed_ids = c.fixed;
    EXPECT_FALSE(MarisaLexiconBuilder::Build(*source, options, &target));
    // Build returns right after logging, so the last captured line is the error the case names.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_THAT(log.lines().back().text, HasSubstr(c.error));
  }
}

// Numeric ids with some kept fixed: a fixed id's spelling finds it by name,
// the others find their pronunciation keys.
TEST(MarisaLexiconBuilderTest, NumericIdsKeepTheListedOnesFixed) {
  // "one" and "won" share the phones "w ah n" and so share one pronunciation key. Only "one" and
  // "a_letter" are kept fixed.
  std::unique_ptr<CombinedLexicon> source = CombinedFromEntries(
      "w { id: \"one\" p { id: \"0\" v: \"w ah n\" } s { id: \"0\" v: "
      "\"one\" } c: \"\" }\n"
      "w { id: \"won\" p { id: \"0\" v: \"w ah n\" } s { id: \"0\" v: "
      "\"won\" } c: \"\" }\n"
      "w { id: \"a_letter\" p { id: \"0\" v: \"ey\" } s { id: \"0\" v: "
      "\"a_letter\" } c: \"\" }\n");
  ASSERT_NE(source, nullptr);
  MarisaLexiconBuilder::Options options = NumericIds();
  options.fixed_ids = {"one", "a_letter"};
  const std::string bytes = CompressedBytes(*source, options);
  ASSERT_FALSE(bytes.empty());
  MappedBytes mapped(bytes);
  std::unique_ptr<Lexicon> loaded(LexiconLoader::Load(mapped.resource()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->CompareToOther(*source));
  EXPECT_EQ(loaded->WordIdsFromSpelling("one"),
            std::vector<std::string>{"one"});
  EXPECT_EQ(loaded->WordIdsFromSpelling("a_letter"),
            std::vector<std::string>{"a_letter"});
  const std::vector<std::string> won = loaded->WordIdsFromSpelling("won");
  ASSERT_EQ(won.size(), 1u);
  // The unfixed "won" comes back as a digits-only id, its pronunciation key.
  EXPECT_EQ(won[0].find_first_not_of("0123456789"), std::string::npos);
  // Same phones, same pronunciation key.
  EXPECT_EQ(loaded->Pron("one", 0), loaded->Pron(won[0], 0));
  // "won" is not in the fixed words dictionary, so its own id is unknown to the loaded lexicon.
  EXPECT_FALSE(loaded->Contains("won"));
}

TEST(MarisaLexiconBuilderTest, CodesUpTo127PhonesAndDigitIdsWhenNumeric) {
  std::string phones;
  // 127 phones plus the separator make exactly 128 symbols, the most allowed.
  for (int i = 0; i < 127; ++i) phones += "p" + std::to_string(i) + " ";
  // The id "123" holds only digits, which numeric_ids accepts because the id is not kept fixed.
  // The second variant puts the highest phone right after the separator.
  std::unique_ptr<CombinedLexicon> source = CombinedFromEntries(
      "w { id: \"123\" p { id: \"0\" v: \"" + phones +
      "\" } p { id: \"1\" v: \"p126 p0\" } s { id: \"0\" v: \"w\" } c: \"\" "
      "}\n");
  ASSERT_NE(source, nullptr);
  const std::string bytes = CompressedBytes(*source, NumericIds());
  ASSERT_FALSE(bytes.empty());
  MappedBytes mapped(bytes);
  std::unique_ptr<Lexicon> loaded(LexiconLoader::Load(mapped.resource()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->CompareToOther(*source));
  const std::string id = loaded->WordIdsFromSpelling("w").at(0);
  // All 127 phones of variant 0 read back, with the separator not counted.
  EXPECT_EQ(loaded->PronAsVector(id, 0).size(), 127u);
  EXPECT_EQ(loaded->Pron(id, 1), "p126 p0");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
