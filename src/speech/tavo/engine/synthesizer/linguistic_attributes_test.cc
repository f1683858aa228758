// Phone definitions, attribute tables and the context-feature table.

#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_util::FixtureAttributes;
using testing_util::ItemAt;
using testing_util::LoadParamsText;
using testing_util::PhrasedUtterance;

// Attributes from parameter text; `ok` is Init's answer.
std::unique_ptr<LinguisticAttributes> FromText(const std::string& text,
                                               bool* ok) {
  TreeMap params;
  EXPECT_TRUE(LoadParamsText(text, &params)) << text;
  std::unique_ptr<LinguisticAttributes> attributes(new LinguisticAttributes);
  *ok = attributes->Init(params);
  return attributes;
}

TEST(LinguisticAttributesInitTest, FixtureCompiles) {
  // The capture collects log lines while it lives. The emptiness checks after loading and again
  // after all queries show that neither Init on the fixture nor lookups of present names log
  // anything.
  LogCapture log;
  std::unique_ptr<LinguisticAttributes> attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_TRUE(attributes->initialized());
  // 27 listed phones and "sil" after them.
  EXPECT_EQ(attributes->phone_mapping().size(), 28);
  EXPECT_EQ(attributes->phone_mapping().get_index("sil"), 27);
  // "th" at 17 shows that indices follow the order the voice lists the phones in, with "sil" added
  // only after the last of them.
  EXPECT_EQ(attributes->phone_mapping().get_index("th"), 17);
  EXPECT_TRUE(attributes->IsVowel("ai"));
  EXPECT_FALSE(attributes->IsVowel("th"));
  // "all" answers like any other class, so every listed phone, "x" included, is in it.
  EXPECT_TRUE(attributes->InList("ng", "nasal", true));
  EXPECT_TRUE(attributes->InList("x", "all", true));
  const BidirectionalMap<short>& word_types =
      attributes->attribute(LinguisticAttributes::kWordType);
  // The names come back in index order: the fixture's own word types, then "content" as the last
  // entry.
  EXPECT_THAT(word_types.names(),
              ElementsAre("sil", "the", "of", "a", "content"));
  EXPECT_EQ(attributes->attribute(LinguisticAttributes::kRetroflex).size(), 2);
  // FindAttribute takes its own name for the table, "wordtype", not the parameter key "word_type".
  // It returns the same object attribute() gives, and the parameter spelling finds nothing.
  EXPECT_EQ(attributes->FindAttribute("wordtype"), &word_types);
  EXPECT_EQ(attributes->FindAttribute("word_type"), nullptr);
  // Lists the voice does not give stay empty.
  EXPECT_EQ(attributes->attribute(LinguisticAttributes::kLiquid).size(), 0);
  EXPECT_THAT(log.lines(), IsEmpty());
}

// A repeated name keeps its first index, so stress "1" "2" "1" "0" becomes 1→0, 2→1, 0→2. A "sil"
// the voice lists stays where it is listed. "content" is added after the listed word types.
TEST(LinguisticAttributesInitTest, ListsAreNumberedByFirstOccurrence) {
  bool ok = false;
  auto attributes = FromText(
      "phone_defs.all { \"a\" \"b\" \"sil\" \"c\" } ;"
      "features.stress { \"1\" \"2\" \"1\" \"0\" } ;"
      "features.word_type { \"function\" } ;"
      "features.retroflex { \"r\" } ;",
      &ok);
  ASSERT_TRUE(ok);
  const PhoneMapping& phones = attributes->phone_mapping();
  EXPECT_THAT(phones.names(), ElementsAre("a", "b", "sil", "c"));
  const auto& stress = attributes->attribute(LinguisticAttributes::kStress);
  EXPECT_THAT(stress.names(), ElementsAre("1", "2", "0"));
  EXPECT_EQ(stress.get_index("0"), 2);
  EXPECT_EQ(stress.size(), 3);
  const auto& word_types =
      attributes->attribute(LinguisticAttributes::kWordType);
  EXPECT_EQ(word_types.get_index("function"), 0);
  EXPECT_EQ(word_types.get_index("content"), 1);
  // The voices' key is "retroflex_".
  EXPECT_EQ(attributes->attribute(LinguisticAttributes::kRetroflex).size(), 0);

  auto short_list = FromText(
      "phone_defs.all { \"a\" \"b\" } ; features.stress { \"1\" } ;"
      "features.word_type { \"of\" \"content\" \"to\" } ;",
      &ok);
  ASSERT_TRUE(ok);
  // With no "sil" listed, it is appended after "a" and "b", at index 2. "content" is already
  // listed second, so it keeps index 1 and the word types are not extended.
  EXPECT_EQ(short_list->phone_mapping().get_index("sil"), 2);
  EXPECT_EQ(short_list->phone_mapping().size(), 3);
  EXPECT_THAT(short_list->attribute(LinguisticAttributes::kWordType).names(),
              ElementsAre("of", "content", "to"));
}

