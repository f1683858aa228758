/*
 * Fills a SynthParams from the voice header, then the voice's option map, then each utterance's
 * features. The small readers below share one rule: an absent key changes nothing, and a key of
 * the wrong kind logs and reports false. ReadFrom keeps reading after a failure so that every bad
 * option is logged. UpdateAndCheck stops at the first failure and then checks the merged values
 * against their ranges, so for a given struct it has to run after ReadFrom.
 */
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/common/core/val.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Each reader leaves `out` alone when the key is absent and logs (returning
// false) when it holds a value of another kind.
bool ReadFloat(const TreeMap& map, const char* key, float* out) {
  // The contains test comes first, so an absent key returns true without GetFloat logging; the
  // tests show that GetFloat also accepts an integer value.
  return !map.contains(key) || feature_values::GetFloat(map, key, out);
}

bool ReadInt(const TreeMap& map, const char* key, int32_t* out) {
  if (!map.contains(key)) return true;
  const Val* val = map[key];
  // ival is checked against the 32-bit bounds before narrowing, so an out-of-range integer fails
  // instead of wrapping, and a float such as 1.5 is rejected rather than truncated.
  if (val->type != Val::INT || val->ival < INT32_MIN || val->ival > INT32_MAX) {
    TAVO_ERROR("option \"%s\" should be an integer", key);
    return false;
  }
  *out = static_cast<int32_t>(val->ival);
  return true;
}

bool ReadString(const TreeMap& map, const char* key, std::string* out) {
  return !map.contains(key) || feature_values::GetString(map, key, out);
}

// A top-level bool option: a bool value.
bool ReadBool(const TreeMap& map, const char* key, bool* out) {
  if (!map.contains(key)) return true;
  const Val* val = map[key];
  if (val->type != Val::BOOL) {
    TAVO_ERROR("option \"%s\" should be a bool", key);
    return false;
  }
  *out = val->bval;
  return true;
}

// A bool option inside "hmms": true only for a bool value that is true.
void ReadFlag(const TreeMap& map, const char* key, bool* out) {
  // Never fails: a present value of another kind, such as the string "1", sets the flag to false
  // instead of logging.
  if (map.contains(key)) *out = map.flag(key);
}

}  // namespace

ExcitationType ExcitationTypeFromString(const std::string& text) {
  if (text == "ap_server") return kApServer;
  if (text == "ap_embedded") return kApEmbedded;
  if (text == "ap_embedded_pulses") return kApEmbeddedPulses;
  if (text == "mirelo_mcep") return kMireloMcep;
  if (text == "mirelo_mcep_band_ap") return kMireloMcepBandAp;
  // Any text not listed, including the empty text or a listed text with extra characters, falls
  // back to pulses, so this never yields kInvalidExcitation.
  return kPulses;
}

