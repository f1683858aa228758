// Template bodies of BidirectionalMap; included by bidirectional_map.cc,
// which instantiates the two id types in use.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_BIDIRECTIONAL_MAP_INL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_BIDIRECTIONAL_MAP_INL_H_

#include <type_traits>

#include "speech/tavo/engine/common/core/bidirectional_map.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

template <typename T>
void BidirectionalMap<T>::Init(const std::vector<std::string>& names) {
  clear();
  for (const std::string& name : names) push_back(name);
}

template <typename T>
void BidirectionalMap<T>::clear() {
  index_.clear();
  names_.clear();
}

template <typename T>
T BidirectionalMap<T>::push_back(const std::string& name) {
  auto found = index_.find(name);
  if (found != index_.end()) return found->second;
  names_.push_back(name);
  const T id = static_cast<T>(names_.size() - 1);
  index_.emplace(name, id);
  return id;
}

template <typename T>
const std::string& BidirectionalMap<T>::get_name(T id) const {
  // -1 (0xFFFF in the unsigned instance) never names anything; taken as
  // unsigned, every other negative id of the signed instance lies beyond the
  // largest map it can hold.
  const auto position = static_cast<std::make_unsigned_t<T>>(id);
  if (id != static_cast<T>(-1) && position < names_.size()) {
    return names_[position];
  }
  TAVO_ERROR("Request for missing index \"%d\" in bidirectional map \"%s\"",
             static_cast<int>(id), name_.c_str());
  return empty;
}

template <typename T>
T BidirectionalMap<T>::get_index(const std::string& name) const {
  auto found = index_.find(name);
  if (found != index_.end()) return found->second;
  if (name != "-1") {
    TAVO_ERROR("Request for missing entry '%s' in bidirectional map \"%s\"",
               name.c_str(), name_.c_str());
  }
  return static_cast<T>(-1);
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_BIDIRECTIONAL_MAP_INL_H_
