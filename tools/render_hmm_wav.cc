// Speaks a phone string with a streaming ("embedded_hmm") HMM voice into a
// 16-bit mono WAV file:
//
//   render_hmm_wav VOICE PARAMS PHONES OUT.wav [--excitation=NAME]
//
// VOICE is a voice file (any encoding), PARAMS its parameter file (labels
// and synthesis options), PHONES words in the test utterance builder's
// notation, e.g. "sama/'s-a.m-a" (syllables joined by ".", phones by "-",
// "'" marks stress). NAME is an "excitation_type" ("pulse", "ap_server",
// "ap_embedded", "mirelo_mcep", "mirelo_mcep_band_ap").
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qx/wav_writer.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/labelled_phones.h"
#include "speech/tavo/engine/synthesizer/synthesis_state.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace {

using speech::tavo::FileResource;
using speech::tavo::SimpleFileResource;
using speech::tavo::SynthesisState;
using speech::tavo::TreeMap;
using speech::tavo::Val;
namespace hmm = speech::tavo::hmm;

// The exit status 2 marks a usage error.
int Usage() {
  fprintf(stderr,
          "usage: render_hmm_wav VOICE PARAMS PHONES OUT.wav "
          "[--excitation=NAME]\n");
  return 2;
}

// Returns 1, so main can return Fail(...) directly with the exit status for a failure.
int Fail(const char* what, const std::string& name) {
  fprintf(stderr, "render_hmm_wav: %s %s\n", what, name.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  std::string excitation;
  for (int i = 1; i < argc; ++i) {
    // 13 is the length of "--excitation="; the name follows it. If the flag is repeated, the last
    // one wins.
    if (strncmp(argv[i], "--excitation=", 13) == 0) {
      excitation = argv[i] + 13;
    } else if (argv[i][0] != '-' && paths.size() < 4) {
      paths.push_back(argv[i]);
    } else {
      return Usage();
    }
  }
  if (paths.size() != 4) return Usage();

  TreeMap params;
  {
    std::unique_ptr<SimpleFileResource> in(
        SimpleFileResource::Open(paths[1], FileResource::kRead));
    if (in == nullptr || !params.Load(in.get())) {
      return Fail("cannot read the parameters in", paths[1]);
    }
  }
  // The override is written into the loaded parameters before the voice loads them, so it replaces
  // any excitation_type the file sets.
  if (!excitation.empty() &&
      !params.IOParsePath("hmms.excitation_type", new Val(excitation))) {
    return Fail("cannot set the excitation", excitation);
  }
  std::unique_ptr<SimpleFileResource> file(
      SimpleFileResource::Open(paths[0], FileResource::kRead));
  // Rejects files that VoiceInfo does not recognize before the factory is asked for a voice.
  if (file == nullptr || speech::tavo::VoiceInfo().Load(file.get()) ==
                             speech::tavo::VoiceInfo::kUnknown) {
    return Fail("cannot read a voice from", paths[0]);
  }
  std::unique_ptr<hmm::HmmVoice> voice(
      hmm::AbstractVoiceFactory<hmm::embedded::SpecializedHmmVoice>::Make(
          file.get()));
  if (voice == nullptr || !voice->Load(file.get(), &params)) {
    return Fail("cannot load the voice in", paths[0]);
  }

  std::string error;
  auto utt = hmm::LabelledPhones(params, paths[2], &error);
  if (utt == nullptr) return Fail(error.c_str(), paths[2]);
  std::unique_ptr<SynthesisState> state(
      voice->InitializeBuffered(params, nullptr, utt.get()));
  if (state == nullptr) return Fail("cannot synthesize", paths[2]);

  qx::WavWriter wav;
  if (!wav.Open(paths[3], static_cast<int>(voice->sample_rate()), 1)) {
    return Fail("cannot write", paths[3]);
  }
  // Audio is produced in chunks of up to 2048 samples until the state is finished or failed. For
  // example, 10340 samples arrive as five full chunks and one chunk of 100.
  std::vector<short> buffer(2048);
  size_t total = 0;
  while (state->status != SynthesisState::kFinished &&
         state->status != SynthesisState::kFailed) {
    const unsigned int n = voice->GenerateBuffered(
        nullptr, buffer.data(), static_cast<unsigned int>(buffer.size()),
        state.get());
    if (!wav.Write(buffer.data(), n)) return Fail("cannot write", paths[3]);
    total += n;
  }
  // The WAV file is closed before the failure is checked. A failed synthesis therefore still
  // leaves the samples generated so far in a closed file, and the tool exits with 1.
  if (!wav.Close()) return Fail("cannot write", paths[3]);
  if (state->status == SynthesisState::kFailed) {
    return Fail("synthesis failed for", paths[2]);
  }
  printf("%zu samples at %u Hz\n", total, voice->sample_rate());
  return 0;
}
