// The default English voice (scripts/build-voice.sh; build/voices/en-us or
// $TAVO_VOICE_DIR), measured as ratios within one run:
//   BM_VoiceLoad         the streaming voice loaded from its file: flexible
//                        (parsed) and lossless (used in place from a
//                        mapping); read lossless as a ratio to flexible.
//   BM_PassageStreamed   a fixed three-sentence passage through the engine
//                        wrapper, as the service drives it: "rtf" (processing
//                        seconds per second of audio), "first_audio" (request
//                        to the first audio block, as a share of the whole
//                        request), "first_audio_ms", "peak_rss_mb" (the
//                        process's peak resident memory).
//   BM_PassageStages     the same passage stage by stage: the share of text
//                        normalisation ("norm"), labels and tree walks with
//                        model set-up ("labels": word ids to units and the
//                        streaming start) and generation with the vocoder
//                        ("vocoder").
// Without the voice it prints why and measures nothing.

#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/flags.h"
#include "speech/client/synthesis_service/tts_data_receiver.h"
#include "speech/client/synthesis_service/tts_request.h"
#include "speech/client/synthesis_service/virelle/virelle_tts_engine.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"
#include "speech/tavo/public/virelle_markup.pb.h"

namespace {

using speech::tavo::FileResource;
using speech::tavo::FileResourceFactory;
using speech::tavo::MmapFileResource;
using speech::tavo::SimpleFileResource;
using speech_client_synthesis_service::TtsGenericDataReceiver;
using Clock = std::chrono::steady_clock;
namespace hmm = speech::tavo::hmm;

// The passage includes a number and a question, so normalisation has digits to expand. main
// registers its lower-case form before any benchmark runs.
const char kPassage[] =
    "The old lighthouse stood at the edge of the cliff for nearly two "
    "hundred years. On stormy nights its keeper climbed 137 steps to light "
    "the lamp. Would the ships have found the harbour without him?";

// TAVO_VOICE_DIR is used when it is set and non-empty. Otherwise the compile-time
// TAVO_DEFAULT_VOICE_DIR applies.
std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
}

// Only these two files are checked. If voice.bin is missing, the lossless load benchmark is
// skipped with its own error.
bool VoiceBuilt() {
  return std::ifstream(VoiceDir() + "/voice.project").good() &&
         std::ifstream(VoiceDir() + "/voice.flexible").good();
}

// A log sink that discards every message.
void Quiet(speech::tavo::LogLevel, const char*, const char*) {}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// ru_maxrss is taken as kilobytes, as Linux reports it, so dividing by 1024 gives megabytes. It is
// the peak of the whole process, so it includes whatever benchmarks ran earlier in the same run.
double PeakRssMb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Each iteration opens a fresh resource, checks the header with VoiceInfo, then loads the voice.
// The timed cost therefore includes opening the file (for MmapFileResource, mapping it), and the
// voice is destroyed at the end of each iteration.
template <class Traits, class Resource>
void LoadVoice(benchmark::State& state, const char* file) {
  const std::string path = VoiceDir() + "/" + file;
  for (auto _ : state) {
    std::unique_ptr<Resource> resource(new Resource);
    if (!resource->Get(path, FileResource::kRead, FileResource::kNoHint)) {
      state.SkipWithError("cannot open the voice");
      return;
    }
    hmm::embedded::SpecializedHmmVoice<Traits> voice;
    if (speech::tavo::VoiceInfo().Load(resource.get()) ==
            speech::tavo::VoiceInfo::kUnknown ||
        !voice.Load(resource.get(), nullptr)) {
      state.SkipWithError("cannot load the voice");
      return;
    }
    benchmark::DoNotOptimize(voice);
  }
}

void BM_VoiceLoad_FlexibleParsed(benchmark::State& state) {
  LoadVoice<hmm::StandardHmmVoiceTraits, SimpleFileResource>(state,
                                                             "voice.flexible");
}
void BM_VoiceLoad_LosslessMapped(benchmark::State& state) {
  LoadVoice<hmm::BinaryHmmVoiceTraits, MmapFileResource>(state, "voice.bin");
}
BENCHMARK(BM_VoiceLoad_FlexibleParsed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoiceLoad_LosslessMapped)->Unit(benchmark::kMillisecond);

// Counts the audio and notes when the first block came.
class Receiver : public TtsGenericDataReceiver<short> {
 public:
  // first_ is taken only for the first non-empty block, while samples_ is still 0. rate_ keeps the
  // last rate reported. Returning 1 keeps the audio coming.
  int Receive(int sample_rate, int, const short*, int frames) override {
    if (frames > 0 && samples_ == 0) first_ = Clock::now();
    rate_ = sample_rate;
    samples_ += frames;
    return 1;
  }
  int Done() override { return 0; }

  // first_ is read only when samples_ is non-zero; otherwise the benchmark has already been
  // skipped.
  Clock::time_point first_;
  int64_t samples_ = 0;
  int rate_ = 0;
};

