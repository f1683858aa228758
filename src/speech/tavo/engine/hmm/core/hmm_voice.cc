/*
 * Loads, saves, copies and compares the voice-level data of an HMM voice file: the header with its
 * DSP settings, the per-stream delta windows, the optional global-variance models and the optional
 * regression class map. The loaders read tagged sections in file order. LoadHeader must come
 * first, because it sets the voice type, and DeriveFromVoiceType builds the stream list that the
 * window and GV loaders iterate from that type. Optional sections are found by peeking at a token
 * and seeking back. The savers write the same tags in the same order.
 */
#include "speech/tavo/engine/hmm/core/hmm_voice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Voice types are the decimal strings "0" through "10"; any other text fails LoadHeader.
constexpr int kNumVoiceTypes = 11;

// Reads a token and seeks back; true when it is `tag`.
bool PeekToken(FileResource* file, const std::string& tag) {
  // The position is restored whether or not the tag matched, so the caller then reads the section
  // from its opening tag.
  const int64_t position = file->Tell();
  const bool found = file_utils::GetToken(file) == tag;
  file->Seek(FileResource::kBegin, position);
  return found;
}

// Reads an optional text section and drops its value.
bool SkipOptionalSection(FileResource* file, const std::string& name) {
  // An absent section succeeds without reading anything; a present one must read completely or the
  // load fails.
  if (!PeekToken(file, MakeOpenTag(name))) return true;
  std::string ignored;
  return ReadTextSection(file, name, &ignored);
}

}  // namespace

// Keeps the order of model_types_, which fixes the order of the per-stream blocks in the file.
std::vector<ModelType> HmmVoice::NonDurationStreams() const {
  std::vector<ModelType> streams;
  for (ModelType type : model_types_) {
    if (type != DUR) streams.push_back(type);
  }
  return streams;
}

void HmmVoice::DeriveFromVoiceType() {
  // Type 0 gives MCP, LF0, DUR; any other type adds ME after MCP.
  has_mixed_excitation_ = voice_type_ != 0;
  f0_gtd_ = voice_type_ == 8;
  // Cleared first, so a second load does not append the streams twice.
  model_types_.clear();
  model_types_.push_back(MCP);
  if (has_mixed_excitation_) model_types_.push_back(ME);
  model_types_.push_back(LF0);
  model_types_.push_back(DUR);
}

bool HmmVoice::LoadHeader(FileResource* file) {
  int64_t position = file->Tell();
  // COMPRESSION is optional; when present it must be below 4, be closed properly and equal this
  // object's compression type.
  if (file_utils::GetToken(file) == MakeOpenTag("COMPRESSION")) {
    const unsigned int compression = ParseUnsigned(file_utils::getline(file));
    if (compression >= 4) {
      TAVO_ERROR("Invalid compression type");
      return false;
    }
    if (file_utils::GetToken(file) != MakeCloseTag("COMPRESSION")) {
      TAVO_ERROR("Compression section not terminated correctly");
      return false;
    }
    if (compression != static_cast<unsigned int>(compression_type_)) {
      TAVO_ERROR("Trying to load voice of wrong compression type.");
      return false;
    }
  } else {
    // With no compression section, rewinds so the checks below see the token just read.
    file->Seek(FileResource::kBegin, position);
  }
  // CHECKSUM is optional too, but once its opening tag is seen the section must read.
  if (PeekToken(file, MakeOpenTag("CHECKSUM")) &&
      !ReadTextSection(file, "CHECKSUM", &checksum_)) {
    return false;
  }
  if (!SkipOptionalSection(file, "DESCRIPTION") ||
      !SkipOptionalSection(file, "TIMESTAMP")) {
    return false;
  }
  if (!ExpectOpenTag(file, "DSP")) return false;
  std::string voice_type;
  if (!ReadTextSection(file, "VOICE-TYPE", &voice_type)) return false;
  // For the text "7" the loop stops at 7; text equal to none of "0" through "10" leaves type at
  // 11.
  int type = 0;
  while (type < kNumVoiceTypes && voice_type != std::to_string(type)) ++type;
  if (type == kNumVoiceTypes) {
    TAVO_ERROR("Unknown voice type: \"%s\"", voice_type.c_str());
    return false;
  }
  voice_type_ = type;
  if (!ReadTextSection(file, "SAMPLE-RATE", &sample_rate_) ||
      !ReadTextSection(file, "FRAME-PERIOD", &frame_period_) ||
      !ReadTextSection(file, "FREQ-WARPING", &frequency_warping_)) {
    return false;
  }
  // The next two sections are optional: a failed read rewinds so the following section is read
  // from the same place.
  position = file->Tell();
  if (!ReadTextSection(file, "MGC-GAMMA-STAGE", &mgc_gamma_stage_)) {
    file->Seek(FileResource::kBegin, position);
  }
  position = file->Tell();
  if (!ReadTextSection(file, "F0-BOX-COX-LAMBDA", &f0_box_cox_lambda_)) {
    file->Seek(FileResource::kBegin, position);
  }
  if (!ExpectCloseTag(file, "DSP")) return false;
  // The stream list is rebuilt only when the whole DSP block has read.
  DeriveFromVoiceType();
  return true;
}