// A second Init on an initialised object returns true but keeps the first tables: phones stay "a"
// and "sil", "b" is no vowel and stress keeps its single entry.
TEST(LinguisticAttributesInitTest, SecondInitChangesNothing) {
  bool ok = false;
  auto attributes = FromText(
      "phone_defs.all { \"a\" } ; phone_defs.vowel { \"a\" } ;"
      "features.stress { \"1\" } ;",
      &ok);
  ASSERT_TRUE(ok);
  TreeMap other;
  ASSERT_TRUE(LoadParamsText(
      "phone_defs.all { \"b\" \"c\" } ; phone_defs.vowel { \"b\" } ;"
      "features.stress { \"0\" \"1\" } ;",
      &other));
  EXPECT_TRUE(attributes->Init(other));
  EXPECT_THAT(attributes->phone_mapping().names(), ElementsAre("a", "sil"));
  EXPECT_TRUE(attributes->IsVowel("a"));
  EXPECT_FALSE(attributes->IsVowel("b"));
  EXPECT_EQ(attributes->attribute(LinguisticAttributes::kStress).size(), 1);
}

// A plain string, a nested map and a list of numbers under phone_defs are skipped without failing
// Init. "nested.vowel" also does not create a "vowel" class.
TEST(LinguisticAttributesInitTest, OnlyListsOfStringsArePhoneClasses) {
  bool ok = false;
  auto attributes = FromText(
      "phone_defs.all { \"a\" } ; phone_defs.note \"a\" ;"
      "phone_defs.nested.vowel { \"a\" } ; phone_defs.numbers { 1 2 } ;"
      "features.stress { \"1\" } ;",
      &ok);
  ASSERT_TRUE(ok);
  LogCapture log;
  // Only lookups with the last argument true log a missing class: "note" here and "vowel" from
  // IsVowel. The two calls passing false stay silent.
  EXPECT_FALSE(attributes->InList("a", "note", true));
  EXPECT_FALSE(attributes->InList("a", "nested", false));
  EXPECT_FALSE(attributes->InList("a", "numbers", false));
  EXPECT_FALSE(attributes->IsVowel("a"));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Missing feature definition in phone_def: note",
                          "4 Missing feature definition in phone_def: vowel"));
}

