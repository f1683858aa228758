#include "speech/tavo/engine/text_normalizer/tokenizer/ctype_locale.h"

#include <map>
#include <mutex>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

locale_t MakeLocale(const char* name) {
  return newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
}

// The environment's default, or "C" when the environment names a locale
// that does not exist.
locale_t DefaultLocale() {
  static const locale_t made = [] {
    locale_t locale = MakeLocale("");
    if (locale == static_cast<locale_t>(0)) locale = MakeLocale("C");
    return locale;
  }();
  return made;
}

}  // namespace

locale_t CtypeLocale(const std::string& name) {
  if (name.empty()) return DefaultLocale();
  static std::mutex mutex;
  // Locales by name (the unknown ones map to the default); never freed.
  static std::map<std::string, locale_t>* const locales =
      new std::map<std::string, locale_t>;
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = locales->find(name);
  if (found != locales->end()) return found->second;
  locale_t locale = MakeLocale(name.c_str());
  if (locale == static_cast<locale_t>(0)) {
    TAVO_WARN("Unknown encoding '%s': using the environment's default",
              name.c_str());
    locale = DefaultLocale();
  }
  locales->emplace(name, locale);
  return locale;
}

}  // namespace tavo
}  // namespace speech
