/*
 * Tests the Resampler against a recording Sink. The tests cover one-second tones at several rate
 * pairs and chunk sizes, the splitting of output into buffer-sized pieces, the float-to-sample
 * conversion, downstream statuses, unusable settings, and the process exits for a wrong channel
 * count or rate. Tone makes the input, and EstimateFrequency checks that the pitch survives
 * conversion.
 */
#include "speech/client/synthesis_service/resampler.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

// Keeps what it receives; answers `stop_after` calls with continue, then
// with `late_status`.
class Sink : public TtsGenericDataReceiver<short> {
 public:
  int Receive(int sample_rate, int num_channels, const short* data,
              int num_frames) override {
    rates.push_back(sample_rate);
    EXPECT_EQ(num_channels, 1);
    pieces.push_back(num_frames);
    samples.insert(samples.end(), data, data + num_frames);
    // With stop_after 1, the first call returns continue (calls becomes 1, not above 1) and the
    // second returns late_status.
    return ++calls > stop_after ? late_status : kTtsReceiverContinue;
  }
  int Done() override {
    ++done_calls;
    return 0;
  }

  std::vector<int> rates;
  std::vector<int> pieces;
  std::vector<short> samples;
  int calls = 0;
  int done_calls = 0;
  // So large that a test never reaches it unless it lowers the value.
  int stop_after = 1 << 30;
  int late_status = kTtsReceiverStop;
};

std::vector<short> Tone(int rate, double frequency, int frames) {
  std::vector<short> tone(frames);
  for (int n = 0; n < frames; ++n) {
    tone[n] = static_cast<short>(
        std::lround(8000 * std::sin(2 * M_PI * frequency * n / rate)));
  }
  return tone;
}

