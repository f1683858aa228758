/*
 * The target voice is chosen by encoding name, and the source is loaded as a standard-traits
 * voice. The target converts the source with CompressFrom and saves itself to a temporary file,
 * which is then renamed to the output path. Each failure logs one error and returns false.
 */
#include "speech/tavo/engine/hmm/synthesizer/voice_reencoding.h"

#include <cstdio>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {

// "lossless" maps to the binary traits and "16bit" and "8bit" to the quantized traits of that
// width; any other name gives null.
std::unique_ptr<HmmVoice> MakeEncodedHmmVoice(const std::string& encoding) {
  if (encoding == "lossless") {
    return std::unique_ptr<HmmVoice>(
        new SpecializedHmmVoice<BinaryHmmVoiceTraits>);
  }
  if (encoding == "16bit") {
    return std::unique_ptr<HmmVoice>(
        new SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>);
  }
  if (encoding == "8bit") {
    return std::unique_ptr<HmmVoice>(
        new SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>);
  }
  return nullptr;
}

bool ReencodeHmmVoiceFile(const std::string& encoding,
                          const std::string& in_path,
                          const std::string& out_path) {
  std::unique_ptr<HmmVoice> target = MakeEncodedHmmVoice(encoding);
  if (target == nullptr) {
    TAVO_ERROR("Unknown voice encoding \"%s\" (lossless, 16bit or 8bit)",
               encoding.c_str());
    return false;
  }
  SpecializedHmmVoice<StandardHmmVoiceTraits> source;
  {
    std::unique_ptr<SimpleFileResource> in(
        SimpleFileResource::Open(in_path, FileResource::kRead));
    if (in == nullptr) {
      TAVO_ERROR("Cannot open the voice %s", in_path.c_str());
      return false;
    }
    // The voice info is read first, and kUnknown rejects the file before the voice itself is
    // loaded.
    if (VoiceInfo().Load(in.get()) == VoiceInfo::kUnknown ||
        !source.Load(in.get(), nullptr)) {
      TAVO_ERROR("Cannot read %s as a flexible HMM voice", in_path.c_str());
      return false;
    }
  }
  if (!target->CompressFrom(source)) {
    TAVO_ERROR("Cannot re-encode the voice %s as %s", in_path.c_str(),
               encoding.c_str());
    return false;
  }
  // Written beside the output and renamed into place, so that a failed
  // write never leaves a partial voice under the output's name.
  const std::string temp_path = out_path + ".partial";
  std::unique_ptr<SimpleFileResource> out(
      SimpleFileResource::Open(temp_path, FileResource::kWrite));
  // Short-circuiting means Save runs only on an opened file and flush only after a successful
  // save.
  bool written = out != nullptr && target->Save(out.get()) && out->flush();
  // The output is closed before the rename so that no handle to the temporary file stays open.
  out.reset();
  if (written) written = rename(temp_path.c_str(), out_path.c_str()) == 0;
  if (!written) {
    remove(temp_path.c_str());
    TAVO_ERROR("Cannot write the voice %s", out_path.c_str());
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