bool HmmVoice::SaveHeader(FileResource* file) const {
  // Every section is written here, including the two the loader treats as optional; DESCRIPTION
  // and TIMESTAMP are never written.
  return WriteTextSection(file, "COMPRESSION",
                          static_cast<unsigned int>(compression_type_)) &&
         WriteTextSection(file, "CHECKSUM", checksum_) &&
         WriteAlignedString(file, MakeOpenTag("DSP")) &&
         WriteTextSection(file, "VOICE-TYPE", voice_type_) &&
         WriteTextSection(file, "SAMPLE-RATE", sample_rate_) &&
         WriteTextSection(file, "FRAME-PERIOD", frame_period_) &&
         WriteTextSection(file, "FREQ-WARPING", frequency_warping_) &&
         WriteTextSection(file, "MGC-GAMMA-STAGE", mgc_gamma_stage_) &&
         WriteTextSection(file, "F0-BOX-COX-LAMBDA", f0_box_cox_lambda_) &&
         WriteAlignedString(file, MakeCloseTag("DSP"));
}

bool HmmVoice::LoadDynamicWindows(FileResource* file) {
  if (!ExpectOpenTag(file, "WINDOW-COEFFS")) return false;
  // Reads one text section per non-duration stream, in stream order, with each line one window;
  // the extents are computed once all of a stream's windows are in.
  for (ModelType stream : NonDurationStreams()) {
    std::string text;
    if (!ReadTextSection(file, ModelType2Str(stream), &text)) return false;
    auto window = std::make_shared<DynamicWindow>();
    for (const std::string& line : string_utils::SplitString(text, '\n')) {
      if (!window->AddWindowLine(line)) {
        TAVO_ERROR("Failed to initialise mixed excitation regression window");
        return false;
      }
    }
    window->UpdateExtents();
    // Replaces any window already stored for the stream; a failure part way through leaves the
    // earlier streams replaced.
    dynamic_windows_[stream] = window;
  }
  if (!ExpectCloseTag(file, "WINDOW-COEFFS")) return false;
  return true;
}

bool HmmVoice::SaveDynamicWindows(FileResource* file) const {
  if (!WriteAlignedString(file, MakeOpenTag("WINDOW-COEFFS"))) return false;
  for (ModelType stream : NonDurationStreams()) {
    const auto found = dynamic_windows_.find(stream);
    // Every non-duration stream needs a window; a missing one fails the save, possibly after
    // earlier sections are already written.
    if (found == dynamic_windows_.end() || found->second == nullptr) {
      return false;
    }
    const DynamicWindow& window = *found->second;
    const std::string name = ModelType2Str(stream);
    if (!WriteAlignedString(file, MakeOpenTag(name))) return false;
    for (int d = 0; d < window.num_windows; ++d) {
      // Each window goes out as the line that AddWindowLine parses back, with the six decimals of
      // %f.
      if (!WriteString(file, window.WindowLine(d) + "\n")) return false;
    }
    if (!WriteAlignedString(file, MakeCloseTag(name))) return false;
  }
  return WriteAlignedString(file, MakeCloseTag("WINDOW-COEFFS"));
}

