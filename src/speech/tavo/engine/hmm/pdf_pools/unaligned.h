// Loads and stores of values that may sit at any address, as in-place voice
// data does.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_UNALIGNED_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_UNALIGNED_H_

#include <cstdint>
#include <cstring>

namespace speech {
namespace tavo {
namespace hmm {

template <typename T>
inline T LoadUnaligned(const uint8_t* bytes) {
  T value;
  memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_UNALIGNED_H_