// Parameters Init cannot compile: the voice fails to load, nothing is kept
// and the process goes on.
TEST(LinguisticAttributesInitTest, BadParametersFailTheLoad) {
  // Each case breaks one required part: phone_defs missing or not a map, phone_defs.all missing,
  // features missing, features.stress missing, or a required list not made of strings. An
  // unrelated list such as features.height cannot stand in for stress. Unlike phone_defs entries,
  // any features list holding a non-string fails the whole load, as "manner" shows.
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"features.stress { \"1\" } ;", "4 phone_defs not defined"},
      {"phone_defs 3 ; features.stress { \"1\" } ;",
       "4 Voice parameter 'phone_defs' is not a map"},
      {"phone_defs.vowel { \"a\" } ; features.stress { \"1\" } ;",
       "4 Voice parameter 'phone_defs.all' not defined"},
      {"phone_defs.all { \"a\" } ;",
       "4 Voice parameter 'features' not defined"},
      {"phone_defs.all { \"a\" } ; features.height { \"sil\" } ;",
       "4 Voice parameter 'features.stress' not defined"},
      {"phone_defs.all \"a\" ; features.stress { \"1\" } ;",
       "4 Voice parameter 'phone_defs.all' is not a list of strings"},
      {"phone_defs.all { \"a\" } ; features.stress { 1 2 } ;",
       "4 Voice parameter 'features.stress' is not a list of strings"},
      {"phone_defs.all { \"a\" } ; features.stress { \"1\" } ;"
       "features.manner { \"stop\" 2 } ;",
       "4 Voice parameter 'features.manner' is not a list of strings"},
  };
  for (const auto& c : kCases) {
    // ok starts true, so the check proves that Init wrote false.
    bool ok = true;
    LogCapture log;
    auto attributes = FromText(c.text, &ok);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_FALSE(attributes->initialized());
    EXPECT_THAT(log.Summary(), ElementsAre(c.error)) << c.text;
    // Nothing from the failed parameters is kept, not even phones that parsed before the error.
    EXPECT_EQ(attributes->phone_mapping().size(), 0);
    // Without a compiled table every feature is unknown.
    log.Clear();
    auto utt = PhrasedUtterance();
    std::string out = "kept";
    // Even "name" is unknown without a compiled table. The call returns false, leaves the output
    // untouched and logs the missing definition.
    EXPECT_FALSE(attributes->CalculateFeature(utt.get(), "name",
                                              utt->segments().head(), &out));
    EXPECT_EQ(out, "kept");
    EXPECT_THAT(log.Summary(),
                ElementsAre("4 Couldn't find definition for feature: name"));
  }
}

// Unlike a successful Init, a failed one leaves the object uninitialised, so a later Init with
// good parameters still compiles its tables.
TEST(LinguisticAttributesInitTest, FailedInitCanBeRetried) {
  TreeMap bad;
  ASSERT_TRUE(LoadParamsText("phone_defs.all { \"a\" } ;", &bad));
  TreeMap good;
  ASSERT_TRUE(LoadParamsText(
      "phone_defs.all { \"a\" } ; features.stress { \"1\" } ;", &good));
  LinguisticAttributes attributes;
  LogCapture log;
  EXPECT_FALSE(attributes.Init(bad));
  EXPECT_TRUE(attributes.Init(good));
  EXPECT_THAT(attributes.phone_mapping().names(), ElementsAre("a", "sil"));
}

TEST(LinguisticAttributesInitTest, TooManyNamesFailTheLoad) {
  // 32768 phones fit only when "sil" is one of them.
  std::vector<std::string> phones;
  for (int i = 0; i < 32768; ++i) phones.push_back("p" + std::to_string(i));
  TreeMap params;
  ASSERT_TRUE(LoadParamsText("features.stress { \"1\" } ;", &params));
  // The list is built in code rather than as text. 32768 names without "sil" become 32769 once
  // "sil" is appended, which is over the limit.
  ASSERT_TRUE(params.IOParsePath("phone_defs.all", new Val(phones)));
  LinguisticAttributes attributes;
  LogCapture log;
  EXPECT_FALSE(attributes.Init(params));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Voice parameter 'phone_defs.all' holds 32769 "
                          "names, more than 32768"));
  // With the last name replaced by "sil", nothing is appended, the 32768 names fit exactly and
  // "sil" keeps the last index, 32767.
  phones.back() = "sil";
  ASSERT_TRUE(params.IOParsePath("phone_defs.all", new Val(phones)));
  log.Clear();
  EXPECT_TRUE(attributes.Init(params));
  EXPECT_EQ(attributes.phone_mapping().get_index("sil"), 32767);
  EXPECT_EQ(attributes.phone_mapping().names().size(), 32768u);
  EXPECT_THAT(log.lines(), IsEmpty());

  // The function words and the appended "content".
  std::vector<std::string> words(phones.begin(), phones.end() - 1);
  // words is p0 … p32766 without "sil". Adding "content" brings word_type to exactly 32768.
  ASSERT_EQ(words.size(), 32767u);
  ASSERT_TRUE(params.IOParsePath("features.word_type", new Val(words)));
  words.push_back("extra");
  // height gets the same names plus "extra", 32768 in all. No name is appended to it, so it fits
  // too.
  ASSERT_TRUE(params.IOParsePath("features.height", new Val(words)));
  LinguisticAttributes fits;
  EXPECT_TRUE(fits.Init(params));
  EXPECT_EQ(
      fits.attribute(LinguisticAttributes::kWordType).get_index("content"),
      32767);
  EXPECT_EQ(fits.attribute(LinguisticAttributes::kHeight).names().size(),
            32768u);
  // With "extra" now in word_type, the appended "content" makes 32769 and Init fails. The log was
  // last cleared before the fitting loads, which logged nothing, so this failure is its only line.
  ASSERT_TRUE(params.IOParsePath("features.word_type", new Val(words)));
  LinguisticAttributes too_many;
  EXPECT_FALSE(too_many.Init(params));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Voice parameter 'features.word_type' holds 32769 "
                          "names, more than 32768"));
}