bool HmmVoice::LoadGlobalVariance(FileResource* file) {
  const int64_t position = file->Tell();
  // The GV block is optional: without its opening tag the position is restored and the load
  // succeeds with no models.
  if (file_utils::GetToken(file) != MakeOpenTag("GLOBAL-VARIANCE")) {
    file->Seek(FileResource::kBegin, position);
    return true;
  }
  // When the block is present, it must hold one tagged model per non-duration stream, in stream
  // order.
  for (ModelType stream : NonDurationStreams()) {
    const std::string name = ModelType2Str(stream);
    if (file_utils::GetToken(file) != MakeOpenTag(name)) {
      TAVO_ERROR("[GV] Opening tag \"%s\" not found", name.c_str());
      return false;
    }
    auto model = std::make_shared<gv::Model>();
    if (!model->Load(file)) return false;
    gv_models_[stream] = model;
    if (file_utils::GetToken(file) != MakeCloseTag(name)) {
      TAVO_ERROR("[GV] Closing tag \"%s\" not found", name.c_str());
      return false;
    }
  }
  if (!ExpectCloseTag(file, "GLOBAL-VARIANCE")) return false;
  return true;
}

bool HmmVoice::SaveGlobalVariance(FileResource* file) const {
  const std::vector<ModelType> streams = NonDurationStreams();
  int with_model = 0;
  for (ModelType stream : streams) {
    const auto found = gv_models_.find(stream);
    if (found != gv_models_.end() && found->second != nullptr) ++with_model;
  }
  // With no GV models at all, no block is written, and LoadGlobalVariance reads that as absent.
  if (with_model == 0) return true;
  // The reader needs a block for every stream.
  if (with_model != static_cast<int>(streams.size())) {
    TAVO_ERROR("GV models for %d of %d streams: cannot save a partial set",
               with_model, static_cast<int>(streams.size()));
    return false;
  }
  if (!WriteAlignedString(file, MakeOpenTag("GLOBAL-VARIANCE"))) return false;
  for (ModelType stream : streams) {
    const std::string name = ModelType2Str(stream);
    // Calling at cannot throw here, because the count above found a non-null model for every
    // stream.
    if (!WriteAlignedString(file, MakeOpenTag(name)) ||
        !gv_models_.at(stream)->Save(file) ||
        !WriteAlignedString(file, MakeCloseTag(name))) {
      return false;
    }
  }
  return WriteAlignedString(file, MakeCloseTag("GLOBAL-VARIANCE"));
}

// next_token returns the token after the map, or the token read here when no map follows; nothing
// is sought back, so the caller goes on from that token.
bool HmmVoice::LoadRegressionClassMapping(FileResource* file,
                                          std::string* next_token) {
  *next_token = file_utils::GetToken(file);
  if (*next_token != MakeOpenTag("REGRESSION-CLASS-MAP")) return true;
  if (!regression_class_mapping_.Load(file)) {
    TAVO_ERROR("Failed to load adaptation regression class mapping!");
    return false;
  }
  if (!ExpectCloseTag(file, "REGRESSION-CLASS-MAP")) return false;
  *next_token = file_utils::GetToken(file);
  return true;
}

bool HmmVoice::SaveRegressionClassMapping(FileResource* file) const {
  // An empty map writes nothing, which the loader reads as absent.
  if (regression_class_mapping_.num_keys() == 0) return true;
  if (!WriteAlignedString(file, MakeOpenTag("REGRESSION-CLASS-MAP"))) {
    return false;
  }
  if (!regression_class_mapping_.Save(file)) {
    TAVO_ERROR("Failed to save adaptation regression class mapping!");
    return false;
  }
  return WriteAlignedString(file, MakeCloseTag("REGRESSION-CLASS-MAP"));
}