bool SynthParams::ReadFrom(const HmmVoice& voice, const TreeMap& params) {
  bool ok = true;
  if (params.contains("hybrid_type")) {
    const Val* val = params["hybrid_type"];
    // A present key of another kind, or any other text, resets hybrid to false rather than keeping
    // its earlier value.
    hybrid = val->type == Val::STRING && *val->sval == "tamrin";
  }
  if (params.contains("unit_type")) {
    const Val* val = params["unit_type"];
    unit_is_phone = val->type == Val::STRING && *val->sval == "phone";
  }
  // The header values are copied before the "hmms" test, so they apply even when the map has no
  // options block.
  sample_rate = static_cast<int32_t>(voice.sample_rate());
  frame_period = static_cast<int32_t>(voice.frame_period());
  alpha = voice.frequency_warping();
  gamma_stage = static_cast<int32_t>(voice.mgc_gamma_stage());
  // Stage 0 leaves gamma at its default and avoids a division by zero; stage 2 gives -1 / 2 =
  // -0.5.
  if (voice.mgc_gamma_stage() != 0) {
    gamma = -1.0f / static_cast<float>(voice.mgc_gamma_stage());
  }
  // Without "hmms", even the top-level keys read below (alpha, output_gain and the bools) keep
  // their values.
  if (!params.contains("hmms")) return true;
  const Val* block = params["hmms"];
  if (block->type != Val::FEATS || block->tmval == nullptr) {
    TAVO_ERROR("option block \"hmms\" should be a map");
    return false;
  }
  const TreeMap& hmms = *block->tmval;
  // The &= keeps reading after a failure, so each wrong option logs its own line; two bad options
  // give false and two lines.
  ok &= ReadFloat(hmms, "dur_factor", &dur_factor);
  ok &= ReadFloat(hmms, "multiply_f0", &multiply_f0);
  ok &= ReadFloat(hmms, "add_f0", &add_f0);
  ok &= ReadFloat(hmms, "varscale_f0", &varscale_f0);
  ok &= ReadFloat(hmms, "postfilter_coef", &postfilter_coef);
  ok &= ReadInt(hmms, "num_pf_iter", &num_pf_iter);
  ok &= ReadFloat(hmms, "uv_threshold", &uv_threshold);
  ok &= ReadFloat(hmms, "total_length_secs", &total_length_secs);
  ReadFlag(hmms, "use_state_align", &use_state_align);
  ReadFlag(hmms, "use_phone_align", &use_phone_align);
  ReadFlag(hmms, "use_gv", &use_gv);
  ok &= ReadFloat(hmms, "mcep_gvweight", &mcep_gvweight);
  ok &= ReadFloat(hmms, "lf0_gvweight", &lf0_gvweight);
  ok &= ReadFloat(hmms, "me_gvweight", &me_gvweight);
  ok &= ReadInt(hmms, "gv_max_steps", &gv_max_steps);
  ok &= ReadFloat(hmms, "gv_step_size", &gv_step_size);
  ok &= ReadFloat(hmms, "sils_duration", &sils_duration);
  ReadFlag(hmms, "save_gen_params", &save_gen_params);
  ReadFlag(hmms, "no_vocoder", &no_vocoder);
  ReadFlag(hmms, "verbose", &verbose);
  std::string excitation;
  // Without this test, an absent key would make ReadString return true with an empty text and
  // reset excitation_type to pulses.
  if (hmms.contains("excitation_type")) {
    if (ReadString(hmms, "excitation_type", &excitation)) {
      excitation_type = ExcitationTypeFromString(excitation);
    } else {
      ok = false;
    }
  }
  ok &= ReadInt(hmms, "num_rls_delay_frame", &num_rls_delay_frame);
  // This key is read from the top-level map, not from "hmms", like output_gain and the three bools
  // below.
  ok &= ReadString(params, "dynamic_range_compression_type",
                   &dynamic_range_compression_type);
  ReadFlag(hmms, "process_silences", &process_silences);
  ReadFlag(hmms, "mcep_wlf", &mcep_wlf);
  ok &= ReadInt(hmms, "wlf_filter_order", &wlf_filter_order);
  ok &= ReadInt(hmms, "wlf_conversion_fft_order", &wlf_conversion_fft_order);
  ok &= ReadFloat(params, "output_gain", &output_gain);
  ok &=
      ReadBool(params, "apply_low_shelf_equalizer", &apply_low_shelf_equalizer);
  ok &= ReadBool(params, "use_linear_ap", &use_linear_ap);
  ok &= ReadBool(params, "fast_lsp2lpc", &fast_lsp2lpc);
  // Read last, so an "alpha" option overrides the header's frequency warping copied above.
  ok &= ReadFloat(params, "alpha", &alpha);
  ReadFlag(hmms, "cmllr_accurate_cov_diag", &cmllr_accurate_cov_diag);
  return ok;
}

namespace {

// True when lo <= x <= hi; a NaN is outside every range.
bool InRange(float x, float lo, float hi) { return x >= lo && x <= hi; }

}  // namespace

