// One message of every second-generation resource schema, built through the
// generated code, with the defaults and required fields the schemas declare.
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo2/modules/analyze_morphology/attribute_map.pb.h"
#include "speech/tavo2/modules/homograph_resolution/morphosyntax/homograph_morphosyntax_model.pb.h"
#include "speech/tavo2/modules/tarsel/homograph_definitions.pb.h"
#include "speech/tavo2/modules/tarsel/roman_numeral_context_words.pb.h"
#include "speech/tavo2/modules/tarsel/textnorm_params.pb.h"
#include "speech/tavo2/phonology/analysis/report.pb.h"
#include "speech/tavo2/phonology/phonotactics/phonology_defs.pb.h"

namespace speech {
namespace tavo {
namespace {

TEST(ResourceSchemaTest, RuleCascadesNeedRuleNames) {
  TextnormParams params;
  // An empty input parses into a message with every field absent.
  EXPECT_TRUE(params.ParseFromString(""));
  FstRule* rule = params.add_verbalization_rule();
  rule->set_parens("PARENS");
  rule->set_redup("REDUP");
  // The rule's other strings do not make up for its missing name, so the whole parameter set is
  // uninitialized.
  EXPECT_FALSE(params.IsInitialized());
  rule->set_name("ALL");
  params.add_number_factorization("WShort");
  TextnormParams copy;
  // Serialization comes after the name is set, so the copy parses with every required field
  // present.
  ASSERT_TRUE(copy.ParseFromString(params.SerializeAsString()));
  EXPECT_EQ(copy.verbalization_rule(0).parens(), "PARENS");
  // The untouched repeated field stays empty through the round trip.
  EXPECT_EQ(copy.tokenization_rule_size(), 0);
}

TEST(ResourceSchemaTest, RomanContextNeedsADeclaredClass) {
  RomanNumeralContextWords contexts;
  RomanNumeralContextWord* word = contexts.add_context();
  word->add_spelling("chapter");
  // A context word with spellings but no semclass leaves the list uninitialized.
  EXPECT_FALSE(contexts.IsInitialized());
  word->set_semclass(RomanNumeralContextWord::CARDINAL_FEM);
  // The enumeration's numbering is fixed by the schema, so this pins YEAR's number.
  EXPECT_EQ(static_cast<int>(RomanNumeralContextWord::YEAR), 4);
  // Neither field was set, so both read as their zero defaults.
  EXPECT_EQ(word->max_distance_before(), 0);
  EXPECT_FALSE(word->all_proper());
  std::string wire = contexts.SerializeAsString();
  RomanNumeralContextWords copy;
  ASSERT_TRUE(copy.ParseFromString(wire));
  EXPECT_EQ(copy.context(0).semclass(), RomanNumeralContextWord::CARDINAL_FEM);

  // semclass 7 is no value of the enum: the required field stays unset.
  RomanNumeralContextWord bad;
  bad.set_semclass(RomanNumeralContextWord::CARDINAL);
  std::string bad_wire = bad.SerializeAsString();
  // The value 1 set just above is the second of the two bytes.
  ASSERT_EQ(bad_wire, std::string("\x10\x01", 2));
  // Overwriting only the value byte keeps the tag, so the same field now carries an undeclared
  // number.
  bad_wire[1] = 7;
  // The undeclared value is not stored in the required field, and ParseFromString fails when a
  // required field is missing.
  EXPECT_FALSE(bad.ParseFromString(bad_wire));
}

TEST(ResourceSchemaTest, HomographRecordsNeedSpellingAndWordId) {
  HomographDefinitions definitions;
  HomographDefinition* record = definitions.add_definition();
  record->set_spelling("lead");
  // A record with a spelling but no wordid is incomplete.
  EXPECT_FALSE(definitions.IsInitialized());
  record->set_wordid("lead_n");
  record->add_stop_word("the");
  record->set_is_default(true);
  HomographDefinitions copy;
  ASSERT_TRUE(copy.ParseFromString(definitions.SerializeAsString()));
  // The boolean set on the record survives serialization and parsing.
  EXPECT_TRUE(copy.definition(0).is_default());

  HomographMorphoSyntaxModel model;
  HomographMorphoSyntaxModel::Variant* variant = model.add_variants();
  variant->set_spelling("lead");
  variant->set_features("noun");
  // The variant has spelling and features but lacks word_id, so the model is incomplete until it
  // is set.
  EXPECT_FALSE(model.IsInitialized());
  variant->set_word_id("lead_n");
  EXPECT_TRUE(model.IsInitialized());

  AttributeMapProto attributes;
  AttributeMapProto::Mapping* mapping = attributes.add_cases();
  mapping->set_category("case");
  mapping->set_source("nom");
  // The mapping lacks dest, so the attribute map is incomplete until it is set.
  EXPECT_FALSE(attributes.IsInitialized());
  mapping->set_dest("n");
  EXPECT_TRUE(attributes.IsInitialized());
}

TEST(ResourceSchemaTest, PhonologyDefaultsAndRequiredFields) {
  PhonologyDefinitions phonology;
  phonology.set_language("ko");
  phonology.set_region("KR");
  phonology.set_wordid_definition(".*");
  phonology.set_spelling_definition(".*");
  phonology.set_legalizing_vowel("a");
  // With these five fields set, the top level counts as initialized.
  ASSERT_TRUE(phonology.IsInitialized());
  // The order limits read as the schema's declared defaults, 3 and 4, without being set.
  EXPECT_EQ(phonology.max_onset_order(), 3);
  EXPECT_EQ(phonology.max_coda_order(), 4);
  EXPECT_TRUE(phonology.single_primary_stress_required());
  EXPECT_FALSE(phonology.has_single_primary_stress_required());
  EXPECT_EQ(phonology.compound_stress_position(),
            PhonologyDefinitions::STRESS_FIRST_WORD);
  EXPECT_FALSE(phonology.has_compound_stress_position());

  PhonemeDefinition* vowel = phonology.add_phoneme_def();
  vowel->set_name("a");
  vowel->set_vowel(true);
  vowel->set_height(PhonemeDefinition::OPEN);
  StressDefinition* stress = phonology.add_stress_def();
  stress->set_stress(1);
  stress->set_vowels("a");
  phonology.add_onset()->add_group("p t k");
  phonology.add_primary_stress_triggers()->add_ends_with("a");
  Rhyme* rhyme = phonology.add_permitted_rhyme();
  rhyme->add_coda("");
  MergeCompounds* merge = phonology.add_compound_merge_rules();
  merge->set_original("t . t");
  merge->set_replacement(". t");
  phonology.add_phoneme_fallback_map()->set_phoneme("a");
  // A fallback entry with only a phoneme is incomplete.
  EXPECT_FALSE(phonology.IsInitialized());
  phonology.mutable_phoneme_fallback_map(0)->set_group("V");
  // The fallback entry is now complete, but the rhyme added above still has only a coda.
  EXPECT_FALSE(phonology.IsInitialized());
  rhyme->set_vowel("a");
  // Setting the rhyme's vowel completes the last incomplete submessage.
  ASSERT_TRUE(phonology.IsInitialized());

  // A compound stress position of 5 is no value of the enum: it reads as
  // absent after parsing.
  std::string wire = phonology.SerializeAsString();
  wire += std::string("\xD0\x01\x05", 3);  // field 26, varint 5
  PhonologyDefinitions copy;
  // Unlike semclass, this field is not required, so the undeclared value does not make parsing
  // fail.
  ASSERT_TRUE(copy.ParseFromString(wire));
  // The appended undeclared value does not become the field's value, so it stays absent.
  EXPECT_FALSE(copy.has_compound_stress_position());
  // Fields set before the appended bytes survive the round trip.
  EXPECT_EQ(copy.phoneme_def(0).height(), PhonemeDefinition::OPEN);
  EXPECT_EQ(copy.compound_merge_rules(0).replacement(), ". t");
}

TEST(ResourceSchemaTest, LexiconReportHasNoRequiredField) {
  LexiconReport report;
  // With no required field, even an empty report counts as initialized.
  EXPECT_TRUE(report.IsInitialized());
  report.set_description("illegal onset");
  report.set_part("s,p,r");
  // Setting part does not set full.
  EXPECT_FALSE(report.has_full());
  EXPECT_EQ(report.part(), "s,p,r");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
