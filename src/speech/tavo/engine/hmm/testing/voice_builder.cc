/*
 * Builds HMM voice data from plain values for tests and data tools. VoiceBuilder writes straight
 * into the fields of the HmmVoice it points to. SetHeader must run before SetStandardWindows,
 * because it calls DeriveFromVoiceType and the standard windows go to each stream in
 * NonDurationStreams. The free functions fill flexible PDF pools, either from given densities or,
 * for synthetic pools, from a seeded generator. BaseSectionsVoice reads and writes only the base
 * sections in a fixed tag order, and WriteFlexibleVoice places trees and pools among those same
 * sections to make a whole voice file.
 */
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {

// DeriveFromVoiceType runs after every field is copied, so it sees the new voice_type.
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
  // Each call makes a fresh window object and replaces any earlier one for the stream, so windows
  // from earlier calls are never mixed in.
  auto window = std::make_shared<DynamicWindow>();
  for (const std::vector<float>& coefficients : windows) {
    window->AddWindow(coefficients);
  }
  // Extents are updated once, after all windows are added, so they cover the widest one. The
  // standard set has widths 1, 3 and 3.
  window->UpdateExtents();
  voice_->dynamic_windows_[stream] = window;
}

void VoiceBuilder::SetStandardWindows() {
  for (ModelType stream : voice_->NonDurationStreams()) {
    // These are the static window, the central first difference and the second difference, each
    // with an odd count so that it is centred.
    SetWindows(stream, {{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}});
  }
}

void VoiceBuilder::SetGlobalVariance(ModelType stream,
                                     const std::vector<double>& mean,
                                     const std::vector<double>& variance) {
  auto model = std::make_shared<gv::Model>();
  model->mean = mean;
  model->variance = variance;
  // The dimension comes from the mean alone; the length of the variance is not checked against it.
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
  // Build runs once, after all classes are added, and its result is the caller's only sign of
  // failure.
  return voice_->regression_class_mapping_.Build(
      RegressionClassMapping::kDefaultCompression);
}

bool FillPool(uint32_t dimension,
              const std::vector<std::vector<std::vector<OneDimPdf>>>& densities,
              StandardPdfPool* pool) {
  // The whole input is checked before anything is assigned, so a false return leaves the pool
  // unchanged. An empty list passes.
  for (const auto& state : densities) {
    for (const auto& pdf : state) {
      if (pdf.size() != dimension) return false;
    }
  }
  pool->set_dimension(dimension);
  pool->densities = densities;
  return true;
}

bool FillF0Pool(uint32_t stream_count,
                const std::vector<std::vector<F0Pdf>>& densities, bool gtd_form,
                StandardF0PdfPool* pool) {
  // Same check-first rule as FillPool: a false return leaves the pool unchanged.
  for (const auto& state : densities) {
    for (const F0Pdf& pdf : state) {
      if (pdf.streams.size() != stream_count) return false;
    }
  }
  pool->stream_count = stream_count;
  pool->gtd_form = gtd_form;
  pool->densities = densities;
  return true;
}

void FillSyntheticPools(const SyntheticPoolShape& shape,
                        StandardPdfPools* pools) {
  // The generator is drawn in a fixed order: durations, then MCP, then ME if present, then F0. A
  // braced initialiser also evaluates mean before variance, so the same seed always gives the same
  // pools.
  std::mt19937 random(shape.seed);
  std::uniform_real_distribution<float> mean(-2.0f, 2.0f);
  std::uniform_real_distribution<float> variance(0.01f, 1.0f);
  auto pdf = [&](uint32_t dimension) {
    std::vector<OneDimPdf> values(dimension);
    for (OneDimPdf& value : values) value = {mean(random), variance(random)};
    return values;
  };
  auto pool = [&](uint32_t dimension, int pdfs) {
    std::vector<std::vector<std::vector<OneDimPdf>>> states(shape.num_states);
    for (auto& state : states) {
      for (int p = 0; p < pdfs; ++p) state.push_back(pdf(dimension));
    }
    return states;
  };
  pools->num_states = shape.num_states;
  // Durations are one-dimensional, with duration_pdfs per state. The defaults give 5 states of 3
  // densities each.
  FillPool(1, pool(1, shape.duration_pdfs), &pools->durations);
  FillPool(shape.mcp_dimension, pool(shape.mcp_dimension, shape.pdfs_per_state),
           &pools->mcp);
  pools->mcp_dimension = shape.mcp_dimension;
  // With me_dimension 0 the ME pool is left untouched, but me_dimension is still recorded as 0.
  if (shape.me_dimension > 0) {
    FillPool(shape.me_dimension, pool(shape.me_dimension, shape.pdfs_per_state),
             &pools->me);
  }
  pools->me_dimension = shape.me_dimension;
  std::vector<std::vector<F0Pdf>> f0(shape.num_states);
  for (auto& state : f0) {
    for (int p = 0; p < shape.pdfs_per_state; ++p) {
      F0Pdf density;
      density.streams = pdf(shape.f0_streams);
      // The voiced flag takes the parity of a raw draw, and voiced_weight is set to match it (1 or
      // 0).
      density.voiced = random() % 2 == 0;
      density.voiced_weight = density.voiced ? 1.0f : 0.0f;
      state.push_back(density);
    }
  }
  FillF0Pool(shape.f0_streams, f0, false, &pools->f0);
  pools->f0_stream_count = shape.f0_streams;
}

bool BaseSectionsVoice::Load(FileResource* file, const TreeMap*) {
  // The first line must be the open tag. Sections follow in the order Save writes them.
  if (file_utils::getline(file) != MakeOpenTag("BRASK-HMM-VOICE")) {
    TAVO_ERROR("Not a Brask HMM voice file");
    return false;
  }
  std::string next_token;
  // The regression-class section hands back the token that follows it, and that token must be the
  // closing tag.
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
  // Same order as Load. The && chain stops at the first write that fails.
  return WriteAlignedString(file, MakeOpenTag("BRASK-HMM-VOICE")) &&
         SaveHeader(file) && SaveDynamicWindows(file) &&
         SaveGlobalVariance(file) && SaveRegressionClassMapping(file) &&
         WriteAlignedString(file, MakeCloseTag("BRASK-HMM-VOICE"));
}

bool WriteFlexibleVoice(const BaseSectionsVoice& voice,
                        const RegularDecisionTreeRegistry& trees,
                        const StandardPdfPools& pools, FileResource* file) {
  VoiceInfo(VoiceInfo::kHmm).Save(file);
  // Unlike Save, the trees for the voice's model types and the pools inside MODELS come between
  // the header and the windows. The pools are written with the voice's mixed-excitation flag.
  return WriteAlignedString(file, MakeOpenTag("BRASK-HMM-VOICE")) &&
         voice.SaveHeader(file) && trees.Save(file, voice.model_types()) &&
         WriteAlignedString(file, MakeOpenTag("MODELS")) &&
         pools.Save(file, voice.has_mixed_excitation()) &&
         WriteAlignedString(file, MakeCloseTag("MODELS")) &&
         voice.SaveDynamicWindows(file) && voice.SaveGlobalVariance(file) &&
         voice.SaveRegressionClassMapping(file) &&
         WriteAlignedString(file, MakeCloseTag("BRASK-HMM-VOICE"));
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
