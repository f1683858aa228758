// G2P FST files: G2pFstDecoder::Load from every kind of resource, then a few
// decodings of fixed spellings (Latin letters and a Hangul syllable, with and
// without skipping unknown graphemes) over whatever loaded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  static speech::tavo::TreeMap* params = [] {
    auto* map = new speech::tavo::TreeMap;
    speech::tavo::TreeMap::StringToTreeMap("language \"ko-KR\" ;", map,
                                           nullptr);
    return map;
  }();
  tavo_fuzz::ForEachResource(
      data, size, [](speech::tavo::FileResource* resource) {
        speech::tavo::G2pFstDecoder decoder(*params);
        if (!decoder.Load(resource)) return;
        for (const char* spelling : {"", "abc", "The x", "\xED\x95\x9C"}) {
          std::vector<std::string> phonemes;
          decoder.DecodeSingleBest(spelling, true, nullptr, &phonemes);
          decoder.DecodeSingleBest(spelling, false, nullptr, &phonemes);
        }
      });
  return 0;
}
