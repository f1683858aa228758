// Long request texts cut into pieces: the first byte chooses the bound, the
// rest is the text. The pieces must keep within the bound and make the text
// again, whatever the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "speech/client/synthesis_service/virelle/virelle_text_pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  if (size == 0) return 0;
  const size_t max_bytes = 4 + data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> pieces =
      speech_client_synthesis_service::SplitTextIntoPieces(text, max_bytes);
  std::string joined;
  for (const std::string& piece : pieces) {
    if (piece.size() > max_bytes) abort();
    joined += piece;
    speech_client_synthesis_service::CodePointCount(piece);
  }
  if (joined != text) abort();
  return 0;
}
