// Test helpers for LinguisticAttributes: the phone-definition fixture and a
// phrased utterance to evaluate context features on.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_ATTRIBUTES_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_ATTRIBUTES_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {
namespace testing_util {

// Reads parameter text into `params`.
bool LoadParamsText(const std::string& text, TreeMap* params);
// Reads testdata/synthesizer/phone_defs.params, the hand-written voice every
// test uses, into `params`.
bool LoadPhoneDefs(TreeMap* params);
// Attributes initialised from the fixture; `drop_classes` lists phone
// classes removed from "phone_defs" first. Null when Init fails.
std::unique_ptr<LinguisticAttributes> FixtureAttributes(
    const std::vector<std::string>& drop_classes = {});

// The utterance of the feature tables, built from
//   sil | the pilot | of a tiny | sil
// with phrases named "sil", "P1", "P2", "sil"; its sixteen segments are
//   0 sil  1 th  2 @  3 p  4 ai  5 l  6 @  7 t  8 @  9 n  10 @  11 t
//   12 ai  13 n  14 i  15 sil
// in the syllables sil | th-@ | 'p-ai | l-@-t | @-n | @ | 't-ai | n-i | sil.
// Every syllable has a "stress": "sil" for silence, "1" where marked, "2"
// on l-@-t and "0" elsewhere. Each segment has its unit item.
std::unique_ptr<LinguisticUtterance> PhrasedUtterance();

// Builds `description` (see utterance_builder.h) and gives each syllable a
// "stress": "sil" for a silence syllable, "0" where the description leaves
// it unmarked.
std::unique_ptr<LinguisticUtterance> StressedUtterance(
    const std::string& description);

// Item `index` of a stream, head first (null past the end).
LinguisticItem* ItemAt(const LinguisticStream& stream, int index);

// Removes `key` from `map` (an item's features) and deletes its value.
void EraseFeature(TreeMap* map, const std::string& key);

// Moves the tokens off their phrases and deletes the phrase items, leaving
// an utterance without phrases (the tokens hang under an item of the spare
// stream).
void DropPhrases(LinguisticUtterance* utt);

// A feature, the segment it is evaluated on, and the value expected.
struct FeatureCase {
  const char* feature;
  int segment;
  const char* expected;
};

// "" when every case evaluates to its value without a log line; else one
// line per difference.
std::string CheckFeatures(const LinguisticAttributes& attributes,
                          const LinguisticUtterance& utt,
                          const std::vector<FeatureCase>& cases);

// Every context feature on every segment of `utt`, walked and then with
// ContextCounts in force: "" when each gives the same value (or fails
// alike); else a line per difference.
std::string CompareFeaturesWithCounts(const LinguisticAttributes& attributes,
                                      const LinguisticUtterance& utt);

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_ATTRIBUTES_TEST_UTIL_H_
