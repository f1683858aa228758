#include "speech/tavo/engine/hmm/testing/voice_builder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"

namespace speech {
namespace tavo {
namespace hmm {

void VoiceBuilder::SetHeader(const VoiceHeader& header) {
  voice_->voice_type_ = header.voice_type;
  voice_->sample_rate_ = header.sample_rate;
  voice_->frame_period_ = header.frame_period;
  voice_->frequency_warping_ = header.frequency_warping;
  voice_->mgc_gamma_stage_ = header.mgc_gamma_stage;
  voice_->f0_box_cox_lambda_ = header.f0_box_cox_lambda;
  voice_->checksum_ = header.checksum;
  voice_->DeriveFromVoiceType();
}

void VoiceBuilder::SetWindows(ModelType stream,
                              const std::vector<std::vector<float>>& windows) {
  auto window = std::make_shared<DynamicWindow>();
  for (const std::vector<float>& coefficients : windows) {
    const int k = static_cast<int>(coefficients.size());
    const int half = k / 2;
    window->bounds.emplace_back(-half, k % 2 == 1 ? half : half - 1);
    window->coefficients.push_back(coefficients);
    ++window->num_windows;
  }
  window->UpdateExtents();
  voice_->dynamic_windows_[stream] = window;
}

void VoiceBuilder::SetStandardWindows() {
  for (ModelType stream : voice_->NonDurationStreams()) {
    SetWindows(stream, {{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}});
  }
}

void VoiceBuilder::SetGlobalVariance(ModelType stream,
                                     const std::vector<double>& mean,
                                     const std::vector<double>& variance) {
  auto model = std::make_shared<gv::Model>();
  model->mean = mean;
  model->variance = variance;
  model->dimension = static_cast<uint32_t>(mean.size());
  voice_->gv_models_[stream] = model;
}

void VoiceBuilder::RemoveGlobalVariance(ModelType stream) {
  voice_->gv_models_.erase(stream);
}

bool VoiceBuilder::SetRegressionClasses(
    const std::vector<std::pair<std::string, uint16_t>>& classes) {
  for (const auto& entry : classes) {
    voice_->regression_class_mapping_.Add(entry.first, entry.second);
  }
  return voice_->regression_class_mapping_.Build(
      RegressionClassMapping::kDefaultCompression);
}

bool BaseSectionsVoice::Load(FileResource* file, const TreeMap*) {
  if (file_utils::getline(file) != MakeOpenTag("BRASK-HMM-VOICE")) {
    TAVO_ERROR("Not a Brask HMM voice file");
    return false;
  }
  std::string next_token;
  if (!LoadHeader(file) || !LoadDynamicWindows(file) ||
      !LoadGlobalVariance(file) ||
      !LoadRegressionClassMapping(file, &next_token)) {
    return false;
  }
  if (next_token != MakeCloseTag("BRASK-HMM-VOICE")) {
    TAVO_ERROR("Closing tag \"%s\" is missing", "BRASK-HMM-VOICE");
    return false;
  }
  return true;
}

bool BaseSectionsVoice::Save(FileResource* file) const {
  return WriteAlignedString(file, MakeOpenTag("BRASK-HMM-VOICE")) &&
         SaveHeader(file) && SaveDynamicWindows(file) &&
         SaveGlobalVariance(file) && SaveRegressionClassMapping(file) &&
         WriteAlignedString(file, MakeCloseTag("BRASK-HMM-VOICE"));
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