// The tone's frequency from the rising zero crossings of the middle half.
double EstimateFrequency(const std::vector<short>& samples, int rate) {
  const size_t begin = samples.size() / 4;
  const size_t end = 3 * samples.size() / 4;
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (size_t i = begin; i + 1 < end; ++i) {
    if (samples[i] < 0 && samples[i + 1] >= 0) {
      // Interpolates linearly between the two samples; -100 then 300 puts the crossing a quarter
      // of the way to i + 1.
      double at =
          i + static_cast<double>(-samples[i]) / (samples[i + 1] - samples[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // Counts (crossings - 1) whole cycles over the samples between the first and last crossing; 440
  // Hz at 44100 Hz spans about 100.2 samples per cycle.
  return (crossings - 1) * rate / (last - first);
}

TEST(ResamplerTest, ConvertsWholeUtterances) {
  struct Case {
    int input_rate;
    int output_rate;
    int chunk;
  };
  const Case cases[] = {
      {22050, 44100, 4096}, {16000, 44100, 4096}, {48000, 44100, 4096},
      {22050, 44100, 100},  // chunks smaller than the library's blocks
      {8000, 44100, 64},    // the smallest host chunk at a large factor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.input_rate << "->" << c.output_rate << " in " << c.chunk);
    Sink sink;
    Resampler resampler(&sink, c.input_rate, c.output_rate, c.chunk);
    ASSERT_TRUE(resampler.usable());
    // One second of input should give about output_rate samples once Done has flushed the tail.
    const int frames = c.input_rate;  // one second
    std::vector<short> tone = Tone(c.input_rate, 440, frames);
    for (int start = 0; start < frames; start += c.chunk) {
      int count = std::min(c.chunk, frames - start);
      ASSERT_EQ(resampler.Receive(c.input_rate, 1, &tone[start], count),
                kTtsReceiverContinue);
    }
    EXPECT_EQ(resampler.Done(), 0);
    EXPECT_EQ(sink.done_calls, 1);
    for (int piece : sink.pieces) EXPECT_LE(piece, c.chunk);
    for (int rate : sink.rates) EXPECT_EQ(rate, c.output_rate);
    // Every input sample has its output, the filter's tail included.
    EXPECT_NEAR(static_cast<double>(sink.samples.size()), c.output_rate, 8);
    EXPECT_NEAR(EstimateFrequency(sink.samples, c.output_rate), 440, 1);
    // No step at chunk boundaries: a 440 Hz tone of amplitude 8000 moves at
    // most 8000 * 2 pi 440 / rate per sample.
    const double max_step = 8000 * 2 * M_PI * 440 / c.output_rate * 1.15 + 2;
    // Skips 200 samples at each end, where the filter's start-up and tail do not follow the tone.
    for (size_t i = 200; i + 200 < sink.samples.size(); ++i) {
      ASSERT_LE(std::abs(sink.samples[i + 1] - sink.samples[i]), max_step)
          << "at " << i;
    }
  }
}

TEST(ResamplerTest, ChunkOfFactorTwoComesInPiecesOfTheBuffer) {
  Sink sink;
  Resampler resampler(&sink, 22050, 44100, 4096);
  std::vector<short> tone = Tone(22050, 440, 4096);
  ASSERT_EQ(resampler.Receive(22050, 1, tone.data(), 4096),
            kTtsReceiverContinue);
  // 4096 samples at factor 2 give close to 8192 outputs, which is more than one 4096-sample
  // buffer, so at least two pieces arrive; what the filter still holds comes only at Done.
  EXPECT_GE(sink.pieces.size(), 2u);
  int total = 0;
  for (int piece : sink.pieces) total += piece;
  EXPECT_GT(total, 8000);
  EXPECT_LE(total, 8192);
}

TEST(ResamplerTest, ConvertedValuesAsSamples) {
  struct Case {
    float value;
    short sample;
  };
  const Case cases[] = {
      {40000.7f, 32767},
      {-12.9f, -12},
      {12.9f, 12},
      {-40000.0f, -32768},
      {32767.0f, 32767},
      {-32768.0f, -32768},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 32767},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Resampler::FloatToSample(c.value), c.sample) << c.value;
  }
}

TEST(ResamplerTest, EmptyChunkAndStatusesFromDownstream) {
  Sink sink;
  Resampler resampler(&sink, 22050, 44100, 1024);
  // An empty chunk may have null data; it reaches neither the filter nor the sink.
  EXPECT_EQ(resampler.Receive(22050, 1, nullptr, 0), kTtsReceiverContinue);
  EXPECT_EQ(sink.calls, 0);

  std::vector<short> tone = Tone(22050, 440, 22050);
  for (int status : {kTtsReceiverStop, kTtsReceiverError}) {
    Sink stopping;
    stopping.stop_after = 1;
    stopping.late_status = status;
    Resampler converter(&stopping, 22050, 44100, 1024);
    // The first forwarded piece gets continue and the second gets the status, which Receive
    // returns at once.
    EXPECT_EQ(converter.Receive(22050, 1, tone.data(), 22050), status);
    EXPECT_EQ(stopping.calls, 2) << "the rest of the chunk is dropped";
  }

  // A downstream that stops during the flush of the tail gets no Done.
  Sink flushing;
  // A buffer of 64 makes the flush in Done take several calls.
  Resampler converter(&flushing, 22050, 44100, 64);
  ASSERT_EQ(converter.Receive(22050, 1, tone.data(), 1000),
            kTtsReceiverContinue);
  // The next Receive, which comes from inside Done, answers with the default late_status, Stop.
  flushing.stop_after = flushing.calls;
  EXPECT_EQ(converter.Done(), kTtsReceiverStop);
  EXPECT_EQ(flushing.done_calls, 0);
}

TEST(ResamplerTest, UnusableRatesFailEveryChunk) {
  struct Case {
    int input_rate;
    int output_rate;
    int buffer;
  };
  // Factor 0, a negative rate, factor 441 above 256, and a zero buffer.
  const Case cases[] = {
      {0, 44100, 4096},
      {-22050, 44100, 4096},
      {100, 44100, 4096},
      {22050, 44100, 0},
  };
  short samples[4] = {1, 2, 3, 4};
  for (const Case& c : cases) {
    Sink sink;
    Resampler resampler(&sink, c.input_rate, c.output_rate, c.buffer);
    EXPECT_FALSE(resampler.usable());
    EXPECT_EQ(resampler.Receive(c.input_rate, 1, samples, 4),
              kTtsReceiverError);
    // An unusable resampler passes Done straight to the sink, which returns 0.
    EXPECT_EQ(resampler.Done(), 0) << "the downstream's Done";
    EXPECT_EQ(sink.calls, 0);
  }
}

TEST(ResamplerDeathTest, ChannelsAndRateAreTheEngines) {
  // Runs the child by re-executing the test binary, which avoids forking a process that has
  // threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Sink sink;
  Resampler resampler(&sink, 22050, 44100, 1024);
  short samples[4] = {};
  // exit(-1) shows up as exit code 255.
  EXPECT_EXIT(resampler.Receive(22050, 2, samples, 2),
              testing::ExitedWithCode(255), "Unsupported num_channels 2");
  EXPECT_EXIT(resampler.Receive(16000, 1, samples, 4),
              testing::ExitedWithCode(255),
              "Got input rate of 16000 expected 22050");
}

}  // namespace
}  // namespace speech_client_synthesis_service
