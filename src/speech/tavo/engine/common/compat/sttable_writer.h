// Writing grammar archives (the format sttable_reader.h reads): the entries
// in the order given, each an int32 key length, the key and the FST as its
// own complete file, then the index of offsets and the entry count.

#ifndef SPEECH_TAVO_ENGINE_COMMON_COMPAT_STTABLE_WRITER_H_
#define SPEECH_TAVO_ENGINE_COMMON_COMPAT_STTABLE_WRITER_H_

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"

namespace speech {
namespace tavo {
namespace compat {

using ArchiveEntry =
    std::pair<std::string, const nlp_fst::Fst<nlp_fst::StdArc>*>;

// Writes the archive of `entries` (at least one) from the stream's start.
// False after an ERROR line when there is no entry, an FST cannot be
// written or the stream fails.
bool WriteGrammarArchive(const std::vector<ArchiveEntry>& entries,
                         std::ostream* strm);

}  // namespace compat
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_COMPAT_STTABLE_WRITER_H_
