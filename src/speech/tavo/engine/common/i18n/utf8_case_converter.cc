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

// The map of the request the thread works on; kept alive by the
// ScopedLowercaseMap that installed it.
thread_local const Utf8CaseConverterImpBrivoNorix::LowercaseMap* request_map =
    nullptr;

// Pairs the code points at the same positions; false (nothing added) when
// the counts differ.
bool PairCodePoints(const std::string& text, const std::string& lowercase_text,
                    Utf8CaseConverterImpBrivoNorix::LowercaseMap* map) {
  std::vector<int32_t> from;
  std::vector<int32_t> to;
  Utf8StringToCodePoints(text, &from);
  Utf8StringToCodePoints(lowercase_text, &to);
  if (from.size() != to.size()) return false;
  for (size_t i = 0; i < from.size(); ++i) (*map)[from[i]] = to[i];
  return true;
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
  if (!PairCodePoints(text, lowercase_text, map.get())) {
    TAVO_ERROR(
        "String and lowercase version don't have same unicode codepoint "
        "length.");
  }

  std::shared_ptr<const LowercaseMap> old;
  SharedLowercaseMap& shared = Shared();
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    old = std::exchange(shared.map, std::move(map));
  }
  // `old` is freed here, outside the lock, unless a reader still holds it.
}

std::shared_ptr<const Utf8CaseConverterImpBrivoNorix::LowercaseMap>
Utf8CaseConverterImpBrivoNorix::RequestLowercaseMap(
    const std::string& text, const std::string& lowercase_text) {
  auto map = std::make_shared<LowercaseMap>();
  if (PairCodePoints(text, lowercase_text, map.get())) return map;
  TAVO_WARN(
      "The lower-case text does not have as many code points as the text; "
      "lower-casing ASCII letters only.");
  std::vector<int32_t> code_points;
  Utf8StringToCodePoints(text, &code_points);
  for (int32_t c : code_points) {
    if (c >= 'A' && c <= 'Z') (*map)[c] = c - 'A' + 'a';
  }
  return map;
}

ScopedLowercaseMap::ScopedLowercaseMap(
    std::shared_ptr<const Utf8CaseConverterImpBrivoNorix::LowercaseMap> map)
    : previous_(request_map), map_(std::move(map)) {
  request_map = map_.get();
}

ScopedLowercaseMap::~ScopedLowercaseMap() { request_map = previous_; }

std::string Utf8CaseConverterImpBrivoNorix::ToLower(
    const std::string& text) const {
  // The shared map is held for the call; a request's map by its scope.
  std::shared_ptr<const LowercaseMap> shared;
  const LowercaseMap* map = request_map;
  if (map == nullptr) {
    shared = lowercase_map();
    map = shared.get();
  }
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
