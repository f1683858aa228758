// Predicts the phonemes of a spelling with the voice's G2P FST: a weighted
// transducer from graphemes (letters, or conjoining jamo for Korean) to
// phoneme symbols, both symbol tables stored in the FST file.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_G2P_FST_DECODER_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_G2P_FST_DECODER_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"

namespace speech {
namespace tavo {

class FileResource;
class G2pFstDecoderImpl;
class TreeMap;

class G2pFstDecoder {
 public:
  // Decomposes Hangul syllables into jamo when params' "language" is
  // exactly "ko-KR".
  explicit G2pFstDecoder(const TreeMap& params);
  ~G2pFstDecoder();
  G2pFstDecoder(const G2pFstDecoder&) = delete;
  G2pFstDecoder& operator=(const G2pFstDecoder&) = delete;

  // Reads the G2P FST from the opened resource (which stays the caller's).
  // False with an error message when it cannot be read or lacks a symbol
  // table or has grapheme keys beyond 32 bits.
  bool Load(FileResource* file);

  // Appends the phoneme symbols of the cheapest path for `spelling` to
  // *phonemes (kept elements stay). A grapheme missing from the table is
  // retried in lower case, then dropped with skip_unknown_graphemes or fails
  // the call. output_constraint, when given, is composed onto the phoneme
  // side. No path is success with nothing appended. False before Load.
  bool DecodeSingleBest(const std::string& spelling,
                        bool skip_unknown_graphemes,
                        const nlp_fst::Fst<nlp_fst::StdArc>* output_constraint,
                        std::vector<std::string>* phonemes) const;

 private:
  std::unique_ptr<G2pFstDecoderImpl> impl_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_G2P_FST_DECODER_H_
