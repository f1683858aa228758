// The per-phone model look-up of the default English voice: full-context
// labels of an utterance, then every tree walk of every phone (duration,
// and each state of mel-cepstrum and log F0), over the flexible voice's
// text trees and over the compact trees compiled from them. The label
// generation alone is the reference: read the ratios, not the times.
//
// Needs the converted voice (convert_hts_voice --labels
// voices/en-us/voice_labels.params ...): its path in TAVO_HMM_VOICE, else
// build/voices/en-us/voice.flexible under the source tree; skips with a
// message when it is missing. Compiling its compact trees also checks that
// the rewritten questions fit them.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

typedef MemoryFileResourceImpl<SimpleFileResource> MemoryResource;
typedef SpecializedHmmVoiceBase<StandardHmmVoiceTraits> FlexibleVoice;

constexpr int kPhones = 60;

struct Setup {
  std::string bytes;
  std::unique_ptr<MemoryResource> file;
  std::unique_ptr<HmmVoice> voice;
  const RegularDecisionTreeRegistry* regular = nullptr;
  CompactDecisionTreeRegistry compact;
  TreeMap labels;  // the voice-labels parameters
};

bool ReadFile(const std::string& path, std::string* bytes) {
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(path, FileResource::kRead));
  return in != nullptr && in->ReadToString(bytes, -1) > 0;
}

// Null, with the reason in `why`, when the voice or its labels cannot be
// used.
std::unique_ptr<Setup> Load(std::string* why) {
  const char* path = std::getenv("TAVO_HMM_VOICE");
  const std::string voice_path =
      path != nullptr
          ? path
          : std::string(TAVO_ROOT_DIR) + "/build/voices/en-us/voice.flexible";
  std::unique_ptr<Setup> setup(new Setup);
  if (!ReadFile(voice_path, &setup->bytes)) {
    *why = "no converted voice at " + voice_path + " (set TAVO_HMM_VOICE)";
    return nullptr;
  }
  setup->file.reset(
      new MemoryResource(setup->bytes.data(), setup->bytes.size()));
  if (VoiceInfo().Load(setup->file.get()) == VoiceInfo::kUnknown) {
    *why = voice_path + " is no voice";
    return nullptr;
  }
  setup->voice.reset(
      AbstractVoiceFactory<SpecializedHmmVoice>::Make(setup->file.get()));
  const FlexibleVoice* flexible =
      dynamic_cast<const FlexibleVoice*>(setup->voice.get());
  if (flexible == nullptr || !setup->voice->Load(setup->file.get(), nullptr)) {
    *why = voice_path + " is no flexible HMM voice";
    return nullptr;
  }
  setup->regular = &flexible->tree_registry();
  if (!setup->compact.Compile(*setup->regular)) {
    *why = "the voice's trees do not compile";
    return nullptr;
  }
  MemoryResource labels;
  if (!labels.Get(
          std::string(TAVO_ROOT_DIR) + "/voices/en-us/voice_labels.params",
          FileResource::kRead, FileResource::kNoHint) ||
      !setup->labels.Load(&labels)) {
    *why = "cannot read voices/en-us/voice_labels.params";
    return nullptr;
  }
  return setup;
}

void Quiet(LogLevel, const char*, const char*) {}

// The voice, loaded once; null with the reason in `why`.
const Setup* Shared(std::string* why) {
  static std::string* const reason = new std::string;
  static const Setup* const setup = [] {
    Logger::Instance().SetCallback(&Quiet);
    return Load(reason).release();
  }();
  *why = *reason;
  return setup;
}

// The label parameter listing the unit items' context features.
constexpr char kUnitFeaturesKey[] = "specification";

// An utterance of kPhones unit items whose features are those the
// voice's label parameters ask for, with values varying as in speech.
std::unique_ptr<LinguisticUtterance> Utterance(const TreeMap& labels) {
  static const char* const kPhoneNames[] = {
      "sil", "dh", "ax", "k", "ae", "t",  "s",  "ae", "t", "aa", "n", "dh",
      "ax",  "m",  "ae", "t", "w",  "ih", "dh", "ax", "d", "ao", "g"};
  const int num_names = sizeof(kPhoneNames) / sizeof(kPhoneNames[0]);
  std::unique_ptr<LinguisticUtterance> utt(new LinguisticUtterance);
  const TreeMap& unit_features = *labels[kUnitFeaturesKey]->tmval;
  for (int i = 0; i < kPhones; ++i) {
    LinguisticItem* item = utt->units().Append();
    const std::string name = kPhoneNames[i % num_names];
    item->set("name", name);
    TreeMap* mf = item->add("mf");
    for (const auto& level : *unit_features.table()) {
      for (const auto& position : *level.second->tmval->table()) {
        for (const std::string& feature : *position.second->svval) {
          std::string value = std::to_string(i / 3 % 5 + 1);
          if (feature == "stress") value = i / 3 % 2 ? "1" : "0";
          if (feature == "word_type") value = i / 5 % 3 ? "content" : "the";
          if (feature == "syllable_vowel_name") value = "ax";
          if (name == "sil") value = "sil";
          mf->set_val(level.first + "+" + position.first + "+" + feature,
                      new Val(value));
        }
      }
    }
  }
  return utt;
}

// Labels every phone, then walks every tree of it: none, the flexible
// voice's text trees, or the compact trees compiled from them.
enum class Walks { kNone, kFlexible, kCompact };

template <typename Pdf, typename Registry>
void Walk(const Registry& registry, const RegularDecisionTreeRegistry& regular,
          const std::string& label) {
  for (const ModelType stream : {DUR, MCP, LF0}) {
    const size_t states = regular.Find(stream)->trees_.size();
    for (size_t s = 0; s < states; ++s) {
      Pdf pdf = 0;
      registry.Find(stream)->FindPdfId(registry, label,
                                       static_cast<unsigned short>(s), pdf);
      benchmark::DoNotOptimize(pdf);
    }
  }
}

void LabelsAndWalks(benchmark::State& state, Walks walks) {
  std::string why;
  const Setup* setup = Shared(&why);
  if (setup == nullptr) {
    state.SkipWithError(("skipped: " + why).c_str());
    return;
  }
  std::unique_ptr<LinguisticUtterance> utt = Utterance(setup->labels);
  for (auto _ : state) {
    if (!HmmLabelGenerator::AddFeaturesToUtterance(setup->labels, utt.get())) {
      state.SkipWithError("labels failed");
      return;
    }
    if (walks == Walks::kNone) continue;
    for (const LinguisticItem* item = utt->units().head(); item != nullptr;
         item = item->next()) {
      const std::string& label = *(*item)["hmm_label"]->sval;
      if (walks == Walks::kFlexible) {
        Walk<unsigned int>(*setup->regular, *setup->regular, label);
      } else {
        Walk<unsigned short>(setup->compact, *setup->regular, label);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kPhones);
}

void BM_LabelsOnly(benchmark::State& state) {
  LabelsAndWalks(state, Walks::kNone);
}
BENCHMARK(BM_LabelsOnly);

void BM_LabelsAndFlexibleTreeWalks(benchmark::State& state) {
  LabelsAndWalks(state, Walks::kFlexible);
}
BENCHMARK(BM_LabelsAndFlexibleTreeWalks);

void BM_LabelsAndCompactTreeWalks(benchmark::State& state) {
  LabelsAndWalks(state, Walks::kCompact);
}
BENCHMARK(BM_LabelsAndCompactTreeWalks);

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
