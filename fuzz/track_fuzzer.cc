// Track files (Track::Load) through every resource kind; each frame of a
// track that loads is read out as its users read it (time look-up, channel
// values, voicing).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/ling_arch/track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size, [](speech::tavo::FileResource* file) {
    speech::tavo::Track track;
    if (!track.Load(file)) return;
    std::vector<double> values;
    for (int f = 0; f < track.num_frames(); ++f) {
      track.FrameOut(&values, f);
      (void)track.voiced(f);
      (void)track.Index(track.t(f));
    }
    (void)track.Index(-1.0f);
  });
  return 0;
}
