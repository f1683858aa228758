// Test helpers: linguistic utterances from a compact description, and
// small readers and checkers of their streams.
//
// Description syntax:
//   utterance := phrase ( "|" phrase )*
//   phrase    := token ( blank token )*
//   token     := [ text "=" ] word ( "+" word )*
//   word      := name [ "/" syllable ( "." syllable )* ]
//   syllable  := [ "'" ] phone ( "-" phone )*
//
//   BuildUtterance("hello/h-e.'l-ou | 2=two/t-u+times/t-ai-m-z")
//
// gives two phrases; tokens "hello" and "2" (the second with the words
// "two" and "times"); words with their syllables, syllables with their
// segments. A word without "/" has no syllables. Features set: "name" on
// every item (phrases "phrase", tokens their text, words their name,
// syllables their phones joined by "-", segments their phone), and
// "stress" "1" on syllables marked with "'".
//
// The unit mode adds one unit item per segment (kPhones,
// named as the segment) or one per segment that has a predecessor
// (kDiphones, named "left-right"), each the only daughter of its segment.
// All parent and daughter links are set as the engine's builders set them.

#ifndef SPEECH_TAVO_ENGINE_TESTING_UTTERANCE_BUILDER_H_
#define SPEECH_TAVO_ENGINE_TESTING_UTTERANCE_BUILDER_H_

#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace testing_util {

enum class SpecMode { kNone, kPhones, kDiphones };

// Null, with the reason in `error` (when given), for a description that
// does not follow the syntax (an empty word name, phone or syllable).
std::unique_ptr<LinguisticUtterance> BuildUtterance(
    const std::string& description, SpecMode mode = SpecMode::kNone,
    std::string* error = nullptr);

// The items of a stream, head first.
std::vector<LinguisticItem*> Items(const LinguisticStream& stream);
// The string "name" of each item ("" where it has none).
std::vector<std::string> Names(const LinguisticStream& stream);
// Sets `key` to values[i] (a float) on item i; extra items or values are
// left alone.
void SetFloats(const LinguisticStream& stream, const std::string& key,
               const std::vector<float>& values);
// The number under `key` of each item as a float, NaN where there is none.
std::vector<float> GetFloats(const LinguisticStream& stream,
                             const std::string& key);
// The number at `key` of a nested map of `item` ("uf", "val_duration"), NaN
// where there is none.
float NestedFloat(const LinguisticItem& item, const std::string& map,
                  const std::string& key);

// Checks every link of the utterance: neighbours point back, each stream's
// head and tail are its ends, every item's stream is the one holding it,
// and each daughter run lies in one stream with the item as parent of every
// daughter. "" when all hold, else a description of the first fault.
std::string CheckLinks(const LinguisticUtterance& utt);

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TESTING_UTTERANCE_BUILDER_H_
