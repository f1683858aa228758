// Latency of the synthesis service: from queueing an utterance to its first
// block of audio at the host, with a tone engine at the voice rate given
// (22050 Hz goes through the resampler, 44100 Hz does not). The host's
// audio stream is pumped by the benchmark, block after block.

#include <chrono>
#include <memory>
#include <vector>

#include "benchmark/benchmark.h"
#include "qx/in_process_host.h"
#include "qx/instance.h"
#include "qx/module.h"
#include "speech/client/synthesis_service/testing/tone_engine.h"
#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_service.h"
#include "speech/tavo/brivo_norix/norix_audio_output.h"

namespace {

using speech_client_synthesis_service::Threading;
using speech_client_synthesis_service::TtsService;
using speech_client_synthesis_service::Utterance;
using speech_client_synthesis_service::tts_testing::ToneEngine;
using speech_tavo_brivo_norix::NorixAudioOutput;

class BenchModule : public qx::Module {
 public:
  qx::Instance* CreateInstance(QX_Instance instance) override {
    return new qx::Instance(instance);
  }
};

qx::Module* CreateBenchModule() { return new BenchModule; }

bool Silent(const std::vector<int16_t>& block) {
  for (int16_t sample : block) {
    if (sample != 0) return false;
  }
  return true;
}

void BM_QueueToFirstBlock(benchmark::State& state) {
  qx::InProcessHost::Options options;
  options.audio_mode = qx::AudioMode::kPumped;
  qx::InProcessHost host(options);
  host.LoadModule(&CreateBenchModule);
  QX_Instance instance = host.CreateInstance();
  ToneEngine engine(static_cast<int>(state.range(0)));
  NorixAudioOutput output(qx::InstanceHandle(instance), 4096);
  Threading threading;
  TtsService service(&engine, &output, &threading);
  if (!service.StartService()) {
    state.SkipWithError("the service did not start");
    return;
  }
  std::vector<int16_t> block;
  int spoken = 0;
  for (auto _ : state) {
    std::unique_ptr<Utterance> utterance(new Utterance);
    utterance->text = "44100";
    auto start = std::chrono::steady_clock::now();
    service.Speak(std::move(utterance));
    do {
      host.PumpAudioFrames(4096, &block);
    } while (Silent(block));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count());
    // Drops the rest and waits for the worker before the next utterance.
    service.Stop();
    ++spoken;
    while (engine.synthesize_returns < spoken) {
      host.PumpAudioFrames(4096, &block);
    }
  }
  service.StopService();
}
BENCHMARK(BM_QueueToFirstBlock)
    ->Arg(22050)
    ->Arg(44100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
