// The options of one HMM synthesis request: built-in defaults, then the
// voice header, the voice's parameter map and the utterance override them.

#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_SYNTHESIS_CONTROL_PARAMS_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_SYNTHESIS_CONTROL_PARAMS_H_

#include <cstdint>
#include <string>

#include "speech/tavo/engine/hmm/core/types.h"

namespace speech {
namespace tavo {

class LinguisticUtterance;
class TreeMap;

namespace hmm {

class HmmVoice;

struct SynthParams {
  int32_t sample_rate = 16000;  // Hz
  int32_t frame_period = 80;    // samples per frame
  float alpha = 0.42f;          // all-pass frequency warping
  int32_t gamma_stage = 0;
  float gamma = 0.0f;  // -1 / gamma_stage when the stage is not 0
  float dur_factor = 0.0f;
  float multiply_f0 = 1.0f;
  float add_f0 = 0.0f;
  float varscale_f0 = 1.0f;
  float postfilter_coef = 0.4f;
  float uv_threshold = 0.5f;
  float total_length_secs = 0.0f;
  bool use_state_align = false;
  bool use_phone_align = false;
  bool use_gv = false;
  float mcep_gvweight = 1.0f;
  float lf0_gvweight = 0.7f;
  float me_gvweight = 0.7f;
  int32_t gv_max_steps = 25;
  float gv_step_size = 0.25f;
  float sils_duration = 200.0f;  // milliseconds
  bool hybrid = false;
  bool unit_is_phone = true;
  bool save_gen_params = false;
  bool no_vocoder = false;
  bool verbose = false;
  ExcitationType excitation_type = kPulses;
  bool mcep_wlf = false;
  int32_t wlf_filter_order = 40;
  int32_t wlf_conversion_fft_order = 256;
  bool process_silences = false;
  float output_gain = 1.0f;
  bool apply_low_shelf_equalizer = false;
  std::string dynamic_range_compression_type = "non";
  bool use_linear_ap = false;
  bool fast_lsp2lpc = true;
  int32_t num_pf_iter = 2;
  int32_t num_rls_delay_frame = 2;
  bool cmllr_accurate_cov_diag = false;

  // Reads the voice's header values and the options of `params` (the "hmms"
  // block and the top-level keys read with it; none of them without
  // "hmms"). False, after an error line per option, when an option holds a
  // value of the wrong kind; that option keeps its earlier value.
  bool ReadFrom(const HmmVoice& voice, const TreeMap& params);
  // Applies the utterance's own overrides ("output_gain",
  // "dynamic_range_compression_type" and the "hmms" factors), then checks
  // every option against its range; false after one error line at the first
  // option out of range or of the wrong kind.
  bool UpdateAndCheck(const LinguisticUtterance& utterance);
};

// The excitation an "excitation_type" text selects (exact comparison;
// anything else is plain pulses).
ExcitationType ExcitationTypeFromString(const std::string& text);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_SYNTHESIS_CONTROL_PARAMS_H_
