// The streaming ("embedded_hmm") synthesizer with the synthetic voice,
// against references in the same run:
//   - BM_RealTimeFactor/<excitation>/<encoding>: whole utterances of about
//     1 s; the counter "rtf" is audio seconds per CPU second. Read each
//     excitation as a ratio to pulses (3) of the same encoding, and the
//     8-bit encoding (1) as a ratio to the flexible one (0).
//   - BM_FirstBlock/<seconds>: time to the first audio block (buffered
//     initialisation and one 2048-sample call) of 1 s and 10 s utterances;
//     read the 10 s figure as a ratio to the 1 s one.
// Excitations: 3 pulses, 0 "ap_server", 1 "ap_embedded", 5 "mirelo_mcep",
// 6 "mirelo_mcep_band_ap".

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "file_bytes.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/labelled_phones.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/synthesis_state.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

void Quiet(LogLevel, const char*, const char*) {}

constexpr int kRate = 16000;

// What `write` puts into a scratch file named after `name`.
template <typename Write>
std::string Bytes(const std::string& name, Write write) {
  return FileBytes("/tmp/tavo_streaming_hmm_bench_" + name, write);
}

// The synthetic voice file: flexible, or re-encoded to 8 bits.
std::string VoiceBytes(bool eight_bit) {
  const std::string flexible = Bytes("flexible", [](FileResource* file) {
    WriteTestHmmVoice(TestHmmVoiceOptions(), file);
  });
  if (!eight_bit) return flexible;
  SpecializedHmmVoice<StandardHmmVoiceTraits> source;
  MemoryFileResourceImpl<SimpleFileResource> file(flexible.data(),
                                                  flexible.size());
  if (VoiceInfo().Load(&file) == VoiceInfo::kUnknown ||
      !source.Load(&file, nullptr)) {
    return std::string();
  }
  SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>> target;
  target.CompressFrom(source);
  return Bytes("8bit", [&](FileResource* out) { target.Save(out); });
}

// One loaded streaming voice with its parameters.
struct Loaded {
  explicit Loaded(bool eight_bit) : bytes(VoiceBytes(eight_bit)) {
    file = std::make_unique<MemoryFileResourceImpl<SimpleFileResource>>(
        bytes.data(), bytes.size());
    if (VoiceInfo().Load(file.get()) == VoiceInfo::kUnknown) return;
    voice.reset(
        AbstractVoiceFactory<embedded::SpecializedHmmVoice>::Make(file.get()));
    if (voice != nullptr && !voice->Load(file.get(), nullptr)) voice.reset();
    const std::string text = TestHmmVoiceParams(TestHmmVoiceOptions());
    MemoryFileResourceImpl<SimpleFileResource> params_file(text.data(),
                                                           text.size());
    params.Load(&params_file);
  }
  std::string bytes;
  std::unique_ptr<MemoryFileResourceImpl<SimpleFileResource>> file;
  std::unique_ptr<HmmVoice> voice;
  TreeMap params;
};

const Loaded& Voice(bool eight_bit) {
  static const Loaded* const voices[2] = {
      (Logger::Instance().SetCallback(&Quiet), new Loaded(false)),
      new Loaded(true)};
  return *voices[eight_bit ? 1 : 0];
}

// About `seconds` of speech: two-syllable words between 0.2 s silences.
std::string Phones(double seconds) {
  const char* words[] = {"sama/'s-a.m-a", "nimo/'n-i.m-o", "mesu/'m-e.s-u",
                         "sona/'s-o.n-a"};
  const int count = std::max(1, static_cast<int>((seconds - 0.25) / 0.3));
  std::string phones;
  for (int i = 0; i < count; ++i) {
    if (i > 0) phones += " ";
    phones += words[i % 4];
  }
  return phones;
}

const char* ExcitationName(int type) {
  switch (type) {
    case 0:
      return "ap_server";
    case 1:
      return "ap_embedded";
    case 5:
      return "mirelo_mcep";
    case 6:
      return "mirelo_mcep_band_ap";
    default:
      return "pulse";
  }
}

// Streams one utterance; the samples, or -1 when synthesis fails.
long Speak(const Loaded& loaded, const TreeMap& params,
           const std::string& phones, bool first_block_only) {
  auto utt = LabelledPhones(params, phones);
  if (utt == nullptr || loaded.voice == nullptr) return -1;
  std::unique_ptr<SynthesisState> state(
      loaded.voice->InitializeBuffered(params, nullptr, utt.get()));
  if (state == nullptr) return -1;
  std::vector<short> buffer(2048);
  long samples = 0;
  while (state->status != SynthesisState::kFinished &&
         state->status != SynthesisState::kFailed) {
    samples += loaded.voice->GenerateBuffered(nullptr, buffer.data(), 2048,
                                              state.get());
    benchmark::DoNotOptimize(buffer.data());
    if (first_block_only) break;
  }
  return state->status == SynthesisState::kFailed ? -1 : samples;
}

void BM_RealTimeFactor(benchmark::State& state) {
  const Loaded& loaded = Voice(state.range(1) == 1);
  TreeMap params = loaded.params;
  params.IOParsePath("hmms.excitation_type",
                     new Val(ExcitationName(static_cast<int>(state.range(0)))));
  const std::string phones = Phones(1.0);
  double audio = 0.0;
  for (auto _ : state) {
    const long samples = Speak(loaded, params, phones, false);
    if (samples < 0) {
      state.SkipWithError("synthesis failed");
      return;
    }
    audio += static_cast<double>(samples) / kRate;
  }
  state.counters["rtf"] =
      benchmark::Counter(audio, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RealTimeFactor)
    ->ArgsProduct({{3, 0, 1, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_FirstBlock(benchmark::State& state) {
  const Loaded& loaded = Voice(false);
  const std::string phones = Phones(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    if (Speak(loaded, loaded.params, phones, true) < 0) {
      state.SkipWithError("synthesis failed");
      return;
    }
  }
}
BENCHMARK(BM_FirstBlock)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
