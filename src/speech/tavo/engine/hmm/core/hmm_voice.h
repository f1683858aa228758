// The abstract HMM voice: everything that does not depend on how the density
// pools are encoded (header values, stream list, delta windows, global
// variance models and regression classes). Concrete voices add the trees
// and the pools.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_HMM_VOICE_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_HMM_VOICE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/core/model_type.h"
#include "speech/tavo/engine/hmm/core/regression_class_mapping.h"

namespace speech {
namespace tavo {

class FileResource;
class LinguisticUtterance;
class SynthesisOutput;
class SynthesisState;
class TreeMap;

namespace hmm {

class SpeakerTransformsProto;
class VoiceBuilder;

class HmmVoice {
 public:
  explicit HmmVoice(CompressionType compression_type)
      : compression_type_(compression_type) {}
  HmmVoice(const HmmVoice&) = delete;
  HmmVoice& operator=(const HmmVoice&) = delete;
  virtual ~HmmVoice() = default;

  virtual bool Load(FileResource* file, const TreeMap* parameters) = 0;
  virtual bool Save(FileResource* file) const = 0;
  virtual bool SynthesizeWhole(const TreeMap& parameters,
                               const SpeakerTransformsProto* transforms,
                               SynthesisOutput* output) const = 0;
  virtual SynthesisState* InitializeBuffered(
      const TreeMap& parameters, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance) const = 0;
  virtual unsigned int GenerateBuffered(SynthesisOutput* output, short* buffer,
                                        unsigned int size,
                                        SynthesisState* state) const = 0;
  virtual bool CompressFrom(const HmmVoice& source) = 0;
  // Compares the base data, numbers exactly and window and GV coefficients
  // within `tolerance`; logs the first difference at information level.
  virtual bool IsEquivalent(const HmmVoice& other, float tolerance) const;
  virtual int GetCepstralOrder() const = 0;

  // The header sections from the position after the magic line through
  // "</DSP>"; derives the stream list and the two flags from VOICE-TYPE.
  bool LoadHeader(FileResource* file);
  bool SaveHeader(FileResource* file) const;
  // WINDOW-COEFFS: one text section of window lines per non-duration stream.
  bool LoadDynamicWindows(FileResource* file);
  bool SaveDynamicWindows(FileResource* file) const;
  // The optional GLOBAL-VARIANCE section; written only when every
  // non-duration stream has a model.
  bool LoadGlobalVariance(FileResource* file);
  bool SaveGlobalVariance(FileResource* file) const;
  // The optional REGRESSION-CLASS-MAP section; `next_token` receives the
  // token after it (or the token read in its place).
  bool LoadRegressionClassMapping(FileResource* file, std::string* next_token);
  bool SaveRegressionClassMapping(FileResource* file) const;

  // Takes the base data of `source`, sharing its windows and GV models.
  bool Copy(const HmmVoice& source);

  CompressionType compression_type() const { return compression_type_; }
  uint32_t voice_type() const { return voice_type_; }
  uint32_t sample_rate() const { return sample_rate_; }
  uint32_t frame_period() const { return frame_period_; }
  float frequency_warping() const { return frequency_warping_; }
  uint32_t mgc_gamma_stage() const { return mgc_gamma_stage_; }
  float f0_box_cox_lambda() const { return f0_box_cox_lambda_; }
  const std::map<ModelType, std::shared_ptr<const DynamicWindow>>&
  dynamic_windows() const {
    return dynamic_windows_;
  }
  const std::map<ModelType, std::shared_ptr<const gv::Model>>& gv_models()
      const {
    return gv_models_;
  }
  const RegressionClassMapping& regression_class_mapping() const {
    return regression_class_mapping_;
  }
  const std::vector<ModelType>& model_types() const { return model_types_; }
  uint32_t checksum() const { return checksum_; }
  bool has_mixed_excitation() const { return has_mixed_excitation_; }
  bool f0_gtd() const { return f0_gtd_; }
  bool owns_data() const { return owns_data_; }

 protected:
  // The stream list without durations, in list order.
  std::vector<ModelType> NonDurationStreams() const;

  CompressionType compression_type_;
  uint32_t voice_type_ = 0;
  uint32_t sample_rate_ = 0;
  uint32_t frame_period_ = 0;
  float frequency_warping_ = 0.0f;
  uint32_t mgc_gamma_stage_ = 0;
  float f0_box_cox_lambda_ = 0.0f;
  // Shared with the voices that copied this one.
  std::map<ModelType, std::shared_ptr<const DynamicWindow>> dynamic_windows_;
  std::map<ModelType, std::shared_ptr<const gv::Model>> gv_models_;
  RegressionClassMapping regression_class_mapping_;
  std::vector<ModelType> model_types_;
  uint32_t checksum_ = 0;
  bool has_mixed_excitation_ = false;
  bool f0_gtd_ = false;
  // Clear in a voice made by Copy: its windows and GV models are its
  // source's.
  bool owns_data_ = true;

 private:
  friend class VoiceBuilder;

  // Sets the stream list and the flags that VOICE-TYPE decides.
  void DeriveFromVoiceType();
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_HMM_VOICE_H_
