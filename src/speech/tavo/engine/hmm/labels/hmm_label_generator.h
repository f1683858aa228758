// Full-context HMM labels on the unit items of an utterance.
//
// A label is the phone context, "^L-C+R=" (triphone) or "<LL^L-C+R=RR>"
// (quinphone, with "hmm_quinphone_context"), followed by one field
// "/<code>:<value>:" per linguistic feature of the item's "mf" map, in the
// byte order of the map's keys. A key "level+relation+feature" (with
// diphone units "half+level+relation+feature") gets the code of "feature"
// from the voice's "hts_features", prefixed by the relation ("p1", "n1",
// "p2", "n2") and the level letter ("s", "w", "p", "u"), and followed by
// "0" for the "left" half; a key without "+" is the item's own feature.
// Values are escaped so that the question wildcards cannot appear in them.

#ifndef SPEECH_TAVO_ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_
#define SPEECH_TAVO_ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {

class HmmLabelGenerator {
 public:
  // Stores an "hmm_label" string on every unit item (none for an
  // empty stream). False after an error line when "hts_features" or
  // "unit_type" is missing (nothing labelled), or when an item lacks its
  // name or features or uses a feature without a code (the items before it
  // keep their labels).
  static bool AddFeaturesToUtterance(const TreeMap& params,
                                     LinguisticUtterance* utterance);

  // The code of a field: the relation's prefix, the level's letter and the
  // feature's code from "hts_features" ("p1" "s" "ST" for the stress of the
  // previous syllable).
  static std::string FieldCode(const std::string& level,
                               const std::string& relation,
                               const std::string& code);
  // A feature value as a label writes it ("joint" for the joint half of a
  // diphone feature).
  static std::string EscapeValue(std::string value, bool joint);
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_