TEST(LinguisticAttributesInitTest, MissingClassesAndEntries) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  LogCapture log;
  // Class names are case-sensitive: "Vowel" is missing. Only the call passing true logs it.
  EXPECT_FALSE(attributes->InList("a", "Vowel", true));
  EXPECT_FALSE(attributes->InList("a", "Vowel", false));
  EXPECT_EQ(attributes->phone_mapping().get_index("-1"), -1);
  // A missing name gives -1 and logs, and an index of -1 gives "" and logs.
  EXPECT_EQ(attributes->phone_mapping().get_index("zz"), -1);
  EXPECT_EQ(attributes->phone_mapping().get_name(-1), "");
  EXPECT_THAT(
      log.Summary(),
      ElementsAre("4 Missing feature definition in phone_def: Vowel",
                  "4 Request for missing entry 'zz' in bidirectional map "
                  "\"phone_mapping\"",
                  "4 Request for missing index \"-1\" in bidirectional map "
                  "\"phone_mapping\""));
}

// Only the final log line is captured here, since the capture starts after every name has been
// evaluated.
TEST(ContextFeatureTableTest, HoldsTheSeventyTwoNames) {
  const char* const kNames[] = {"name",
                                "left_stress",
                                "right_stress",
                                "stress",
                                "emphasis",
                                "phrasing",
                                "word_type",
                                "height",
                                "tar_height",
                                "vpos",
                                "tar_vpos",
                                "poa",
                                "manner",
                                "voicing",
                                "rounding",
                                "tar_rounding",
                                "voicing_type",
                                "sonorant_pollution",
                                "description",
                                "diphthong",
                                "quantity",
                                "manner_group",
                                "diphthong_tar_height",
                                "diphthong_tar_vpos",
                                "diphthong_tar_rounding",
                                "onset_consonant",
                                "coda_consonant",
                                "schwa_vowels",
                                "full_vowels",
                                "open_syllable_vowel",
                                "closed_syllable_vowel",
                                "one_initial",
                                "three_initial",
                                "one_final",
                                "continuant",
                                "retroflex",
                                "strident",
                                "high_vowel",
                                "low_vowel",
                                "coronal",
                                "semi_vowel",
                                "lax",
                                "liquid",
                                "forward_position_of_phoneme_in_syllable",
                                "backward_position_of_phoneme_in_syllable",
                                "forward_position_of_syllable_in_word",
                                "backward_position_of_syllable_in_word",
                                "forward_position_of_syllable_in_phrase",
                                "backward_position_of_syllable_in_phrase",
                                "num_stressed_syllables_before_this_in_phrase",
                                "num_stressed_syllables_after_this_in_phrase",
                                "num_syllables_to_previous_stressed_syllable",
                                "num_syllables_to_next_stressed_syllable",
                                "num_content_words_before_this_in_phrase",
                                "num_content_words_after_this_in_phrase",
                                "num_words_to_next_content_word",
                                "num_words_to_previous_content_word",
                                "backward_position_of_word_in_phrase",
                                "forward_position_of_word_in_phrase",
                                "forward_position_of_word_in_utterance",
                                "backward_position_of_phrase_in_utterance",
                                "forward_position_of_phrase_in_utterance",
                                "tobi_end_tone",
                                "syllable_vowel_name",
                                "word_pos",
                                "num_phonemes_in_syllable",
                                "num_syllables_in_word",
                                "num_syllables_in_phrase",
                                "num_syllables_in_utterance",
                                "num_words_in_phrase",
                                "num_words_in_utterance",
                                "num_phrases_in_utterance"};
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  std::vector<std::string> expected(std::begin(kNames), std::end(kNames));
  ASSERT_EQ(expected.size(), 72u);
  // FeatureNames comes back sorted, so the list is sorted before comparing. Equality also rules
  // out any extra or missing name.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(attributes->FeatureNames(), expected);

  // Every name answers on a segment of a word.
  auto utt = PhrasedUtterance();
  // Segment 5 is "l" of l-@-t in "pilot", inside phrase P1, so word, syllable and phrase context
  // all exist for it.
  const LinguisticItem* segment = ItemAt(utt->segments(), 5);
  for (const std::string& name : expected) {
    std::string out;
    EXPECT_TRUE(attributes->CalculateFeature(utt.get(), name, segment, &out))
        << name;
  }

  LogCapture log;
  std::string out = "kept";
  // Feature names are case-sensitive: "Height" is unknown, the call fails and the output keeps its
  // old value.
  EXPECT_FALSE(
      attributes->CalculateFeature(utt.get(), "Height", segment, &out));
  EXPECT_EQ(out, "kept");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Couldn't find definition for feature: Height"));
}

