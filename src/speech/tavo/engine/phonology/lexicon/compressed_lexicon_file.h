// The files of the lexicon build tools: a compressed ("Format 05") lexicon
// file made from a combined lexicon and checked (loaded back through the
// lexicon loader and compared entry by entry with its source), the combined
// lexicon of a text form, and whole files read and written.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_COMPRESSED_LEXICON_FILE_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_COMPRESSED_LEXICON_FILE_H_

#include <string>

#include "speech/tavo/engine/phonology/lexicon/marisa_lexicon_builder.h"

namespace speech {
namespace tavo {

class CombinedLexicon;

// False, after a message on stderr naming `tool` and the file, when the
// lexicon cannot be built, written or read back as its source.
bool WriteCheckedCompressedLexicon(const CombinedLexicon& combined,
                                   const MarisaLexiconBuilder::Options& options,
                                   const std::string& path,
                                   const std::string& tool);

// The combined lexicon of the text form `text`, also in binary form. False,
// after a message on stderr naming `tool` and `name`, when the text does not
// parse or does not load (duplicate ids).
bool LoadCombinedLexiconText(const std::string& text, const std::string& name,
                             const std::string& tool, std::string* binary,
                             CombinedLexicon* combined);

// The whole file at `path` into *contents; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents);
// `contents` as the file at `path`; false when it cannot be written.
bool WriteWholeFile(const std::string& path, const std::string& contents);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_COMPRESSED_LEXICON_FILE_H_
