/*
 * Writes the archive in one pass: the header, then each entry's key length, key and FST, and
 * finally the offset index and the entry count. Each entry's offset is recorded before its key is
 * written, so the offsets are stream positions and match the reader only when writing starts at
 * the stream's start.
 */
#include "speech/tavo/engine/common/compat/sttable_writer.h"

#include <cstdint>
#include <ostream>
#include <vector>

#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/compat/sttable_reader.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace compat {

bool WriteGrammarArchive(const std::vector<ArchiveEntry>& entries,
                         std::ostream* strm) {
  if (entries.empty()) {
    TAVO_ERROR("An archive needs at least one entry");
    return false;
  }
  nlp_fst::WriteRaw(*strm, kSTTableMagicNumber);
  nlp_fst::WriteRaw(*strm, kSTTableFileVersion);
  std::vector<int64_t> offsets;
  for (const ArchiveEntry& entry : entries) {
    // The offset points at the entry's key length, which is where the reader's ReadEntry seeks.
    offsets.push_back(static_cast<int64_t>(strm->tellp()));
    nlp_fst::WriteRaw(*strm, static_cast<int32_t>(entry.first.size()));
    strm->write(entry.first.data(),
                static_cast<std::streamsize>(entry.first.size()));
    // A null FST or a failed FST write stops the archive at once and leaves partial output behind.
    if (entry.second == nullptr ||
        !entry.second->Write(*strm, nlp_fst::FstWriteOptions(entry.first))) {
      TAVO_ERROR("Error writing entry for key \"%s\"", entry.first.c_str());
      return false;
    }
  }
  // The index keeps entry order, and the count comes last, where the reader looks for it.
  for (const int64_t offset : offsets) nlp_fst::WriteRaw(*strm, offset);
  nlp_fst::WriteRaw(*strm, static_cast<int64_t>(offsets.size()));
  if (!*strm) {
    TAVO_ERROR("Error writing archive");
    return false;
  }
  return true;
}

}  // namespace compat
}  // namespace tavo
}  // namespace speech
