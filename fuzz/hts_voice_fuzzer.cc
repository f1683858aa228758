// Open HMM voice sources (".htsvoice"): ReadHtsVoice, then the conversion of
// what it accepts into the engine's flexible voice, written to a scratch
// file.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/voice_build/hts_voice_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace vb = speech::tavo::voice_build;
  tavo_fuzz::Init();
  vb::HtsVoiceSource source;
  if (!vb::ReadHtsVoice(tavo_fuzz::Bytes(data, size), &source)) return 0;
  std::unique_ptr<speech::tavo::SimpleFileResource> out(
      speech::tavo::SimpleFileResource::Open(
          tavo_fuzz::ScratchFile::Set(""), speech::tavo::FileResource::kWrite));
  if (out == nullptr) return 0;
  vb::IdentityQuestionRewriter identity;
  vb::ConversionReport report;
  (void)vb::ConvertHtsVoice(vb::ConversionOptions(), &identity, &source,
                            out.get(), &report);
  return 0;
}
