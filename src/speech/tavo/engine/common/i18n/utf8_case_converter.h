// Case conversion of UTF-8 texts.
//
// The host's implementation carries no Unicode case tables: it lower-cases
// through a process-wide code-point map that the host replaces, for every
// text it is asked to speak, from that text and the lower-case copy of it
// that the page sends along (`SetLowercaseMap`). Upper-casing returns the
// text unchanged.
//
// The map is immutable once built; a rebuild swaps in a new one, so a
// `ToLower` running on another thread keeps using the map it started with.
//
// A request may bring its own map instead (`ScopedLowercaseMap`): while one
// is installed on a thread, that thread's `ToLower` uses it and not the
// process-wide one, so queued requests each keep their own page text.

#ifndef SPEECH_TAVO_ENGINE_COMMON_I18N_UTF8_CASE_CONVERTER_H_
#define SPEECH_TAVO_ENGINE_COMMON_I18N_UTF8_CASE_CONVERTER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace speech {
namespace tavo {

class Utf8CaseConverterImp {
 public:
  explicit Utf8CaseConverterImp(const std::string& language)
      : language_(language) {}
  virtual ~Utf8CaseConverterImp() = default;

  virtual std::string ToLower(const std::string& text) const = 0;
  virtual std::string ToUpper(const std::string& text) const = 0;

  const std::string& language() const { return language_; }

 private:
  std::string language_;
};

// The host's converter, driven by the page-supplied lower-case map.
class Utf8CaseConverterImpBrivoNorix : public Utf8CaseConverterImp {
 public:
  typedef std::map<int32_t, int32_t> LowercaseMap;

  explicit Utf8CaseConverterImpBrivoNorix(const std::string& language)
      : Utf8CaseConverterImp(language) {}
  ~Utf8CaseConverterImpBrivoNorix() override = default;

  // Replaces each code point that the current map holds by its value.
  std::string ToLower(const std::string& text) const override;
  // Returns `text` unchanged.
  std::string ToUpper(const std::string& text) const override;

  // Replaces the map with the pairs of code points at the same positions of
  // `text` and `lowercase_text` (a later pair for the same code point wins).
  // When the two differ in code-point count, logs an error and leaves the
  // map empty. Safe to call while other threads run `ToLower`.
  static void SetLowercaseMap(const std::string& text,
                              const std::string& lowercase_text);

  // The current map; never null. It does not change once returned.
  static std::shared_ptr<const LowercaseMap> lowercase_map();

  // The map of one request: the pairs of `text` and `lowercase_text` as in
  // SetLowercaseMap. When they differ in code-point count, logs a warning
  // and pairs every code point of the text with the engine's own
  // lower-casing of it (ASCII letters only), so the text is still spoken.
  static std::shared_ptr<const LowercaseMap> RequestLowercaseMap(
      const std::string& text, const std::string& lowercase_text);
};

// Installs `map` (may be null: none) as the calling thread's lower-case map
// for its scope, then puts back the one it replaced.
class ScopedLowercaseMap {
 public:
  explicit ScopedLowercaseMap(
      std::shared_ptr<const Utf8CaseConverterImpBrivoNorix::LowercaseMap> map);
  ~ScopedLowercaseMap();

  ScopedLowercaseMap(const ScopedLowercaseMap&) = delete;
  ScopedLowercaseMap& operator=(const ScopedLowercaseMap&) = delete;

 private:
  const Utf8CaseConverterImpBrivoNorix::LowercaseMap* const previous_;
  const std::shared_ptr<const Utf8CaseConverterImpBrivoNorix::LowercaseMap>
      map_;
};

// The front end the engine holds: one converter for a language.
class Utf8CaseConverter {
 public:
  explicit Utf8CaseConverter(const std::string& language);
  ~Utf8CaseConverter();

  Utf8CaseConverter(const Utf8CaseConverter&) = delete;
  Utf8CaseConverter& operator=(const Utf8CaseConverter&) = delete;

  std::string ToLower(const std::string& text) const {
    return impl_->ToLower(text);
  }
  std::string ToUpper(const std::string& text) const {
    return impl_->ToUpper(text);
  }

 private:
  std::unique_ptr<Utf8CaseConverterImp> impl_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_I18N_UTF8_CASE_CONVERTER_H_
