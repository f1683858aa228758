/*
 * Turns UTF-8 text into WORD, NUM, PUNCT and OTHER tokens in an utterance's token stream. Setup
 * chooses the locale and, through ReadReplacements, fills replacements_; it must run before
 * AppendTokensToUtt. AppendTokensToUtt decodes the text into code points with their one-character
 * strings and takes them one step at a time, with characters inserted by a replacement queued
 * ahead of the rest of the input. Classify gives each step a class from the locale and its
 * neighbours. A change of class closes the current run, which becomes a token or, for white space,
 * the filler of the token before it.
 */
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_basic.h"

#include <wctype.h>

#include <algorithm>
#include <deque>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/common/i18n/utf8_util.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/ctype_locale.h"

namespace speech {
namespace tavo {
namespace {

// Character classes.
enum CharClass {
  // Classify returns these values as int, and TypeOf maps them to token types. kEnd is the class
  // of code point 0, which covers both the end step and a NUL inside the text.
  kSpace = 0,
  kPunctuation = 1,
  kLetter = 2,
  kDigit = 3,
  kOther = 4,
  kEnd = 5,
};

const char* TypeOf(int char_class) {
  switch (char_class) {
    case kLetter:
      return "WORD";
    case kDigit:
      return "NUM";
    case kPunctuation:
      return "PUNCT";
    case kOther:
      return "OTHER";
    default:
      return "";  // A NUL character inside the text.
  }
}

// Characters that a replacement inserts are replaced in their turn; a table
// whose replacements keep producing replaceable characters (a -> "ba",
// b -> "ab") would never end, so replacing stops at this depth.
constexpr int kMaxReplacementDepth = 8;

// One character waiting to be tokenised.
struct Pending {
  // How many replacements produced this character; 0 for input characters.
  int32_t code_point;
  std::string character;
  int depth;
};

}  // namespace

// The apostrophe (0x27) is the only intra-word character, and it joins a word only between two
// letters.
TokenizerBasic::TokenizerBasic()
    : intra_word_chars_{0x27}, locale_(CtypeLocale("")) {}

// Without params, the default locale is used and no replacements are read.
bool TokenizerBasic::Setup(const TreeMap* params) {
  if (params == nullptr) {
    locale_ = CtypeLocale("");
    return true;
  }
  std::string encoding;
  if (params->dot_contains("text_norm.encoding")) {
    const std::string* value =
        typed_params::String(*params, "text_norm.encoding");
    if (value == nullptr) return false;
    encoding = *value;
  }
  locale_ = CtypeLocale(encoding);
  if (params->dot_contains("text_norm.tokenizer.utf8") &&
      params->dot_contains("text_norm.escape.special_sequences") &&
      params->dot_contains("text_norm.escape.special_chars")) {
    return ReadReplacements(*params);
  }
  return true;
}

bool TokenizerBasic::ReadReplacements(const TreeMap& params) {
  const std::vector<std::string>* sequences =
      typed_params::StringList(params, "text_norm.escape.special_sequences");
  const std::vector<std::string>* chars =
      typed_params::StringList(params, "text_norm.escape.special_chars");
  const TreeMap* table = typed_params::Map(params, "text_norm.tokenizer.utf8");
  if (sequences == nullptr || chars == nullptr || table == nullptr) {
    return false;
  }
  // Sequences and special characters pair up by index. Extra sequences are skipped with this
  // warning, while extra characters are ignored silently.
  if (chars->size() < sequences->size()) {
    TAVO_WARN(
        "text_norm.escape.special_chars has %d entries for %d special "
        "sequences: the sequences without one are skipped",
        static_cast<int>(chars->size()), static_cast<int>(sequences->size()));
  }
  for (size_t i = 0; i < sequences->size() && i < chars->size(); ++i) {
    escapes_[(*sequences)[i]] = (*chars)[i];
  }
  // Keys are visited sorted, so which entry wins a shared code point follows key byte order.
  for (const std::string& key : typed_params::SortedKeys(*table)) {
    const TreeMap* entry = typed_params::Map(*table, key);
    if (entry == nullptr) return false;
    if (!entry->contains("chars")) continue;
    const std::string* chars_text = typed_params::String(*entry, "chars");
    if (chars_text == nullptr) return false;
    const auto escape = escapes_.find(key);
    // The key itself is the replacement text unless an escape maps it. For example, with sequence
    // "SEMI" and special char ";", an entry keyed "SEMI" replaces by ";".
    const std::string& text = escape == escapes_.end() ? key : escape->second;
    Replacement replacement;
    replacement.code_points = Utf8UnicodeConverter::Utf8ToUnicode(text);
    replacement.characters = Utf8UnicodeConverter::Utf8StringToVector(text);
    if (replacement.code_points.empty()) {
      TAVO_WARN(
          "text_norm.tokenizer.utf8 entry '%s' replaces by nothing: "
          "skipped",
          key.c_str());
      continue;
    }
    for (const int32_t c : Utf8UnicodeConverter::Utf8ToUnicode(*chars_text)) {
      // emplace never overwrites. The warning fires only for a differing second replacement, so
      // reading the same table again is silent.
      if (!replacements_.emplace(c, replacement).second &&
          replacements_[c].characters != replacement.characters) {
        TAVO_WARN(
            "Character U+%04X of text_norm.tokenizer.utf8 entry '%s' "
            "already has a replacement: the first is kept",
            static_cast<unsigned>(c), key.c_str());
      }
    }
  }
  return true;
}

int TokenizerBasic::Classify(int32_t c, int32_t previous, int32_t next) const {
  const wint_t w = static_cast<wint_t>(c);
  // Order decides the class. White space comes first, then ASCII digits only, then locale letters,
  // so a digit outside ASCII is never NUM.
  if (iswspace_l(w, locale_)) return kSpace;
  if (c >= '0' && c <= '9') return kDigit;
  if (iswalpha_l(w, locale_)) return kLetter;
  // previous is 0 at the first step, so a leading apostrophe is punctuation. next is the raw code
  // point ahead, before any replacement of its own.
  if (std::find(intra_word_chars_.begin(), intra_word_chars_.end(), c) !=
          intra_word_chars_.end() &&
      iswalpha_l(static_cast<wint_t>(previous), locale_) &&
      iswalpha_l(static_cast<wint_t>(next), locale_)) {
    return kLetter;
  }
  if (iswprint_l(w, locale_)) return kPunctuation;
  // Only non-printable characters reach this point; 0 gives kEnd and the rest give OTHER.
  if (c == 0) return kEnd;
  return kOther;
}

int TokenizerBasic::AppendTokensToUtt(
    LinguisticUtterance* utterance, const std::string& text,
    const std::string& foreign_language) const {
  if (utterance == nullptr) return 0;
  const std::vector<int32_t> code_points =
      Utf8UnicodeConverter::Utf8ToUnicode(text);
  const std::vector<std::string> characters =
      Utf8UnicodeConverter::Utf8StringToVector(text);
  // Taking the smaller length keeps both vectors indexed alike.
  const size_t n = std::min(code_points.size(), characters.size());
  LinguisticStream& tokens = utterance->tokens();

  // Characters inserted by replacements come before the rest of the input.
  std::deque<Pending> pending;
  size_t input = 0;  // The next input character.
  std::string accumulated;
  int64_t accumulated_start = 0;
  int previous_class = kSpace;
  int32_t previous = 0;
  LinguisticItem* last_token = nullptr;
  int count = 0;
  bool ended = false;
  // The loop runs one step past the input with code point 0, which closes a last run of any class
  // other than kEnd. i counts steps, inserted characters included, so positions fall after
  // replacement: "æon", replaced to "aeon", spans 0 to 4.
  for (int64_t i = 0; !ended; ++i) {
    Pending current{0, std::string(), 0};
    if (!pending.empty()) {
      current = std::move(pending.front());
      pending.pop_front();
    } else if (input < n) {
      current = {code_points[input], characters[input], 0};
      ++input;
    } else {
      ended = true;  // The end sentinel.
    }
    int32_t next = 0;
    if (!pending.empty()) {
      next = pending.front().code_point;
    } else if (input < n) {
      next = code_points[input];
    }
    if (!ended && current.depth < kMaxReplacementDepth) {
      const auto found = replacements_.find(current.code_point);
      if (found != replacements_.end()) {
        const Replacement& r = found->second;
        // Pushing from the last character down to the second puts them, in order, before anything
        // already pending, each at depth + 1. The first character takes over the current step at
        // the same depth and is not looked up again.
        for (size_t k = r.code_points.size(); k-- > 1;) {
          pending.push_front(
              {r.code_points[k], r.characters[k], current.depth + 1});
        }
        current = {r.code_points[0], r.characters[0], current.depth};
      }
    }
    const int current_class = Classify(current.code_point, previous, next);
    // Punctuation never grows a run, so "..." gives three tokens.
    if (current_class == previous_class && previous_class != kPunctuation) {
      accumulated += current.character;
    } else {
      if (previous_class == kSpace) {
        // Blanks with no token before them, such as leading blanks, are dropped.
        if (i >= 1 && !accumulated.empty() && last_token != nullptr) {
          last_token->set("trailing_filler", accumulated);
          last_token->set_val("next_space", new Val(true));
        }
      } else {
        LinguisticItem* token = tokens.Append();
        token->set("type", TypeOf(previous_class));
        token->set("name", accumulated);
        token->set_val("start_char", new Val(accumulated_start));
        // The step that closed the run, one past its last character.
        token->set_val("end_char", new Val(i));
        if (!foreign_language.empty()) {
          token->set("foreign_language", foreign_language);
        }
        last_token = token;
        ++count;
      }
      accumulated = current.character;
      accumulated_start = i;
      previous_class = current_class;
    }
    previous = current.code_point;
  }
  return count;
}

}  // namespace tavo
}  // namespace speech
