/*
 * Calls each kind of field accessor through its stored pointers, as a field table would, and
 * checks presence, declared defaults, value round trips, one-time submessage creation, repeated
 * appends and the refusal of undeclared type numbers.
 */
#include "speech/tavo2/arch/token_accessors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace speech {
namespace tavo {
namespace {

// Calls through the stored member functions, as a field table does.
template <class M, class T>
void ExpectScalarRoundTrip(const ScalarFieldAccessors<M, T>& field, T value,
                           T default_value, const char* what) {
  // A fresh message per call means the default checked is the one the schema declares, with
  // nothing set before.
  M message;
  EXPECT_FALSE((message.*field.has)()) << what;
  EXPECT_EQ((message.*field.get)(), default_value) << what;
  (message.*field.set)(value);
  // Presence follows the set call itself, so this holds even when the value equals the default.
  EXPECT_TRUE((message.*field.has)()) << what;
  EXPECT_EQ((message.*field.get)(), value) << what;
}

TEST(TokenAccessorsTest, ScalarFields) {
  // The largest unsigned value checks that the stored setter and getter keep the full 32-bit
  // range.
  const uint32_t kMax = std::numeric_limits<uint32_t>::max();
  ExpectScalarRoundTrip(token_fields::start_index, kMax, 0u, "start_index");
  ExpectScalarRoundTrip(token_fields::end_index, 7u, 0u, "end_index");
  ExpectScalarRoundTrip(token_fields::parent, 3u, 0u, "parent");
  // A field set to its default is present.
  ExpectScalarRoundTrip(token_fields::next_space, false, false, "next_space");
  ExpectScalarRoundTrip(token_fields::phrase_break, true, false,
                        "phrase_break");
  // Token's type reads as WORD while unset; SEMIOTIC_CLASS is a different declared value, so the
  // change is visible.
  ExpectScalarRoundTrip(token_fields::type, Token::SEMIOTIC_CLASS, Token::WORD,
                        "Token type");
  ExpectScalarRoundTrip(word_fields::type, Word::HOMOGRAPH, Word::WORD,
                        "Word type");
  ExpectScalarRoundTrip(word_fields::lexical_syntax, 9u, 0u, "lexical_syntax");
  ExpectScalarRoundTrip(syntax_fields::depth, 2u, 0u, "depth");
}

TEST(TokenAccessorsTest, StringFields) {
  const struct {
    const char* what;
    StringFieldAccessors<Token> field;
    std::string value;
  } kCases[] = {
      {"name empty", token_fields::name, ""},
      {"wordid", token_fields::wordid, "cat_n"},
      {"variant", token_fields::variant, "en-us.0"},
      {"user_features", token_fields::user_features, "a=b"},
  };
  for (const auto& c : kCases) {
    Token token;
    EXPECT_FALSE((token.*c.field.has)()) << c.what;
    // The writer is a plain function, not a member pointer, so it is called directly with the
    // message's address.
    c.field.set(&token, c.value);
    // The empty value of the first case still makes the field present.
    EXPECT_TRUE((token.*c.field.has)()) << c.what;
    EXPECT_EQ((token.*c.field.get)(), c.value) << c.what;
  }
  Word word;
  word_fields::id.set(&word, "sil");
  EXPECT_EQ(word.id(), "sil");
}

TEST(TokenAccessorsTest, MessageFieldsReadDefaultsAndCreateOnce) {
  Token token;
  // Reading an absent field creates nothing.
  EXPECT_FALSE((token.*token_fields::cardinal.get)().has_integer());
  // Reading an absent Address yields its declared default, which is true here but false for
  // Cardinal.
  EXPECT_TRUE((token.*token_fields::address.get)().preserve_order());
  EXPECT_FALSE((token.*token_fields::address.get)().thoroughfare().has_name());
  EXPECT_FALSE((token.*token_fields::cardinal.has)());
  EXPECT_FALSE((token.*token_fields::address.has)());

  Cardinal* cardinal = (token.*token_fields::cardinal.mutable_field)();
  EXPECT_TRUE((token.*token_fields::cardinal.has)());
  // A second mutable call returns the submessage already created rather than replacing it.
  EXPECT_EQ((token.*token_fields::cardinal.mutable_field)(), cardinal);
  EXPECT_FALSE(cardinal->preserve_order());

  Address* address = (token.*token_fields::address.mutable_field)();
  EXPECT_TRUE(address->preserve_order());
  // The submessage exists, but its own field is still unset and reads as its default.
  EXPECT_FALSE(address->has_preserve_order());

  // percent and decimal are separate fields of one type.
  (token.*token_fields::percent.mutable_field)()->set_integer_part("5");
  // Writing through percent leaves decimal absent even though both hold the same message type.
  EXPECT_FALSE((token.*token_fields::decimal.has)());
  EXPECT_EQ((token.*token_fields::percent.get)().integer_part(), "5");

  Word word;
  (word.*word_fields::voice_mod.mutable_field)()->set_f0_scale(2);
  EXPECT_TRUE((word.*word_fields::voice_mod.has)());
  // Creating voice_mod leaves the word's other message fields absent.
  EXPECT_FALSE((word.*word_fields::syntax.has)());
}

TEST(TokenAccessorsTest, RepeatedFields) {
  Token token;
  (token.*token_fields::homograph.add)("read_v");
  (token.*token_fields::homograph.add)("read_p");
  EXPECT_EQ((token.*token_fields::homograph.size)(), 2);
  // Elements keep their append order, so index 1 is the second one added.
  EXPECT_EQ((token.*token_fields::homograph.get)(1), "read_p");

  WordSequence sequence;
  Word* word = (sequence.*word_sequence_fields::word.add)();
  EXPECT_EQ((sequence.*word_sequence_fields::word.size)(), 1);
  // The reader returns a reference to the very element the appender created.
  EXPECT_EQ(&(sequence.*word_sequence_fields::word.get)(0), word);
  EXPECT_FALSE(word->has_type());

  Syntax syntax;
  (syntax.*syntax_fields::tiberon_analyzer_features.add)("pl");
  EXPECT_EQ((syntax.*syntax_fields::tiberon_analyzer_features.get)(0), "pl");
}

TEST(TokenAccessorsTest, TypeNumbersOutsideTheEnumerationAreRefused) {
  const struct {
    int number;
    bool token_ok;
    bool word_ok;
  } kCases[] = {
      {0, false, false}, {1, true, true},   {2, true, false},
      {3, true, true},   {4, true, true},   {5, true, false},
      {6, true, false},  {7, false, false}, {-1, false, false},
  };
  for (const auto& c : kCases) {
    Token token;
    // Starting from a set type, which reads as 4, shows that a refused number leaves the earlier
    // value in place.
    token.set_type(Token::EXL);
    EXPECT_EQ(SetTokenTypeNumber(&token, c.number), c.token_ok) << c.number;
    // On success the stored type equals the number; on refusal it stays 4.
    EXPECT_EQ(static_cast<int>(token.type()), c.token_ok ? c.number : 4)
        << c.number;

    Word word;
    EXPECT_EQ(SetWordTypeNumber(&word, c.number), c.word_ok) << c.number;
    // A refused number leaves the Word's type absent, so it reads as its default, 1.
    EXPECT_EQ(word.has_type(), c.word_ok) << c.number;
    EXPECT_EQ(static_cast<int>(word.type()), c.word_ok ? c.number : 1)
        << c.number;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
