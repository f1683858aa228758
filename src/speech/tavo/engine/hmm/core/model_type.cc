/*
 * Maps the stream and compression enums to their text names; each switch lists every enumerator,
 * so only a value cast from outside the enum reaches the code after it.
 */
#include "speech/tavo/engine/hmm/core/model_type.h"

#include <string>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {

std::string ModelType2Str(ModelType type) {
  switch (type) {
    case DUR:
      return "dur";
    case MCP:
      return "mcp";
    case ME:
      return "me";
    case LF0:
      return "lf0";
  }
  TAVO_ERROR("Unknown model type");
  return "UNKNOWN!";
}

std::string CompressionTypeToString(CompressionType type) {
  switch (type) {
    case COMPRESSION_16BIT:
      return "16bit compression";
    case COMPRESSION_8BIT:
      return "8bit compression";
    case COMPRESSION_LOSSLESS_BINARY:
      return "lossless binary";
    case COMPRESSION_FLEXIBLE:
      // Falls through to the shared return below, which also answers out-of-range values, without
      // logging.
      break;
  }
  return "flexible";
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
