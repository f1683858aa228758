// A long request text is spoken piece by piece, so that the memory and the
// time to the first audio of a request stay bounded whatever the length of
// its text: each piece is normalised, turned into units and streamed before
// the next is read. A text up to the bound is one piece and is spoken as
// before; a longer one is cut after the last sentence end (".", "!", "?",
// ";" or a line break followed by white space) within the bound, else after
// the last white space, else at the bound on a UTF-8 code-point boundary.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TEXT_PIECES_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TEXT_PIECES_H_

#include <cstddef>
#include <string>
#include <vector>

namespace speech_client_synthesis_service {

// The longest piece in bytes: a few paragraphs of prose (some 300 words,
// about 35 MB while spoken with the default voice).
constexpr size_t kMaxTextPieceBytes = 2000;

// The pieces of `text`, each at most `max_bytes` long (at least 4) and
// together exactly the text; one piece (possibly empty) for a text that
// fits.
std::vector<std::string> SplitTextIntoPieces(const std::string& text,
                                             size_t max_bytes);

// The number of code points of a UTF-8 piece as the tokenizer counts them:
// every byte that does not continue a sequence starts one.
int CodePointCount(const std::string& piece);

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TEXT_PIECES_H_
