// The parameter streams of an HMM voice and the encodings of its trees and
// densities.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_TYPE_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_TYPE_H_

#include <string>

namespace speech {
namespace tavo {
namespace hmm {

// A stream; maps keyed by it iterate in this order.
enum ModelType {
  DUR = 0,  // State durations.
  MCP = 1,  // Mel-cepstral spectrum.
  ME = 2,   // Mixed excitation (band aperiodicities).
  LF0 = 3,  // Log F0.
};

// "dur", "mcp", "me" or "lf0": the stream's tag in the voice file. Any other
// value gives "UNKNOWN!" after an error line.
std::string ModelType2Str(ModelType type);

// How a voice's trees and densities are stored.
enum CompressionType {
  COMPRESSION_FLEXIBLE = 0,
  COMPRESSION_16BIT = 1,
  COMPRESSION_8BIT = 2,
  COMPRESSION_LOSSLESS_BINARY = 3,
};

// "flexible", "16bit compression", "8bit compression" or "lossless binary";
// any other value gives "flexible".
std::string CompressionTypeToString(CompressionType type);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_TYPE_H_
