// Real-time factor of the resampler: ten seconds of a voice's audio,
// delivered in chunks of 4096 samples, converted to 44100 Hz. The "rtf"
// counter is the time taken per second of audio.

#include <cmath>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/client/synthesis_service/resampler.h"

namespace {

using speech_client_synthesis_service::Resampler;
using speech_client_synthesis_service::TtsGenericDataReceiver;

// Counts the frames the resampler delivers and discards the samples, so only the resampler's own
// work is timed.
class NullSink : public TtsGenericDataReceiver<short> {
 public:
  int Receive(int, int, const short* data, int num_frames) override {
    benchmark::DoNotOptimize(data);
    frames += num_frames;
    return 1;
  }
  int Done() override { return 0; }
  long frames = 0;  // NOLINT
};

void BM_ResampleTo44100(benchmark::State& state) {
  const int input_rate = static_cast<int>(state.range(0));
  const int seconds = 10;
  const int chunk = 4096;
  // Ten seconds of mono audio, for example 220500 samples at 22050 Hz.
  std::vector<short> audio(input_rate * seconds);
  for (size_t n = 0; n < audio.size(); ++n) {
    // A mix of 440 Hz and 3100 Hz sines whose peak stays within 10000, well inside the range of
    // short.
    audio[n] =
        static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * n / input_rate) +
                           2000 * std::sin(2 * M_PI * 3100.0 * n / input_rate));
  }
  for (auto _ : state) {
    NullSink sink;
    Resampler resampler(&sink, input_rate, 44100, chunk);
    for (size_t start = 0; start < audio.size(); start += chunk) {
      // The last chunk can be shorter: at 8000 Hz, 80000 samples give 19 full chunks and a final
      // 2176.
      int count =
          static_cast<int>(std::min<size_t>(chunk, audio.size() - start));
      resampler.Receive(input_rate, 1, &audio[start], count);
    }
    resampler.Done();
    benchmark::DoNotOptimize(sink.frames);
  }
  // kIsRate divides by the elapsed seconds and kInvert flips the result, giving processing seconds
  // per second of audio.
  state.counters["rtf"] = benchmark::Counter(
      static_cast<double>(seconds) * state.iterations(),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResampleTo44100)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(22050)
    ->Arg(48000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
