// The utterance HMM of one request: one multi-space model per unit list
// item, each a left-to-right sequence of emitting states holding the
// densities chosen for every stream, the voicing and the duration in frames.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {

class TreeMap;

namespace hmm {

class RegressionClassMapping;
class SpeakerTransformsProto;
struct SynthParams;

struct MultiSpaceState {
  std::vector<OneDimPdf> lf0;  // One entry per F0 stream.
  bool voiced = false;
  float voiced_weight = 0.0f;
  std::vector<OneDimPdf> mcp;
  std::vector<OneDimPdf> me;  // Empty when the stream is not used.
  int32_t duration = 0;       // Frames.
  int32_t duration_pdf = 0;   // 0-based PDF indices the state came from.
  int32_t lf0_pdf = 0;
  int32_t mcp_pdf = 0;
  int32_t me_pdf = 0;
};

template <typename State>
struct Hmm {
  explicit Hmm(unsigned int n) : num_states(n), states(n) {}
  uint32_t num_states;
  std::vector<State> states;
};

// External prosody control of a model.
enum ProsodyControl {
  kNoProsodyControl = 0,
  kF0Control = 1,
  kDurationControl = 2,
  kF0AndDurationControl = 3,
};

class MultiSpaceModel : public Hmm<MultiSpaceState> {
 public:
  // `transforms` (null when no speaker transform is active) and
  // `regression_map` belong to the caller and outlive the model.
  MultiSpaceModel(unsigned int num_states,
                  const SpeakerTransformsProto* transforms,
                  const RegressionClassMapping* regression_map);

  // Rescales the state durations so that the model lasts `frames` frames
  // (at least one frame a state; the rounding error moves on through
  // `carry`), then applies duration control from `features` (the item's
  // "uf" map, may be null) when the model's prosody control asks for it.
  bool set_total_dur(const SynthParams* params, float frames,
                     unsigned int duration_pdf, const TreeMap* features,
                     float& carry);

  // Copies the densities and voicing of every state of `other`; false,
  // copying nothing, when the state counts differ.
  bool CopyModelsFrom(const Hmm<MultiSpaceState>& other);

  // The state operations, instantiated once per pool container (flexible,
  // lossless, 8-bit and 16-bit; bodies in model-inl.h). `pdf` is 0-based;
  // indices outside the pools fail with an error line.
  //
  // Durations of every state from duration PDF `pdf`, with the speaking
  // rate factor (none when `fixed`), the utterance's rounding carry and
  // duration control from `features`.
  template <typename Pools>
  bool SetupDuration(const SynthParams* params, const Pools& pools,
                     unsigned int pdf, const TreeMap* features, float& carry,
                     bool fixed);
  // Log-F0 densities and voicing of state `state`.
  template <typename Pools>
  bool SetupF0(const SynthParams* params, const Pools& pools, unsigned int pdf,
               unsigned int state);
  // Mel-cepstral density of state `state`.
  template <typename Pools>
  bool SetupMCP(const SynthParams* params, const Pools& pools, unsigned int pdf,
                unsigned int state);
  // Mixed-excitation density of state `state`.
  template <typename Pools>
  bool SetupME(const SynthParams* params, const Pools& pools, unsigned int pdf,
               unsigned int state);

  // Adapts `pdfs` in place with transform `id` (1-based; 0 changes
  // nothing) of the model's transforms. False, `pdfs` unchanged, when the
  // transform does not apply.
  bool ApplyTransform(const SynthParams* params, int id,
                      std::vector<OneDimPdf>* pdfs) const;

  const SpeakerTransformsProto* transforms;
  const RegressionClassMapping* regression_map;
  std::string label;
  int32_t total_duration = 0;
  int32_t prosody_control = kNoProsodyControl;

 private:
  // False, after an error line, for a state outside the model.
  bool HasState(unsigned int state) const;
  // State-level or model-level duration control from `features`, when the
  // prosody control asks for it.
  bool ApplyDurationControl(const SynthParams* params, const TreeMap* features);
  // Adapts the density `pdfs` of stream `type` (1 mcp, 2 me) with the
  // transform its regression class names; `what` names the stream in the
  // error line.
  bool AdaptSpectrum(const SynthParams* params, int type, unsigned int state,
                     unsigned int pdf, const char* what,
                     std::vector<OneDimPdf>* pdfs) const;
  // Adapts the F0 densities of state `state`, stream by stream.
  bool AdaptF0(const SynthParams* params, unsigned int state, unsigned int pdf);
};

class UtteranceHmm {
 public:
  UtteranceHmm() = default;
  UtteranceHmm(const UtteranceHmm&) = delete;
  UtteranceHmm& operator=(const UtteranceHmm&) = delete;
  ~UtteranceHmm() { clear(); }

  // Deletes every model and zeroes both totals.
  void clear();

  std::vector<MultiSpaceModel*> models;  // Owned, in utterance order.
  uint32_t num_states = 0;
  uint32_t total_frames = 0;
};

// Piecewise-linear interpolation through the knots (xs ascending, at least
// two); beyond the knots the first or last segment is extended. One knot
// gives its value everywhere; none gives 0.
float EvaluateLinearSpline(const std::vector<float>& xs,
                           const std::vector<float>& ys, float x);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_MODEL_H_
