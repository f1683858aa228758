#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_INL_H_

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/model-inl.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/model_type.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_set.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {
namespace setup_internal {

// The 0-based PDF index of `label` in state `state` of `set`; false when the
// trees give none.
inline bool LookUp(const RegularDecisionTreeRegistry& registry,
                   const RegularDecisionTreeSet& set, const std::string& label,
                   unsigned int state, unsigned int* pdf) {
  unsigned int id = 0;
  if (!set.FindPdfId(registry, label, static_cast<unsigned short>(state), id) ||
      id == 0) {
    return false;
  }
  *pdf = id - 1;
  return true;
}

inline bool LookUp(const CompactDecisionTreeRegistry& registry,
                   const CompactDecisionTreeSet& set, const std::string& label,
                   unsigned int state, unsigned int* pdf) {
  unsigned short id = 0;
  if (!set.FindPdfId(registry, label, static_cast<unsigned short>(state), id) ||
      id == 0) {
    return false;
  }
  *pdf = static_cast<unsigned int>(id) - 1;
  return true;
}

inline size_t TreeCount(const RegularDecisionTreeSet& set) {
  return set.trees_.size();
}
inline size_t TreeCount(const CompactDecisionTreeSet& set) {
  return set.trees_.size();
}

// The lines of one per-state stream.
struct StreamLines {
  ModelType type;
  const char* not_loaded;
  const char* mismatch;
  const char* not_found;  // Followed by the label and a quote.
  const char* setup_failed;
};

constexpr StreamLines kLf0Lines = {
    LF0, "log(F0) trees not loaded", "Mismatching models and trees for LF0",
    "Could not find log F0 for model \"", "Failed to initialize F0 PDF!"};
constexpr StreamLines kMcpLines = {MCP, "MCP trees not loaded",
                                   "Mismatching models and trees for MCP",
                                   "Could not find cepstrum for model \"",
                                   "Failed to initialize spectral PDF!"};
constexpr StreamLines kMeLines = {
    ME, "ME trees not loaded", "Mismatching models and trees for ME",
    "Could not find mixed excitation for model \"",
    "Failed to initialize mixed excitation PDF!"};

// The tree set of `type`, or null.
template <class Registry>
const typename std::remove_pointer<typename Registry::mapped_type>::type*
FindTrees(const Registry& registry, ModelType type) {
  auto found = registry.find(type);
  return found == registry.end() ? nullptr : found->second;
}

// The string feature "hmm_label" of `item`; false when it has none.
inline bool ItemLabel(const LinguisticItem& item, std::string* label) {
  if (!item.contains("hmm_label")) return false;
  const Val* val = item["hmm_label"];
  if (val->type != Val::STRING || val->sval == nullptr) return false;
  *label = *val->sval;
  return true;
}

// The nested map "uf" of `item`, or null.
inline const TreeMap* ItemFeatures(const LinguisticItem& item) {
  if (!item.contains("uf")) return nullptr;
  const Val* val = item["uf"];
  return val->type == Val::FEATS ? val->tmval : nullptr;
}

// Looks up and copies the densities of every state of stream `lines.type`
// into `model`; false after an error line.
template <class Registry, class Pools>
bool SetupStream(const Registry& registry, const Pools& pools,
                 const SynthParams* options, const std::string& label,
                 const StreamLines& lines, MultiSpaceModel* model) {
  const auto* set = FindTrees(registry, lines.type);
  if (set == nullptr) {
    TAVO_ERROR("%s", lines.not_loaded);
    return false;
  }
  if (TreeCount(*set) != model->num_states) {
    TAVO_ERROR("%s", lines.mismatch);
    return false;
  }
  for (unsigned int s = 0; s < model->num_states; ++s) {
    unsigned int pdf = 0;
    if (!LookUp(registry, *set, label, s, &pdf)) {
      TAVO_ERROR("%s%s\"", lines.not_found, label.c_str());
      return false;
    }
    bool ok = false;
    switch (lines.type) {
      case LF0:
        ok = model->SetupF0(options, pools, pdf, s);
        break;
      case MCP:
        ok = model->SetupMCP(options, pools, pdf, s);
        break;
      default:
        ok = model->SetupME(options, pools, pdf, s);
        break;
    }
    if (!ok) {
      TAVO_ERROR("%s", lines.setup_failed);
      return false;
    }
  }
  return true;
}

}  // namespace setup_internal

template <class Voice>
EmbeddedHmmSynthesisState* HmmSynthesizerImp<Voice>::SetupModels(
    const TreeMap& params, const SpeakerTransformsProto* transforms,
    LinguisticUtterance* utterance, bool /*unused*/) const {
  using namespace setup_internal;
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      new EmbeddedHmmSynthesisState(*voice_, params, utterance));
  if (!state->Initialize()) {
    TAVO_ERROR("Failed to initialize synthesis state");
    return nullptr;
  }
  SynthParams* options = &state->synth_params_;
  if (!options->UpdateAndCheck(*utterance)) {
    TAVO_ERROR("Failed to update and check synthesis parameters");
    return nullptr;
  }
  const auto& registry = voice_->tree_registry();
  const auto& pools = voice_->pdf_pools();
  const unsigned int n =
      pools.num_states > 0 ? static_cast<unsigned int>(pools.num_states) : 0;
  UtteranceHmm* hmm = state->utterance_hmm_;
  const bool fit = options->total_length_secs != 0.0f;
  float carry = 0.0f;
  // For the total-length fit: the duration means of every state, and the
  // weights by which the factor lengthens the states of non-edge models.
  float sum_means = 0.0f;
  float sum_weights = 0.0f;
  const LinguisticItem* first = utterance->specification().head();
  const LinguisticItem* last = first;
  while (last != nullptr && last->next() != nullptr) last = last->next();

  for (const LinguisticItem* item = first; item != nullptr;
       item = item->next()) {
    std::string label;
    if (!ItemLabel(*item, &label)) {
      TAVO_ERROR("HTS model names not present in the utterance");
      return nullptr;
    }
    std::unique_ptr<MultiSpaceModel> model(new MultiSpaceModel(
        n, transforms, &voice_->regression_class_mapping()));
    model->label = label;
    model->prosody_control = kNoProsodyControl;
    const auto* durations = FindTrees(registry, DUR);
    if (durations == nullptr) {
      TAVO_ERROR("Duration trees not loaded");
      return nullptr;
    }
    unsigned int d = 0;
    if (!LookUp(registry, *durations, label, 0, &d)) {
      TAVO_ERROR("Could not find duration for model \"%s\"", label.c_str());
      return nullptr;
    }
    const bool edge = item == first || item == last;
    if (!fit) {
      const TreeMap* features = ItemFeatures(*item);
      if (!model->SetupDuration(options, pools, d, features, carry, edge)) {
        TAVO_ERROR("Encountered invalid duration data. Voice may be corrupt");
        return nullptr;
      }
      if (options->sils_duration > 0.0f && edge) {
        const int rate = options->frame_period > 0
                             ? options->sample_rate / options->frame_period
                             : 0;
        const float frames = static_cast<float>(static_cast<uint32_t>(
            options->sils_duration / 1000.0f * static_cast<float>(rate)));
        if (!model->set_total_dur(options, frames, d, features, carry)) {
          return nullptr;
        }
      }
      hmm->total_frames += static_cast<uint32_t>(model->total_duration);
    } else {
      for (unsigned int s = 0; s < n; ++s) {
        float m = 0.0f;
        float v = 0.0f;
        if (!model_internal::DurationPdf(pools.durations, s, d, &m, &v)) {
          TAVO_ERROR("Encountered invalid duration data. Voice may be corrupt");
          return nullptr;
        }
        sum_means += m;
        if (!edge && v > 0.1f) sum_weights += 1.0f / v;
      }
      // Keeps the index for the fit below.
      for (auto& s : model->states) s.duration_pdf = static_cast<int32_t>(d);
    }
    if (!SetupStream(registry, pools, options, label, kLf0Lines, model.get()) ||
        !SetupStream(registry, pools, options, label, kMcpLines, model.get())) {
      return nullptr;
    }
    if (state->has_mixed_excitation_ &&
        !SetupStream(registry, pools, options, label, kMeLines, model.get())) {
      return nullptr;
    }
    hmm->models.push_back(model.release());
    hmm->num_states += n;
  }

  if (fit && options->total_length_secs > 0.0f) {
    const float total = options->total_length_secs *
                        static_cast<float>(options->sample_rate) /
                        static_cast<float>(options->frame_period);
    if (total < static_cast<float>(hmm->num_states)) {
      TAVO_ERROR("Specified utterance length is too short");
      hmm->clear();
      return nullptr;
    }
    // The factor lengthens a state by factor / variance (SetupDuration),
    // so dividing by the summed weights lands the total on the request.
    if (!(sum_weights > 0.0f)) {
      TAVO_ERROR("No duration of the utterance can be fitted to its length");
      return nullptr;
    }
    options->dur_factor = (total - sum_means) / sum_weights;
    for (size_t i = 0; i < hmm->models.size(); ++i) {
      MultiSpaceModel* model = hmm->models[i];
      const bool edge = i == 0 || i + 1 == hmm->models.size();
      const unsigned int d =
          n > 0 ? static_cast<unsigned int>(model->states[0].duration_pdf) : 0;
      if (!model->SetupDuration(options, pools, d, nullptr, carry, edge)) {
        TAVO_ERROR("Failed to setup duration for model");
        return nullptr;
      }
      hmm->total_frames += static_cast<uint32_t>(model->total_duration);
    }
  }
  return state.release();
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_INL_H_