void BM_PassageStreamed(benchmark::State& state) {
  // The engine and its Init are created once, outside the timed loop. The factory makes the engine
  // read voice files through mappings.
  speech_client_synthesis_service::VirelleTtsEngine engine(
      VoiceDir() + "/voice.project", VoiceDir(),
      std::unique_ptr<speech::tavo::FileResourceFactoryBase>(
          new FileResourceFactory<MmapFileResource>));
  if (engine.Init() != 0) {
    state.SkipWithError("the engine did not load the voice");
    return;
  }
  speech_client_synthesis_service::TtsRequest request;
  request.SetText(kPassage);
  std::vector<short> buffer(4096);
  double busy = 0, first = 0, audio = 0;
  for (auto _ : state) {
    Receiver receiver;
    int frames = 0;
    const Clock::time_point start = Clock::now();
    // Both a non-zero status and a request that produced no audio skip the benchmark.
    if (engine.Synthesize(request, &receiver, buffer.data(),
                          static_cast<int>(buffer.size()), &frames) != 0 ||
        receiver.samples_ == 0) {
      state.SkipWithError("the passage was not spoken");
      return;
    }
    // Audio seconds are samples over the rate: 44100 samples at 22050 Hz add 2 s.
    busy += Seconds(Clock::now() - start);
    first += Seconds(receiver.first_ - start);
    audio += static_cast<double>(receiver.samples_) / receiver.rate_;
  }
  // Ratios over all iterations: 1.5 s busy for 3 s of audio gives an rtf of 0.5. first_audio_ms
  // and audio_s are per-iteration means.
  state.counters["rtf"] = busy / audio;
  state.counters["first_audio"] = first / busy;
  state.counters["first_audio_ms"] = 1000 * first / state.iterations();
  state.counters["audio_s"] = audio / state.iterations();
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_PassageStreamed)->Unit(benchmark::kMillisecond);

void BM_PassageStages(benchmark::State& state) {
  speech::tavo::ProjectFile project;
  {
    // The scope closes the project file as soon as its tree map has been read.
    std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
        VoiceDir() + "/voice.project", FileResource::kRead));
    if (file == nullptr || !project.tree_map().Load(file.get())) {
      state.SkipWithError("cannot read the voice project");
      return;
    }
  }
  // The prefix lets the project's file names resolve inside the voice directory.
  project.set_prefix(VoiceDir() + "/");
  FileResourceFactory<MmapFileResource> files;
  speech::tavo::ProjectResourceHolder holder;
  // The same mapping factory serves both file arguments, for the synthesizer here and for the
  // normaliser below.
  std::unique_ptr<speech::tavo::Synthesizer> synthesizer(
      speech::tavo::Synthesizer::Create(project, true, &holder, &files,
                                        &files));
  speech::tavo::TextNormalizer normalizer;
  if (synthesizer == nullptr ||
      !normalizer.Init(project, &holder, &files, &files)) {
    state.SkipWithError("the engine did not load the voice");
    return;
  }
  // One sentence with a single "say" element holding the passage, rebuilt from nothing on each
  // iteration.
  speech::tavo::markup::Sentence sentence;
  sentence.add_say()->set_text(kPassage);
  std::vector<short> buffer(4096);
  double norm = 0, labels = 0, vocoder = 0, audio = 0;
  for (auto _ : state) {
    // t0 to t3 mark the stage boundaries: normalisation up to t1, units and the streaming start up
    // to t2, generation up to t3.
    const Clock::time_point t0 = Clock::now();
    std::unique_ptr<speech::tavo::SynthesisOutput> output(
        normalizer.TokenizeAndSettings(&sentence, nullptr));
    if (output == nullptr || !normalizer.controller()->Run(output.get())) {
      state.SkipWithError("text normalisation failed");
      return;
    }
    const Clock::time_point t1 = Clock::now();
    if (!synthesizer->WordIdsToUnits(output.get())) {
      state.SkipWithError("no units");
      return;
    }
    std::unique_ptr<speech::tavo::SynthesisState> synthesis(
        synthesizer->InitStreaming(output.get()));
    if (synthesis == nullptr) {
      state.SkipWithError("no streaming start");
      return;
    }
    const Clock::time_point t2 = Clock::now();
    int64_t samples = 0;
    // Each call fills at most the 4096-sample buffer and returns the samples written. The loop
    // stops on either final status, and a failure is reported only after t3 is taken.
    while (synthesis->status != speech::tavo::SynthesisState::kFinished &&
           synthesis->status != speech::tavo::SynthesisState::kFailed) {
      samples += synthesizer->UnitsToWaveStreamed(
          output.get(), buffer.data(), static_cast<unsigned>(buffer.size()),
          synthesis.get());
    }
    const Clock::time_point t3 = Clock::now();
    if (synthesis->status == speech::tavo::SynthesisState::kFailed) {
      state.SkipWithError("generation failed");
      return;
    }
    norm += Seconds(t1 - t0);
    labels += Seconds(t2 - t1);
    vocoder += Seconds(t3 - t2);
    audio += static_cast<double>(samples) / synthesizer->SamplingRate();
  }
  // Each stage's share is relative to the three stages' total. rtf here leaves out everything
  // outside them, unlike BM_PassageStreamed's.
  const double total = norm + labels + vocoder;
  state.counters["norm"] = norm / total;
  state.counters["labels"] = labels / total;
  state.counters["vocoder"] = vocoder / total;
  state.counters["rtf"] = total / audio;
}
BENCHMARK(BM_PassageStages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Without the voice the program prints why and returns 0, so a missing voice is not a failure.
  if (!VoiceBuilt()) {
    printf(
        "default_voice_benchmark: the default voice is not built in %s "
        "(run scripts/build-voice.sh); nothing measured.\n",
        VoiceDir().c_str());
    return 0;
  }
  // Voice data is outside input: an FST error is an error bit, not an exit.
  FLAGS_fst_error_fatal = false;
  speech::tavo::Logger::Instance().SetCallback(&Quiet);
  // The engine lower-cases through the map the page sends with each text.
  std::string lower = kPassage;
  // A byte-wise tolower. The passage is ASCII, so each letter maps to one byte.
  for (char& c : lower) c = static_cast<char>(tolower(c));
  speech::tavo::Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(kPassage,
                                                                lower);
  // The benchmark library parses its own flags only after the global set-up above.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
