// Addressable accessors of every field of the token schema's messages
// (Token, WordSequence, Word, Syntax). A table that reaches fields by name
// stores, per field, three member functions: for a singular field its
// writer, presence test and reader; for a repeated field its appender, count
// and indexed reader. Each constant below holds these three for one field
// and is named after the field, in a namespace per message
// (token_fields::cardinal, word_fields::type, ...).

#ifndef SPEECH_TAVO2_ARCH_TOKEN_ACCESSORS_H_
#define SPEECH_TAVO2_ARCH_TOKEN_ACCESSORS_H_

#include <cstdint>
#include <string>

#include "speech/tavo2/arch/token.pb.h"

namespace speech {
namespace tavo {

// A singular number, boolean or enumeration field of type T.
template <class M, class T>
struct ScalarFieldAccessors {
  void (M::*set)(T);
  bool (M::*has)() const;
  T (M::*get)() const;
};

// A singular string field. Its writer is a plain function taking the
// message: the generated string setters are always-inline templates, which
// cannot be called through a member pointer.
template <class M>
struct StringFieldAccessors {
  void (*set)(M*, const std::string&);
  bool (M::*has)() const;
  const std::string& (M::*get)() const;
};

// A singular message field holding an S.
template <class M, class S>
struct MessageFieldAccessors {
  S* (M::*mutable_field)();
  bool (M::*has)() const;
  const S& (M::*get)() const;
};

// A repeated string field.
template <class M>
struct RepeatedStringFieldAccessors {
  void (M::*add)(const std::string&);
  int (M::*size)() const;
  const std::string& (M::*get)(int) const;
};

// A repeated message field holding S elements.
template <class M, class S>
struct RepeatedMessageFieldAccessors {
  S* (M::*add)();
  int (M::*size)() const;
  const S& (M::*get)(int) const;
};

// Enumeration writers that refuse numbers the enumeration does not declare:
// they log, leave the message unchanged and return false.
bool SetTokenTypeNumber(Token* token, int number);
bool SetWordTypeNumber(Word* word, int number);

}  // namespace tavo
}  // namespace speech

#define TAVO_SCALAR_FIELD_(M, T, f)                                       \
  inline constexpr ScalarFieldAccessors<M, T> f{&M::set_##f, &M::has_##f, \
                                                &M::f};
#define TAVO_STRING_FIELD_(M, f)                                             \
  inline constexpr StringFieldAccessors<M> f{                                \
      [](M* message, const std::string& value) { message->set_##f(value); }, \
      &M::has_##f, &M::f};
#define TAVO_MESSAGE_FIELD_(M, S, f)                                           \
  inline constexpr MessageFieldAccessors<M, S> f{&M::mutable_##f, &M::has_##f, \
                                                 &M::f};

namespace speech {
namespace tavo {

namespace token_fields {
TAVO_SCALAR_FIELD_(Token, uint32_t, parent)
TAVO_SCALAR_FIELD_(Token, uint32_t, first_daughter)
TAVO_SCALAR_FIELD_(Token, uint32_t, last_daughter)
TAVO_STRING_FIELD_(Token, name)
TAVO_SCALAR_FIELD_(Token, bool, skip)
TAVO_SCALAR_FIELD_(Token, bool, next_space)
TAVO_SCALAR_FIELD_(Token, Token_Type, type)
TAVO_STRING_FIELD_(Token, wordid)
TAVO_STRING_FIELD_(Token, variant)
TAVO_SCALAR_FIELD_(Token, bool, phrase_break)
inline constexpr RepeatedStringFieldAccessors<Token> homograph{
    &Token::add_homograph, &Token::homograph_size, &Token::homograph};
TAVO_STRING_FIELD_(Token, spelling)
TAVO_STRING_FIELD_(Token, semiotic_class)
TAVO_MESSAGE_FIELD_(Token, Cardinal, cardinal)
TAVO_MESSAGE_FIELD_(Token, Ordinal, ordinal)
TAVO_STRING_FIELD_(Token, digit)
TAVO_MESSAGE_FIELD_(Token, Decimal, decimal)
TAVO_MESSAGE_FIELD_(Token, Fraction, fraction)
TAVO_MESSAGE_FIELD_(Token, Time, time)
TAVO_MESSAGE_FIELD_(Token, Measure, measure)
TAVO_MESSAGE_FIELD_(Token, Decimal, percent)
TAVO_MESSAGE_FIELD_(Token, Date, date)
TAVO_MESSAGE_FIELD_(Token, Address, address)
TAVO_MESSAGE_FIELD_(Token, Telephone, telephone)
TAVO_MESSAGE_FIELD_(Token, Money, money)
TAVO_MESSAGE_FIELD_(Token, Electronic, electronic)
TAVO_STRING_FIELD_(Token, verbatim)
TAVO_STRING_FIELD_(Token, letters)
TAVO_MESSAGE_FIELD_(Token, Connector, connector)
TAVO_STRING_FIELD_(Token, concept)
TAVO_MESSAGE_FIELD_(Token, Syntax, syntax)
TAVO_SCALAR_FIELD_(Token, uint32_t, start_index)
TAVO_SCALAR_FIELD_(Token, uint32_t, end_index)
TAVO_STRING_FIELD_(Token, user_features)
TAVO_MESSAGE_FIELD_(Token, VoiceMod, voice_mod)
}  // namespace token_fields

namespace word_sequence_fields {
inline constexpr RepeatedMessageFieldAccessors<WordSequence, Word> word{
    &WordSequence::add_word, &WordSequence::word_size, &WordSequence::word};
}  // namespace word_sequence_fields

namespace word_fields {
TAVO_SCALAR_FIELD_(Word, uint32_t, parent)
TAVO_SCALAR_FIELD_(Word, uint32_t, first_daughter)
TAVO_SCALAR_FIELD_(Word, uint32_t, last_daughter)
TAVO_STRING_FIELD_(Word, id)
TAVO_STRING_FIELD_(Word, variant)
TAVO_SCALAR_FIELD_(Word, Word_Type, type)
TAVO_STRING_FIELD_(Word, spelling)
TAVO_MESSAGE_FIELD_(Word, VoiceMod, voice_mod)
TAVO_MESSAGE_FIELD_(Word, Syntax, syntax)
TAVO_SCALAR_FIELD_(Word, uint32_t, lexical_syntax)
}  // namespace word_fields

namespace syntax_fields {
TAVO_STRING_FIELD_(Syntax, name)
TAVO_STRING_FIELD_(Syntax, lemma)
TAVO_SCALAR_FIELD_(Syntax, uint32_t, head)
TAVO_STRING_FIELD_(Syntax, category)
TAVO_STRING_FIELD_(Syntax, tag)
TAVO_STRING_FIELD_(Syntax, label)
TAVO_SCALAR_FIELD_(Syntax, uint32_t, arclength)
TAVO_SCALAR_FIELD_(Syntax, uint32_t, depth)
inline constexpr RepeatedStringFieldAccessors<Syntax> tiberon_analyzer_features{
    &Syntax::add_tiberon_analyzer_features,
    &Syntax::tiberon_analyzer_features_size,
    &Syntax::tiberon_analyzer_features};
}  // namespace syntax_fields

}  // namespace tavo
}  // namespace speech

#undef TAVO_SCALAR_FIELD_
#undef TAVO_STRING_FIELD_
#undef TAVO_MESSAGE_FIELD_

#endif  // SPEECH_TAVO2_ARCH_TOKEN_ACCESSORS_H_
