// HMM voice files of every encoding, read as the synthesizers read them: the
// voice-info line, AbstractVoiceFactory::Make for the class the file names,
// then the voice's Load. A voice that loads is then used as synthesis uses
// it: every stream's trees are walked for a few labels, and each PDF found is
// read into an utterance model (durations, log F0, mel-cepstra, mixed
// excitation), so that damaged leaves and counts are reached.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace {

namespace hmm = speech::tavo::hmm;

// Enough states and labels to reach every tree of the synthetic voice
// without letting a huge damaged count make one input slow.
constexpr unsigned int kMaxStates = 16;
const char* const kLabels[] = {
    "^sil-a+m=/st:1:", "^m-i+s=/st:0:", "^s-sil+sil=/st:0:", "", "x",
};

// The 0-based PDF index of `label` in state `state`, as synthesis finds it.
template <class Registry, class Set>
bool LookUp(const Registry& registry, const Set& set, const std::string& label,
            unsigned int state, unsigned int* pdf) {
  typename std::conditional<
      std::is_same<Set, hmm::CompactDecisionTreeSet>::value, unsigned short,
      unsigned int>::type id = 0;
  if (!set.FindPdfId(registry, label, static_cast<unsigned short>(state), id) ||
      id == 0) {
    return false;
  }
  *pdf = static_cast<unsigned int>(id) - 1;
  return true;
}

// When `loaded` is of `Traits`: every tree walked for each label, each PDF
// found read into a model as synthesis reads it.
template <class Traits>
void UseVoice(const hmm::HmmVoice& loaded) {
  const auto* voice =
      dynamic_cast<const hmm::SpecializedHmmVoiceBase<Traits>*>(&loaded);
  if (voice == nullptr) return;
  const auto& registry = voice->tree_registry();
  const auto& pools = voice->pdf_pools();
  if (pools.num_states <= 0) return;
  const unsigned int num_states =
      std::min(static_cast<unsigned int>(pools.num_states), kMaxStates);
  hmm::SynthParams params;
  hmm::MultiSpaceModel model(num_states, nullptr,
                             &voice->regression_class_mapping());
  for (const auto& entry : registry) {
    if (entry.second == nullptr) continue;
    const unsigned int trees = static_cast<unsigned int>(
        std::min<size_t>(entry.second->trees_.size(), kMaxStates));
    for (unsigned int state = 0; state < trees; ++state) {
      for (const char* label : kLabels) {
        unsigned int pdf = 0;
        if (!LookUp(registry, *entry.second, label, state, &pdf)) continue;
        float carry = 0.0f;
        switch (entry.first) {
          case hmm::DUR:
            model.SetupDuration(&params, pools, pdf, nullptr, carry, false);
            break;
          case hmm::LF0:
            model.SetupF0(&params, pools, pdf, state);
            break;
          case hmm::MCP:
            model.SetupMCP(&params, pools, pdf, state);
            break;
          case hmm::ME:
            model.SetupME(&params, pools, pdf, state);
            break;
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size, [](speech::tavo::FileResource* file) {
    if (speech::tavo::VoiceInfo().Load(file) ==
        speech::tavo::VoiceInfo::kUnknown) {
      return;
    }
    std::unique_ptr<hmm::HmmVoice> voice(
        hmm::AbstractVoiceFactory<hmm::SpecializedHmmVoice>::Make(file));
    if (voice == nullptr || !voice->Load(file, nullptr)) return;
    UseVoice<hmm::StandardHmmVoiceTraits>(*voice);
    UseVoice<hmm::BinaryHmmVoiceTraits>(*voice);
    UseVoice<hmm::QuantizedHmmVoiceTraits<uint8_t>>(*voice);
    UseVoice<hmm::QuantizedHmmVoiceTraits<uint16_t>>(*voice);
  });
  return 0;
}
