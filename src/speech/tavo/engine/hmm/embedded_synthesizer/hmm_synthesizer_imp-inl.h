/*
 * Builds a prepared streaming state for one utterance. SetupModels creates the state and, for each
 * linguistic unit, uses the decision trees to find its duration, log-F0, spectrum and (when the
 * voice has them) aperiodicity densities. It copies these into a MultiSpaceModel appended to the
 * utterance HMM; with a requested total length it collects duration statistics first and fits
 * every duration afterwards. InitializeBuffered then applies the speaking-rate modification,
 * writes unit times, shapes the three parameter streams, marks the voicing of each frame, and
 * expands each state's densities into per-frame lists, with log-F0 entries for voiced frames only.
 * Durations must be final before times, voicing and the lists are derived, and voicing must be
 * known before log-F0 precisions are set. Every failure logs a line and returns null; the
 * unique_ptr deletes the partly built state.
 */
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_INL_H_

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/core/model-inl.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/model_type.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_set.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"
#include "speech/tavo/engine/hmm/voice_modification/hmm_voice_modification.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {
namespace setup_internal {

// The PDF id type of each kind of tree set's look-up.
inline unsigned int PdfIdOf(const RegularDecisionTreeSet*) { return 0; }
// These overloads only choose the id type through overload resolution; the 0 they return is just a
// starting value.
inline unsigned short PdfIdOf(const CompactDecisionTreeSet*) { return 0; }

// The 0-based PDF index of `label` in state `state` of `set`; false when the
// trees give none.
template <class Registry, class Set>
bool LookUp(const Registry& registry, const Set& set, const std::string& label,
            unsigned int state, unsigned int* pdf) {
  // `id` is typed to match the reference parameter FindPdfId expects for this set type.
  auto id = PdfIdOf(&set);
  // An id of 0 counts as not found. Ids from the trees are 1-based, so id 5 becomes pdf index 4.
  // The state number is narrowed to unsigned short.
  if (!set.FindPdfId(registry, label, static_cast<unsigned short>(state), id) ||
      id == 0) {
    return false;
  }
  *pdf = static_cast<unsigned int>(id) - 1;
  return true;
}

// The lines of one per-state stream.
struct StreamLines {
  ModelType type;
  const char* not_loaded;
  const char* mismatch;
  const char* not_found;  // Followed by the label and a quote.
  const char* setup_failed;
};

// Each `not_found` text ends with an opening quote, which SetupStream closes after the label.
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
  // A feature that is missing, not a string, or null leaves `label` unchanged and returns false.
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
  // Tree s serves state s, so the tree count must equal the model's state count, which comes from
  // the pools.
  if (set->trees_.size() != model->num_states) {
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
      // Every type other than LF0 and MCP is set up as aperiodicity.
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

// One frame's densities of a spectrum-like stream from a state's density
// list (variances become precisions); with `static_only` the dynamic
// entries carry no information.
inline std::vector<OneDimPdf> FrameInput(const std::vector<OneDimPdf>& state,
                                         int dim, int static_dim,
                                         bool static_only) {
  // The frame always has `dim` entries; entries beyond the state's list keep their defaults. The
  // variance field holds a precision. For example, with dim 75 and 25 static dimensions,
  // `static_only` zeroes the precision of entries 25 to 74.
  std::vector<OneDimPdf> frame(static_cast<size_t>(dim));
  for (int k = 0; k < dim && k < static_cast<int>(state.size()); ++k) {
    frame[k].mean = state[k].mean;
    frame[k].variance =
        static_only && k >= static_dim ? 0.0f : SafeInverse(state[k].variance);
  }
  return frame;
}

// Stores per static dimension the mean and variance of `rows` (each
// `static_dim` wide) as the stream's utterance statistics.
inline void StoreStatistics(const std::vector<float>& rows, int static_dim,
                            RlsMlParameterStream* stream) {
  // Only whole rows count. A static_dim of 0, or no rows, leaves `static_dim` default entries.
  const size_t count = static_dim > 0 ? rows.size() / static_dim : 0;
  std::vector<OneDimPdf>& stats = stream->utterance_stats();
  stats.assign(static_cast<size_t>(static_dim), OneDimPdf());
  if (count == 0) return;
  for (int m = 0; m < static_dim; ++m) {
    float sum = 0.0f;
    // The variance divides by the count, not count − 1. For example, rows {1, 3} give mean 2 and
    // variance 1.
    for (size_t r = 0; r < count; ++r) sum += rows[r * static_dim + m];
    const float mean = sum / static_cast<float>(count);
    float squares = 0.0f;
    for (size_t r = 0; r < count; ++r) {
      const float x = rows[r * static_dim + m] - mean;
      squares += x * x;
    }
    stats[m].mean = mean;
    stats[m].variance = squares / static_cast<float>(count);
  }
}

// The window set of `type` of `voice`, or null.
inline const DynamicWindow* WindowsOf(const HmmVoice& voice, ModelType type) {
  auto found = voice.dynamic_windows().find(type);
  return found == voice.dynamic_windows().end() ? nullptr : found->second.get();
}

// The GV model of `type` of `voice`, or null.
inline const gv::Model* GvOf(const HmmVoice& voice, ModelType type) {
  auto found = voice.gv_models().find(type);
  return found == voice.gv_models().end() ? nullptr : found->second.get();
}

}  // namespace setup_internal

template <class Voice>
EmbeddedHmmSynthesisState* HmmSynthesizerImp<Voice>::SetupModels(
    const TreeMap& params, const SpeakerTransformsProto* transforms,
    LinguisticUtterance* utterance, bool /*unused*/) const {
  using namespace setup_internal;
  // Holding the state in a unique_ptr makes every early return delete it.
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
  // A negative state count in the pools becomes 0 states per model.
  const unsigned int n =
      pools.num_states > 0 ? static_cast<unsigned int>(pools.num_states) : 0;
  UtteranceHmm* hmm = state->utterance_hmm_;
  const bool fit = options->total_length_secs != 0.0f;
  // The same `carry` is passed through every model's duration setup, in order.
  float carry = 0.0f;
  // For the total-length fit: the duration means of every state, and the
  // weights by which the factor lengthens the states of non-edge models.
  float sum_means = 0.0f;
  float sum_weights = 0.0f;
  // The first and last units are the edge models, which get special duration treatment.
  const LinguisticItem* first = utterance->units().head();
  const LinguisticItem* last = first;
  while (last != nullptr && last->next() != nullptr) last = last->next();

  for (const LinguisticItem* item = first; item != nullptr;
       item = item->next()) {
    // Cancellation is checked once per unit.
    if (SynthesisCancelled()) return nullptr;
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
    // Duration uses one tree, looked up with state index 0.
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
      // With a silence duration, in milliseconds, the edge models are set to that length. For
      // example, 16000 Hz with an 80-sample period gives 200 frames per second, so 250 ms becomes
      // 50 frames (truncated).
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
      // For the fit, every state's duration mean is summed. Inverse variances are summed only for
      // non-edge states whose variance exceeds 0.1, so edge states keep their mean length.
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
    // Log-F0 and spectrum densities are always required; aperiodicities are required only when the
    // voice has mixed excitation.
    if (!SetupStream(registry, pools, options, label, kLf0Lines, model.get()) ||
        !SetupStream(registry, pools, options, label, kMcpLines, model.get())) {
      return nullptr;
    }
    if (state->has_mixed_excitation_ &&
        !SetupStream(registry, pools, options, label, kMeLines, model.get())) {
      return nullptr;
    }
    // From here on, the utterance HMM owns the model.
    hmm->models.push_back(model.release());
    hmm->num_states += n;
  }

  if (fit && options->total_length_secs > 0.0f) {
    // The requested length in frames. For example, 2 s at 16000 Hz with an 80-sample period gives
    // 400 frames.
    const float total = options->total_length_secs *
                        static_cast<float>(options->sample_rate) /
                        static_cast<float>(options->frame_period);
    // A request shorter than one frame per state is refused, and the models built so far are
    // cleared.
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
    // For example, 400 requested frames, means summing to 300 and weights summing to 50 give a
    // factor of 2.
    options->dur_factor = (total - sum_means) / sum_weights;
    for (size_t i = 0; i < hmm->models.size(); ++i) {
      MultiSpaceModel* model = hmm->models[i];
      const bool edge = i == 0 || i + 1 == hmm->models.size();
      // When models have no states, 0 is used instead of reading `states[0]`.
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

template <class Voice>
EmbeddedHmmSynthesisState* HmmSynthesizerImp<Voice>::InitializeBuffered(
    const TreeMap& params, const SpeakerTransformsProto* transforms,
    LinguisticUtterance* utterance) const {
  using namespace setup_internal;
  // A null result here produces the "Failed to setup models" line.
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      SetupModels(params, transforms, utterance, false));
  if (state == nullptr) {
    TAVO_ERROR("Failed to setup models");
    return nullptr;
  }
  // The request's speaking rate and pitch; without a usable modification
  // the models' own durations and F0 stand.
  HmmVoiceModification modification(utterance, &state->synth_params_,
                                    state->utterance_hmm_);
  // A failed modification only warns, and the models' own durations stand.
  if (!modification.Init()) {
    TAVO_WARN("Failed to initialize HMM voice modification.");
  } else {
    modification.ModifyDurations();
  }
  const SynthParams& options = state->synth_params_;
  const UtteranceHmm& hmm = *state->utterance_hmm_;
  BufferedSynthesisData* data = state->buffered_data_.get();
  const auto& pools = voice_->pdf_pools();

  // Item times in seconds, then the segments'.
  float start = 0.0f;
  LinguisticItem* item = utterance->units().head();
  // Models and units are walked together and stop at the shorter list. Each unit ends after
  // frame_period × duration samples; for example, 80 × 25 = 2000 samples is 0.125 s at 16000 Hz.
  for (size_t i = 0; i < hmm.models.size() && item != nullptr;
       ++i, item = item->next()) {
    const uint32_t samples =
        static_cast<uint32_t>(options.frame_period) *
        static_cast<uint32_t>(hmm.models[i]->total_duration);
    const float end = start + static_cast<float>(samples) /
                                  static_cast<float>(options.sample_rate);
    item->set_val("start", new Val(start));
    item->set_val("end", new Val(end));
    // Only diphone units get a midpoint.
    if (!options.unit_is_phone) {
      const float span = end - start;
      item->set_val(
          "mid",
          new Val(static_cast<float>(start + static_cast<double>(span) * 0.5)));
    }
    start = end;
  }
  if (options.unit_is_phone) {
    utterance->AddPhoneTimesFromPhoneSpec();
  } else {
    utterance->AddPhoneTimesFromDiphones();
  }

  // Stream shapes.
  const DynamicWindow* mcp_windows = WindowsOf(*voice_, MCP);
  const DynamicWindow* lf0_windows = WindowsOf(*voice_, LF0);
  const DynamicWindow* me_windows = WindowsOf(*voice_, ME);
  const bool with_me =
      state->has_mixed_excitation_ && options.excitation_type != kPulses;
  // Each generated stream needs its windows. Log-F0 needs at least as many windows as F0 streams,
  // and aperiodicity windows are checked only when that stream is generated.
  if (mcp_windows == nullptr || mcp_windows->num_windows <= 0 ||
      lf0_windows == nullptr ||
      static_cast<size_t>(lf0_windows->num_windows) < pools.f0_stream_count ||
      (with_me && (me_windows == nullptr || me_windows->num_windows <= 0))) {
    TAVO_ERROR("The voice has no windows for a generated stream");
    TAVO_ERROR("Failed to initialize parameter generator");
    return nullptr;
  }
  const int mcp_dim = static_cast<int>(pools.mcp_dimension);
  // The static width is the total width divided by the window count; for example, 75 entries with
  // 3 windows gives 25.
  const int mcp_static = mcp_dim / mcp_windows->num_windows;
  const int lf0_dim = static_cast<int>(pools.f0_stream_count);
  const int me_dim = with_me ? static_cast<int>(pools.me_dimension) : 0;
  const int me_static = with_me ? me_dim / me_windows->num_windows : 0;
  data->mcp_stream_.set_windows(mcp_windows);
  data->lf0_stream_.set_windows(lf0_windows);
  if (state->has_mixed_excitation_) data->me_stream_.set_windows(me_windows);

  // Voicing.
  const uint32_t total = hmm.total_frames;
  data->voicing_ = BitVector(total, false);
  // Flexibly compressed voices decide voicing by comparing the voiced weight with the threshold;
  // other voices use the state's flag.
  const bool flexible = voice_->compression_type() == COMPRESSION_FLEXIBLE;
  uint32_t frame = 0;
  uint32_t voiced = 0;
  for (const MultiSpaceModel* model : hmm.models) {
    for (const MultiSpaceState& s : model->states) {
      const bool is_voiced =
          flexible ? s.voiced_weight > options.uv_threshold : s.voiced;
      // Frames beyond `total` are never marked.
      for (int32_t k = 0; k < s.duration && frame < total; ++k, ++frame) {
        if (is_voiced) {
          data->voicing_.set(frame);
          ++voiced;
        }
      }
    }
  }

  // The log-F0 stream's inputs are voiced frames only, so every input's mask bit is set.
  data->lf0_inputs_ = BitVector(voiced, true);

  // Buffers and streams.
  const size_t period = static_cast<size_t>(options.frame_period);
  // Both buffers are one frame period long and zero-filled, and delivery restarts at frame 0.
  data->excitation_.reset(new float[period]());
  data->frame_samples_.reset(new int16_t[period]());
  data->next_frame_ = 0;
  data->pending_offset_ = 0;
  const bool use_gv = options.use_gv;
  // GV models are used only with use_gv, and the aperiodicity GV model only when that stream is
  // generated.
  const gv::Model* mcp_gv = use_gv ? GvOf(*voice_, MCP) : nullptr;
  const gv::Model* lf0_gv = use_gv ? GvOf(*voice_, LF0) : nullptr;
  const gv::Model* me_gv = use_gv && with_me ? GvOf(*voice_, ME) : nullptr;
  data->mcp_stream_.set_gv_weight(options.mcep_gvweight);
  data->mcp_stream_.set_gv_max_steps(options.gv_max_steps);
  data->lf0_stream_.set_gv_weight(options.lf0_gvweight);
  data->lf0_stream_.set_gv_max_steps(options.gv_max_steps);
  if (with_me) {
    data->me_stream_.set_gv_weight(options.me_gvweight);
    data->me_stream_.set_gv_max_steps(options.gv_max_steps);
  }
  const int delay = options.num_rls_delay_frame;
  // The log-F0 stream has a static width of 1.
  if (!data->mcp_stream_.Initialize(mcp_dim, mcp_static, delay, mcp_gv) ||
      !data->lf0_stream_.Initialize(lf0_dim, 1, delay, lf0_gv) ||
      (with_me &&
       !data->me_stream_.Initialize(me_dim, me_static, delay, me_gv))) {
    TAVO_ERROR("Failed to initialize parameter generator");
    return nullptr;
  }

  // Per-frame densities.
  data->mcp_pdfs_.reserve(total);
  data->lf0_pdfs_.reserve(voiced);
  if (with_me) data->me_pdfs_.reserve(total);
  std::vector<float> mcp_rows;
  std::vector<float> lf0_rows;
  std::vector<float> me_rows;
  uint32_t t = 0;
  for (size_t i = 0; i < hmm.models.size(); ++i) {
    if (SynthesisCancelled()) return nullptr;
    const MultiSpaceModel& model = *hmm.models[i];
    for (size_t j = 0; j < model.states.size(); ++j) {
      const MultiSpaceState& s = model.states[j];
      // The utterance's outer states carry no dynamics across its ends.
      const bool outer = (i == 0 && j == 0) || (i + 1 == hmm.models.size() &&
                                                j + 1 == model.states.size());
      for (int32_t k = 0; k < s.duration && t < total; ++k, ++t) {
        data->mcp_pdfs_.push_back(
            FrameInput(s.mcp, mcp_dim, mcp_static, outer));
        // Static means are collected once per frame, so the GV statistics are weighted by state
        // duration.
        if (mcp_gv != nullptr) {
          for (int m = 0; m < mcp_static && m < static_cast<int>(s.mcp.size());
               ++m) {
            mcp_rows.push_back(s.mcp[m].mean);
          }
        }
        if (with_me) {
          data->me_pdfs_.push_back(FrameInput(s.me, me_dim, me_static, outer));
          if (me_gv != nullptr) {
            for (int m = 0; m < me_static && m < static_cast<int>(s.me.size());
                 ++m) {
              me_rows.push_back(s.me[m].mean);
            }
          }
        }
        // Unvoiced frames add no log-F0 entry, which keeps `lf0_pdfs_` aligned with the
        // voiced-frame count.
        if (!data->voicing_.get(t)) continue;
        std::vector<OneDimPdf> lf0(static_cast<size_t>(lf0_dim));
        for (int d = 0; d < lf0_dim && d < static_cast<int>(s.lf0.size());
             ++d) {
          // Dynamic means are scaled by varscale_f0.
          lf0[d].mean =
              d >= 1 ? s.lf0[d].mean * options.varscale_f0 : s.lf0[d].mean;
          bool known = true;
          // A dynamic entry gets a precision only when every frame its window touches lies between
          // 1 and total − 1 and is voiced. For example, bounds (−1, 1) at frame 10 need frames 9,
          // 10 and 11 voiced.
          if (d >= 1) {
            const auto& bounds = lf0_windows->bounds[d];
            for (int o = bounds.first; o <= bounds.second && known; ++o) {
              const int64_t p = static_cast<int64_t>(t) + o;
              known = p >= 1 && p <= static_cast<int64_t>(total) - 1 &&
                      data->voicing_.get(static_cast<uint32_t>(p));
            }
          }
          lf0[d].variance = known ? SafeInverse(s.lf0[d].variance) : 0.0f;
        }
        // The log-F0 statistics use the static mean of voiced frames only.
        if (lf0_gv != nullptr) lf0_rows.push_back(lf0[0].mean);
        data->lf0_pdfs_.push_back(std::move(lf0));
      }
    }
  }
  if (mcp_gv != nullptr) {
    StoreStatistics(mcp_rows, mcp_static, &data->mcp_stream_);
  }
  if (lf0_gv != nullptr) StoreStatistics(lf0_rows, 1, &data->lf0_stream_);
  if (me_gv != nullptr) StoreStatistics(me_rows, me_static, &data->me_stream_);
  // F0 modification runs only when some frame is voiced, on the voicing bits and the voiced-frame
  // lists.
  if (voiced > 0 && !modification.ModifyF0(data->voicing_, &data->lf0_pdfs_)) {
    TAVO_ERROR("Failed to perform F0 modification.");
    TAVO_ERROR("Failed to initialize parameter generator");
    return nullptr;
  }
  // kNew tells the first GenerateBuffered call that the state has not produced anything yet.
  state->status = SynthesisState::kNew;
  return state.release();
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_INL_H_
