// Test helpers of the tokenizers: the fixture voice's parameters and token
// dumps.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_TEST_UTIL_H_

#include <string>

#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/phonology/phonotactics/params_for_test.h"

namespace speech {
namespace tavo {
namespace testing_util {

// The parameters of testdata/text_normalizer (data and text normaliser).
inline void LoadTextNormParams(TreeMap* params) {
  LoadTestParams("text_normalizer/data.params", params);
  LoadTestParams("text_normalizer/text_norm.params", params);
}

// The token stream, one token's features per line, without the phrase
// breaks that frame it when `drop_frame`.
inline std::string TokenDump(const LinguisticUtterance& utterance,
                             bool drop_frame) {
  std::string dump;
  for (const LinguisticItem* token = utterance.tokens().head();
       token != nullptr; token = token->next()) {
    if (drop_frame && (token == utterance.tokens().head() ||
                       token == utterance.tokens().tail())) {
      continue;
    }
    dump += token->ToString() + "\n";
  }
  return dump;
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_TEST_UTIL_H_