TEST(ContextFeatureTableTest, YesNoClassesGetTheirRegisteredName) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  // Segment 7 is the "t" closing l-@-t, and segment 4 is "ai" of 'p-ai.
  const LinguisticItem* t = ItemAt(utt->segments(), 7);
  const LinguisticItem* a = ItemAt(utt->segments(), 4);
  // The answer is the feature's own name when the segment's phone is in the class, and "none"
  // otherwise. The head segment, "sil", is in no class tested here.
  const struct {
    const char* feature;
    const LinguisticItem* segment;
    const char* expected;
  } kCases[] = {
      {"onset_consonant", t, "onset_consonant"},
      {"coronal", t, "coronal"},
      {"strident", t, "none"},
      {"retroflex", t, "none"},
      {"high_vowel", a, "none"},
      {"onset_consonant", utt->segments().head(), "none"},
  };
  for (const auto& c : kCases) {
    // Whatever the output held before.
    for (const char* before : {"", "coronal", "strident"}) {
      // Some starting values name other yes/no classes, so a leftover value in the output cannot
      // change what the table entry yields.
      std::string out = before;
      EXPECT_TRUE(
          attributes->CalculateFeature(utt.get(), c.feature, c.segment, &out));
      EXPECT_EQ(out, c.expected) << c.feature << " after " << before;
    }
  }
  // Called directly, it tests whatever class the output names.
  std::string out = "strident";
  // Segment 8 is "@" of @-n. Here the class tested is the leftover "strident", so the result
  // depends on what the caller put in the output.
  EXPECT_TRUE(attributes->YNCF(*utt, ItemAt(utt->segments(), 8), &out));
  EXPECT_EQ(out, "none");
}

// For every segment, silences included, each tar_ feature and its diphthong_tar_ twin must both
// succeed and give the same string.
TEST(ContextFeatureTableTest, TargetPairsAgree) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  const char* const kPairs[][2] = {{"tar_height", "diphthong_tar_height"},
                                   {"tar_vpos", "diphthong_tar_vpos"},
                                   {"tar_rounding", "diphthong_tar_rounding"}};
  for (const auto& pair : kPairs) {
    for (const LinguisticItem* segment = utt->segments().head();
         segment != nullptr; segment = segment->next()) {
      std::string first;
      std::string second;
      EXPECT_TRUE(
          attributes->CalculateFeature(utt.get(), pair[0], segment, &first));
      EXPECT_TRUE(
          attributes->CalculateFeature(utt.get(), pair[1], segment, &second));
      EXPECT_EQ(first, second) << pair[0];
    }
  }
}

TEST(ContextFeatureTableTest, FailuresAreLoggedWithTheFeatureName) {
  auto attributes = FixtureAttributes();
  ASSERT_NE(attributes, nullptr);
  auto utt = PhrasedUtterance();
  LogCapture log;
  std::string out = "kept";
  // A null segment fails. The output is untouched, and two lines are logged: first from the failed
  // name lookup, then one naming the feature.
  EXPECT_FALSE(
      attributes->CalculateFeature(utt.get(), "height", nullptr, &out));
  EXPECT_EQ(out, "kept");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Phoneme doesn't have name! Item dump: NULL",
                          "4 Failed to calculate feature for height"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
