#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"

#include <mutex>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/i18n/utf8_util.h"

namespace speech {
namespace tavo {
namespace {

// The process-wide map. The lock guards only the pointer: readers copy it
// and then read the map without the lock; writers build a new map aside and
// swap it in.
struct SharedLowercaseMap {
  std::mutex mutex;
  std::shared_ptr<const Utf8CaseConverterImpBrivoNorix::LowercaseMap> map =
      std::make_shared<const Utf8CaseConverterImpBrivoNorix::LowercaseMap>();
};

SharedLowercaseMap& Shared() {
  static SharedLowercaseMap shared;
  return shared;
}

}  // namespace

std::shared_ptr<const Utf8CaseConverterImpBrivoNorix::LowercaseMap>
Utf8CaseConverterImpBrivoNorix::lowercase_map() {
  SharedLowercaseMap& shared = Shared();
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.map;
}

void Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(
    const std::string& text, const std::string& lowercase_text) {
  auto map = std::make_shared<LowercaseMap>();
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  Utf8StringToCodePoints(text, &from);
  Utf8StringToCodePoints(lowercase_text, &to);
  if (from.size() != to.size()) {
    TAVO_ERROR(
        "String and lowercase version don't have same unicode codepoint "
        "length.");
  } else {
    for (size_t i = 0; i < from.size(); ++i) (*map)[from[i]] = to[i];
  }

  std::shared_ptr<const LowercaseMap> old;
  SharedLowercaseMap& shared = Shared();
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    old = std::exchange(shared.map, std::move(map));
  }
  // `old` is freed here, outside the lock, unless a reader still holds it.
}

std::string Utf8CaseConverterImpBrivoNorix::ToLower(
    const std::string& text) const {
  const std::shared_ptr<const LowercaseMap> map = lowercase_map();
  std::vector<int32_t> code_points;
  Utf8StringToCodePoints(text, &code_points);
  for (int32_t& c : code_points) {
    auto it = map->find(c);
    if (it != map->end()) c = it->second;
  }
  return CodePointsToUtf8String(code_points);
}

std::string Utf8CaseConverterImpBrivoNorix::ToUpper(
    const std::string& text) const {
  return text;
}

Utf8CaseConverter::Utf8CaseConverter(const std::string& language)
    : impl_(new Utf8CaseConverterImpBrivoNorix(language)) {}

Utf8CaseConverter::~Utf8CaseConverter() = default;

}  // namespace tavo
}  // namespace speech