bool SynthParams::UpdateAndCheck(const LinguisticUtterance& utterance) {
  const TreeMap& features = utterance.features();
  // The utterance's features override the values from ReadFrom; || stops at the first reader that
  // fails, leaving the later keys unread.
  if (!ReadFloat(features, "output_gain", &output_gain) ||
      !ReadString(features, "dynamic_range_compression_type",
                  &dynamic_range_compression_type)) {
    return false;
  }
  if (features.contains("hmms")) {
    const Val* block = features["hmms"];
    if (block->type != Val::FEATS || block->tmval == nullptr) {
      TAVO_ERROR("option block \"hmms\" should be a map");
      return false;
    }
    const TreeMap& hmms = *block->tmval;
    if (!ReadFloat(hmms, "dur_factor", &dur_factor) ||
        !ReadFloat(hmms, "multiply_f0", &multiply_f0) ||
        !ReadFloat(hmms, "add_f0", &add_f0)) {
      return false;
    }
  }
  // These checks see the merged values, so a bad value from the voice's map is caught only here;
  // each check returns on failure, which gives exactly one error line.
  if (!InRange(dur_factor, -7.0f, 7.0f)) {
    TAVO_ERROR("invalid scaling duration factor (should be in [-7.0; 7.0])");
    return false;
  }
  if (!InRange(multiply_f0, 0.0f, 5.0f)) {
    TAVO_ERROR("invalid f0 multiplication factor (should be in [0.0; 5.0])");
    return false;
  }
  if (!InRange(add_f0, 0.0f, 100.0f)) {
    TAVO_ERROR("invalid f0 addition factor (should be in [0.0; 100.0])");
    return false;
  }
  if (!InRange(postfilter_coef, -1.0f, 1.0f)) {
    TAVO_ERROR("invalid postfilter coefficient (should be in [-1.0; 1.0])");
    return false;
  }
  if (!InRange(uv_threshold, 0.0f, 1.0f)) {
    TAVO_ERROR("invalid voiced thresholding (should be in [0.0; 1.0])");
    return false;
  }
  if (!InRange(total_length_secs, 0.0f, 30.0f)) {
    TAVO_ERROR("invalid duration (max duration is 30 seconds)");
    return false;
  }
  // Zero steps passes; only a negative count fails.
  if (gv_max_steps < 0) {
    TAVO_ERROR("invalid max number of GV steps (> 0)");
    return false;
  }
  // Written as !(x >= 0) so that a NaN step or weight also fails.
  if (!(gv_step_size >= 0.0f)) {
    TAVO_ERROR("negative GV step size");
    return false;
  }
  if (!(mcep_gvweight >= 0.0f)) {
    TAVO_ERROR("negative MCEP GV weight size");
    return false;
  }
  if (!(lf0_gvweight >= 0.0f)) {
    TAVO_ERROR("negative F0 GV weight size");
    return false;
  }
  if (!(me_gvweight >= 0.0f)) {
    TAVO_ERROR("negative ME GV weight size");
    return false;
  }
  if (excitation_type == kInvalidExcitation) {
    TAVO_ERROR("unknown excitation type");
    return false;
  }
  // Only the four listed sizes pass; 1024, for example, fails.
  if (wlf_conversion_fft_order != 64 && wlf_conversion_fft_order != 128 &&
      wlf_conversion_fft_order != 256 && wlf_conversion_fft_order != 512) {
    TAVO_ERROR("invalid warped lattice filter conversion FFT order");
    return false;
  }
  if (!InRange(output_gain, -10.0f, 10.0f)) {
    TAVO_ERROR("output_gain out of range");
    return false;
  }
  // Both bounds are inclusive: 1 and 5 pass, 0 and 6 fail.
  if (num_pf_iter < 1 || num_pf_iter > 5) {
    TAVO_ERROR("Number of postfilter iterations should be in between 1 and 5");
    return false;
  }
  if (num_rls_delay_frame <= 0) {
    TAVO_ERROR("Number of RLS delay frames should be larger than 0");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
