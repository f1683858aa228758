// Builds a G2P FST from a plain rule list, for test fixtures and for voice
// data made from open sources. One rule a line, fields separated by tabs:
//
//   graphemes <TAB> phoneme symbol <TAB> weight
//
// The graphemes (one or more UTF-8 characters) are read in a row and give
// the phoneme symbol (which may hold spaces, as "k s", and may be empty for
// an epsilon output) at the given tropical weight. All rules hang off one
// loop state, which is the start and the only final state, so any sequence
// of rule graphemes is accepted. Blank lines and lines starting with '#' are
// skipped. Rules share the states of common grapheme prefixes (the phoneme
// and weight sit on a rule's last arc); arcs are sorted by input label.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_G2P_RULES_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_G2P_RULES_H_

#include <memory>
#include <string>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/vector_fst.h"

namespace speech {
namespace tavo {

// The FST of `rules`, with grapheme (input) and phoneme (output) symbol
// tables, both with "<eps>" as key 0. With `jamo` every precomposed Hangul
// syllable of the graphemes is split into its conjoining jamo. Null with an
// error message on a malformed line.
std::unique_ptr<nlp_fst::VectorFst<nlp_fst::StdArc>> MakeG2pFst(
    const std::string& rules, bool jamo);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_G2P_RULES_H_
