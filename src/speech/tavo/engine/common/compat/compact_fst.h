// Loading FSTs of the tropical-weight arc from file resources.

#ifndef SPEECH_TAVO_ENGINE_COMMON_COMPAT_COMPACT_FST_H_
#define SPEECH_TAVO_ENGINE_COMMON_COMPAT_COMPACT_FST_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {
namespace compat {

// Reads one FST of any registered type from the resource's current position
// (the FST library maps the file named like the resource when its read mode
// is "map"). Returns a new FST owned by the caller, or null after an error
// line. The resource stays open, its position past what was read ahead.
nlp_fst::Fst<nlp_fst::StdArc>* LoadFst(FileResource* resource);

}  // namespace compat
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_COMPAT_COMPACT_FST_H_
