// Utterances for the synthetic HMM voice from a phone string in the test
// utterance builder's notation ("sama/'s-a.m-a"): one unit per phone, the
// syllable stress marks as each unit's "stress", full-context labels from
// the voice's parameters.
#ifndef SPEECH_TAVO_ENGINE_HMM_TESTING_LABELLED_PHONES_H_
#define SPEECH_TAVO_ENGINE_HMM_TESTING_LABELLED_PHONES_H_

#include <memory>
#include <string>

#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {

class TreeMap;

namespace hmm {

// Null, with the reason in `error` (when given), for a string that does not
// follow the notation or phones the labels cannot describe.
std::unique_ptr<LinguisticUtterance> LabelledPhones(
    const TreeMap& params, const std::string& phones,
    std::string* error = nullptr);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_TESTING_LABELLED_PHONES_H_
