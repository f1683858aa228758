// Writes the synthetic HMM voice used by tests and the first WAV, and its
// parameter file:
//
//   make_test_hmm_voice VOICE PARAMS [--sample_rate=16000|22050]
//                       [--voice_type=5|0]
//                       [--encoding=flexible|lossless|16bit|8bit]
//
// The voice is made flexible and, for another encoding, re-encoded and
// written by that encoding's voice class. N = 5 states, nine phones (sil a e i
// o u m n s); see speech/tavo/engine/hmm/testing/test_hmm_voice.h for every
// model value. The same arguments always write the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace {

using speech::tavo::FileResource;
using speech::tavo::SimpleFileResource;
namespace hmm = speech::tavo::hmm;

int Usage() {
  fprintf(stderr,
          "usage: make_test_hmm_voice VOICE PARAMS [--sample_rate=16000|22050]"
          " [--voice_type=5|0] [--encoding=flexible|lossless|16bit|8bit]\n");
  return 2;
}

// A new empty voice of the encoding named `name`, or null.
hmm::HmmVoice* MakeTarget(const std::string& name) {
  if (name == "lossless") {
    return new hmm::SpecializedHmmVoice<hmm::BinaryHmmVoiceTraits>;
  }
  if (name == "16bit") {
    return new hmm::SpecializedHmmVoice<hmm::QuantizedHmmVoiceTraits<uint16_t>>;
  }
  if (name == "8bit") {
    return new hmm::SpecializedHmmVoice<hmm::QuantizedHmmVoiceTraits<uint8_t>>;
  }
  return nullptr;
}

// Reads the flexible voice at `path` and writes it back in `target`'s
// encoding through the voice's Save.
bool Reencode(const std::string& path, hmm::HmmVoice* target) {
  hmm::SpecializedHmmVoice<hmm::StandardHmmVoiceTraits> source;
  {
    std::unique_ptr<SimpleFileResource> in(
        SimpleFileResource::Open(path, FileResource::kRead));
    if (in == nullptr ||
        speech::tavo::VoiceInfo().Load(in.get()) ==
            speech::tavo::VoiceInfo::kUnknown ||
        !source.Load(in.get(), nullptr)) {
      return false;
    }
  }
  if (!target->CompressFrom(source)) return false;
  std::unique_ptr<SimpleFileResource> out(
      SimpleFileResource::Open(path, FileResource::kWrite));
  return out != nullptr && target->Save(out.get());
}

}  // namespace

int main(int argc, char** argv) {
  hmm::TestHmmVoiceOptions options;
  std::string encoding = "flexible";
  std::string paths[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strncmp(arg, "--sample_rate=", 14) == 0) {
      options.sample_rate =
          static_cast<unsigned>(strtoul(arg + 14, nullptr, 10));
    } else if (strncmp(arg, "--voice_type=", 13) == 0) {
      options.voice_type =
          static_cast<unsigned>(strtoul(arg + 13, nullptr, 10));
    } else if (strncmp(arg, "--encoding=", 11) == 0) {
      encoding = arg + 11;
    } else if (arg[0] != '-' && count < 2) {
      paths[count++] = arg;
    } else {
      return Usage();
    }
  }
  if (count != 2) return Usage();
  std::unique_ptr<hmm::HmmVoice> target(MakeTarget(encoding));
  if (target == nullptr && encoding != "flexible") return Usage();

  std::unique_ptr<SimpleFileResource> voice(
      SimpleFileResource::Open(paths[0], FileResource::kWrite));
  if (voice == nullptr || !hmm::WriteTestHmmVoice(options, voice.get())) {
    fprintf(stderr, "make_test_hmm_voice: cannot write the voice to %s\n",
            paths[0].c_str());
    return 1;
  }
  voice.reset();
  if (target != nullptr && !Reencode(paths[0], target.get())) {
    fprintf(stderr, "make_test_hmm_voice: cannot re-encode the voice in %s\n",
            paths[0].c_str());
    return 1;
  }
  const std::string params = hmm::TestHmmVoiceParams(options);
  FILE* out = fopen(paths[1].c_str(), "wb");
  if (out == nullptr ||
      fwrite(params.data(), 1, params.size(), out) != params.size() ||
      fclose(out) != 0) {
    fprintf(stderr, "make_test_hmm_voice: cannot write the parameters to %s\n",
            paths[1].c_str());
    return 1;
  }
  return 0;
}
