/*
 * Numbers the phones through the base map, then adds the silence phone "sil".
 */
#include "speech/tavo/engine/synthesizer/phone_mapping.h"

namespace speech {
namespace tavo {

void PhoneMapping::Init(const std::vector<std::string>& phones) {
  BidirectionalMap<short>::Init(phones);
  push_back("sil");
}

}  // namespace tavo
}  // namespace speech
