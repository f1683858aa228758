// Character-type locales by name, for the tokenizers' character classes.
//
// The tokenizers classify characters with the C library's wide-character
// tests under the locale that "text_norm.encoding" names. Switching the
// process-wide locale per request would race with other threads, so each
// name gets its own locale object, made once and kept for the life of the
// process, and the tests are taken with the `_l` functions.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_CTYPE_LOCALE_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_CTYPE_LOCALE_H_

#include <locale.h>

#include <string>

namespace speech {
namespace tavo {

// The LC_CTYPE locale named `name`; the empty name is the environment's
// default. A name the platform does not know is warned about once and gives
// the environment's default. Never null. Safe from any thread.
locale_t CtypeLocale(const std::string& name);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_CTYPE_LOCALE_H_
