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
#include "speech/tavo/engine/hmm/synthesizer/voice_reencoding.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"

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
  if (encoding != "flexible" && hmm::MakeEncodedHmmVoice(encoding) == nullptr) {
    return Usage();
  }

  std::unique_ptr<SimpleFileResource> voice(
      SimpleFileResource::Open(paths[0], FileResource::kWrite));
  if (voice == nullptr || !hmm::WriteTestHmmVoice(options, voice.get())) {
    fprintf(stderr, "make_test_hmm_voice: cannot write the voice to %s\n",
            paths[0].c_str());
    return 1;
  }
  voice.reset();
  if (encoding != "flexible" &&
      !hmm::ReencodeHmmVoiceFile(encoding, paths[0], paths[0])) {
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
