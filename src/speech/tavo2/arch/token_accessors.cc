/*
 * Checks a raw number against the generated enumeration before storing it as a Token or Word type,
 * logging and leaving the message untouched when the number is not declared.
 */
#include "speech/tavo2/arch/token_accessors.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

bool SetTokenTypeNumber(Token* token, int number) {
  if (!Token_Type_IsValid(number)) {
    TAVO_ERROR("Token type %d is not declared", number);
    return false;
  }
  // The cast is reached only for declared numbers.
  token->set_type(static_cast<Token_Type>(number));
  return true;
}

bool SetWordTypeNumber(Word* word, int number) {
  if (!Word_Type_IsValid(number)) {
    TAVO_ERROR("Word type %d is not declared", number);
    return false;
  }
  word->set_type(static_cast<Word_Type>(number));
  return true;
}

}  // namespace tavo
}  // namespace speech
