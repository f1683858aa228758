// The text form of one stream's trees: question lines ("QS name { "p1","p2"
// }"), tree heads ("{*}[2]" or "{*}[2].stream[1,2]") each followed by a
// single leaf name or by braces around node lines "id question no yes".
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_IO_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_IO_H_

#include <string>

#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

// Reads one stream body into `set` up to the token `end_tag` (or the end of
// the input when it is empty). False after an error line: a token over 1023
// characters, a node line that names an unknown node or question, a leaf
// name without "_<digits>" or with PDF id 0, a node that no line expands,
// input ending inside a question or a head, or a body without trees.
bool LoadHts(FileResource* file, const std::string& end_tag,
             RegularDecisionTreeSet* set);

// Writes one stream body: the questions from the last defined to the first,
// then the trees; `write_streams` allows the ".stream[...]" suffix of heads.
bool SaveHts(FileResource* file, const RegularDecisionTreeSet* set,
             bool write_streams);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_IO_H_
