/*
 * Loads a language's verbalization definitions out of the voice parameters and answers currency
 * look-ups from them. The constructor only keeps the parameter map and lexicon and builds the case
 * converter from the "language" string. Setup must therefore run before any definition is used: it
 * checks "language_code" and "language", then points measure_defs_ and currency_defs_ into the
 * subtree "text_norm.verbalize.<code>" and fills the punctuation sets, the minus word and the
 * verbatim map. GetCurrencyDef reads currency_defs_ and falls back to a spelled-out code while
 * that pointer is still null.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_controller.h"

#include <algorithm>
#include <cctype>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"

namespace speech {
namespace tavo {
namespace {

// Runs in the constructor, before Setup has checked anything, so a null map or a "language" that
// is missing or not a string gives the empty string instead of an error.
std::string LanguageOf(const TreeMap* params) {
  if (params == nullptr) return std::string();
  const std::string* language = typed_params::String(*params, "language");
  return language == nullptr ? std::string() : *language;
}

// The nested map at `path`, or null when there is none.
const TreeMap* OptionalMap(const TreeMap& params, const std::string& path) {
  // The dot_contains test keeps Map from being asked about an absent path; an entry of another
  // kind still reaches Map, and its null result then counts as missing, as the measure test with a
  // plain string shows.
  return params.dot_contains(path) ? typed_params::Map(params, path) : nullptr;
}

}  // namespace

VerbalizeController::VerbalizeController(const TreeMap* params,
                                         const Lexicon* lexicon)
    : TextNormalizerModule(params, lexicon),
      case_converter_(LanguageOf(params)) {}

VerbalizeController::~VerbalizeController() = default;

bool VerbalizeController::Setup() {
  const std::string* code =
      params_ == nullptr ? nullptr
                         : typed_params::String(*params_, "language_code");
  if (code == nullptr) {
    TAVO_ERROR("Params: missing definition for 'language_code'");
    return false;
  }
  const std::string* language = typed_params::String(*params_, "language");
  if (language == nullptr) {
    TAVO_ERROR("Params: missing definition for 'language'");
    return false;
  }
  // With code "en" this is "text_norm.verbalize.en", and every definition below is read from one
  // of its children.
  const std::string base = "text_norm.verbalize." + *code;
  if (!params_->dot_contains(base)) {
    TAVO_ERROR("Missing verbalization definitions in params");
    return false;
  }
  measure_defs_ = OptionalMap(*params_, base + ".measure");
  if (measure_defs_ == nullptr) {
    TAVO_ERROR("Missing defintions for measure verbalization definitions");
    return false;
  }
  currency_defs_ = OptionalMap(*params_, base + ".currency");
  if (currency_defs_ == nullptr) {
    TAVO_ERROR("Missing defintions for currency verbalization definitions");
    return false;
  }
  // Unlike the measure and currency maps, missing phrase punctuation is only logged: Setup goes on
  // and can still return true.
  if (!ReadStringSet(*params_, base + ".phrase_punct", &phrase_punct_)) {
    TAVO_ERROR("Missing definitions for phrase break punct definitions");
  }
  // The minus sign's words: under the language name first, then the code.
  for (const std::string& path :
       {"text_norm.verbalize." + *language + ".negative_number_wordid",
        base + ".negative_number_wordid"}) {
    // Language "en-us" is tried before code "en"; when neither path holds a string,
    // negative_number_wordid_ keeps what it had, which is empty after construction.
    const std::string* words = params_->dot_contains(path)
                                   ? typed_params::String(*params_, path)
                                   : nullptr;
    if (words != nullptr) {
      negative_number_wordid_ = *words;
      break;
    }
  }
  ReadStringSet(*params_, base + ".phrase_punct_spaced", &phrase_punct_spaced_);
  const std::vector<std::string>* spellings =
      StringListParam(*params_, base + ".verbatim_spellings");
  if (spellings == nullptr) {
    TAVO_WARN("Missing verbatim spellings definitions");
    return true;
  }
  const std::vector<std::string>* wordids =
      StringListParam(*params_, base + ".verbatim_wordids");
  if (wordids == nullptr) {
    TAVO_WARN("Missing verbatim wordids definitions");
    return true;
  }
  // Equal lists are paired by index; clearing first means a second Setup keeps no old pairs, and a
  // spelling listed twice keeps its later word string.
  if (spellings->size() == wordids->size()) {
    verbatim_map_.clear();
    for (size_t i = 0; i < spellings->size(); ++i) {
      verbatim_map_[(*spellings)[i]] = (*wordids)[i];
    }
    return true;
  }
  TAVO_ERROR(
      "Verbatim definitions have different number of spellings and wordids: "
      "%d vs %d",
      static_cast<int>(spellings->size()), static_cast<int>(wordids->size()));
  // Unequal lists dump every row, padding the shorter list with empty strings, leave verbatim_map_
  // as it was and make Setup fail; 3 spellings and 2 ids give a third row with an empty id column.
  const size_t pairs = std::max(spellings->size(), wordids->size());
  for (size_t i = 0; i < pairs; ++i) {
    const char* spelling = i < spellings->size() ? (*spellings)[i].c_str() : "";
    const char* words = i < wordids->size() ? (*wordids)[i].c_str() : "";
    Logger::Verbatim("%20s %20s\n", spelling, words);
  }
  return false;
}

bool VerbalizeController::GetCurrencyDef(
    const TreeMap& parse, int length,
    std::vector<std::string>* definition) const {
  // A currency that is missing or not a string gives the empty code, which is never looked up and
  // so yields false with `length` empty strings.
  const std::string* currency = typed_params::String(parse, "currency");
  std::string code = currency == nullptr ? std::string() : *currency;
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  const size_t size = length < 0 ? 0 : static_cast<size_t>(length);
  // StringList takes a dotted path, so a code holding a '.' is not looked up; "usd.x" is spelled
  // out instead of being read as a path.
  const std::vector<std::string>* words =
      currency_defs_ == nullptr || code.empty() || code.find('.') != code.npos
          ? nullptr
          : typed_params::StringList(*currency_defs_, code);
  if (words != nullptr) {
    *definition = *words;
    // Cut or padded with empty strings to the wanted size, still returning true: "gbp" with one
    // word and length 3 gives {"pound", "", ""}.
    if (definition->size() != size) {
      TAVO_WARN("Params definition for currency \"%s\" has wrong length",
                code.c_str());
      definition->resize(size);
    }
    return true;
  }
  TAVO_WARN("Params does not contain a definition for currency \"%s\"",
            code.c_str());
  std::string spelled;
  // Each byte becomes " <c>_letter", so "xyz" gives " x_letter y_letter z_letter" with a leading
  // space.
  for (char c : code) {
    spelled += ' ';
    spelled += c;
    spelled += "_letter";
  }
  definition->assign(size, spelled);
  return false;
}

}  // namespace tavo
}  // namespace speech
