// Test helpers: the synthetic HMM voice as a streaming voice, and phone
// strings labelled for it.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_TEST_VOICE_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_TEST_VOICE_FOR_TEST_H_

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/labelled_phones.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

using Flexible = SpecializedHmmVoice<StandardHmmVoiceTraits>;

// The synthetic voice in the flexible encoding, read as the factory does.
struct Voice {
  explicit Voice(const TestHmmVoiceOptions& options) {
    bool ok = false;
    const std::string bytes = WriteToBytes(
        [&](FileResource* file) { return WriteTestHmmVoice(options, file); },
        &ok);
    EXPECT_TRUE(ok);
    resource = std::make_unique<TestResource>(bytes, ResourceKind::kMapped);
    EXPECT_EQ(VoiceInfo().Load(resource->get()), VoiceInfo::kHmm);
    voice = std::make_unique<Flexible>();
    EXPECT_TRUE(voice->Load(resource->get(), nullptr));
    TestResource text(TestHmmVoiceParams(options), ResourceKind::kMapped);
    EXPECT_TRUE(params.Load(text.get()));
  }
  std::unique_ptr<TestResource> resource;
  std::unique_ptr<Flexible> voice;
  TreeMap params;
};

// A labelled utterance of `phones` (the test utterance builder's notation).
inline std::unique_ptr<LinguisticUtterance> Labelled(
    const Voice& voice, const std::string& phones) {
  auto utt = LabelledPhones(voice.params, phones);
  EXPECT_NE(utt, nullptr) << phones;
  return utt;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_TEST_VOICE_FOR_TEST_H_