bool HmmVoice::Copy(const HmmVoice& source) {
  // The copy shares the window and GV objects with the source through the shared pointers and
  // marks itself as not owning data.
  owns_data_ = false;
  compression_type_ = source.compression_type_;
  voice_type_ = source.voice_type_;
  sample_rate_ = source.sample_rate_;
  frame_period_ = source.frame_period_;
  frequency_warping_ = source.frequency_warping_;
  mgc_gamma_stage_ = source.mgc_gamma_stage_;
  f0_box_cox_lambda_ = source.f0_box_cox_lambda_;
  // A self-copy skips the container assignments and the regression map copy, but still clears
  // owns_data_.
  if (&source != this) {
    dynamic_windows_ = source.dynamic_windows_;
    gv_models_ = source.gv_models_;
    model_types_ = source.model_types_;
  }
  checksum_ = source.checksum_;
  f0_gtd_ = source.f0_gtd_;
  has_mixed_excitation_ = source.has_mixed_excitation_;
  if (&source == this) return true;
  if (!regression_class_mapping_.CopyFrom(
          source.regression_class_mapping_,
          RegressionClassMapping::kDefaultCompression)) {
    TAVO_ERROR("Failed to copy adaptation regression class mapping!");
    return false;
  }
  return true;
}

// Checks the scalar fields in the order listed and logs the first difference at information level;
// then checks the model types, windows, GV models and regression map.
bool HmmVoice::IsEquivalent(const HmmVoice& other, float tolerance) const {
  struct Check {
    bool same;
    const char* line;
  };
  const Check checks[] = {
      {checksum_ == other.checksum_, "Checksum values differ"},
      {compression_type_ == other.compression_type_,
       "Compression types differ"},
      {voice_type_ == other.voice_type_, "Voice types differ"},
      {sample_rate_ == other.sample_rate_, "Sample rates differ"},
      {frame_period_ == other.frame_period_, "Frame periods differ"},
      {frequency_warping_ == other.frequency_warping_,
       "Frequency warping factors differ"},
      {mgc_gamma_stage_ == other.mgc_gamma_stage_,
       "Gamma stage factors differ"},
      {f0_box_cox_lambda_ == other.f0_box_cox_lambda_,
       "Box cox factors differ"},
      {has_mixed_excitation_ == other.has_mixed_excitation_,
       "Existance of mixed excitation differs"},
      {f0_gtd_ == other.f0_gtd_, "F0 GTD flags differ"},
      {owns_data_ == other.owns_data_, "Data owner differs"},
      {model_types_.size() == other.model_types_.size(), "Model types differ"},
  };
  for (const Check& check : checks) {
    if (!check.same) {
      TAVO_INFO("%s", check.line);
      return false;
    }
  }
  for (size_t i = 0; i < model_types_.size(); ++i) {
    if (model_types_[i] != other.model_types_[i]) {
      TAVO_INFO("Model type %d differs", static_cast<int>(i));
      return false;
    }
  }
  // Only the keys of this voice are looked up in the other, so extra entries in the other do not
  // make the voices differ.
  for (const auto& entry : dynamic_windows_) {
    const auto found = other.dynamic_windows_.find(entry.first);
    if (found == other.dynamic_windows_.end()) {
      TAVO_INFO("Dynamic window differs (first)");
      return false;
    }
    // Two null windows match, and a null window against a non-null one differs; otherwise shapes,
    // extents and coefficients are compared within the tolerance.
    if (entry.second == nullptr || found->second == nullptr
            ? entry.second != found->second
            : !entry.second->Matches(*found->second, tolerance)) {
      TAVO_INFO("Dynamic window differs (second)");
      return false;
    }
  }
  for (const auto& entry : gv_models_) {
    const auto found = other.gv_models_.find(entry.first);
    if (found == other.gv_models_.end()) {
      TAVO_INFO("GV models differ (first)");
      return false;
    }
    // Entries are dereferenced without a null check, so every stored GV model must be non-null.
    const gv::Model& mine = *entry.second;
    const gv::Model& theirs = *found->second;
    // Dimensions are checked first, since CoefficientsMatch indexes both arrays up to this model's
    // dimension.
    if (mine.dimension != theirs.dimension) {
      TAVO_INFO("Different sizes (%d, %d)", static_cast<int>(mine.dimension),
                static_cast<int>(theirs.dimension));
      return false;
    }
    if (!mine.CoefficientsMatch(theirs, tolerance)) {
      TAVO_INFO("GV models differ (second)");
      return false;
    }
  }
  if (!regression_class_mapping_.Equal(other.regression_class_mapping_)) {
    TAVO_INFO("Adaptation regression class mappings differ!");
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
