/*
 * Tests streaming generation with RlsMlParameterStream and RlsMlParameterGenerator. Stream feeds
 * inputs step by step, pads with cleared input until every frame has come out, and collects one
 * static value per input frame. The tests check the plain D-step lag with a static window and
 * convergence towards the whole-utterance MlParameterGenerator as the delay grows. They also check
 * disabled windows, GV masking and blending, the missing-model warning, and rejected sizes and
 * inputs.
 */
#include "speech/tavo/engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/parameter_generator/windows_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Frame i of a slowly moving one-dimensional input: static mean, delta
// mean 0; precisions 1 and 4.
std::vector<OneDimPdf> SlowFrame(int i) {
  // Entry 0 is the static PDF and entry 1 the delta PDF. The second value of each pair is a
  // precision.
  return {{std::sin(0.15f * i) + 0.3f * std::cos(0.05f * i), 1.0f},
          {0.0f, 4.0f}};
}

// Runs the stream over `frames` inputs (then cleared input) and returns the
// static output of each input frame.
std::vector<float> Stream(const DynamicWindow& windows, int delay, int frames,
                          const std::vector<OneDimPdf> (*input)(int)) {
  RlsMlParameterStream stream;
  stream.set_windows(&windows);
  EXPECT_TRUE(stream.Initialize(windows.num_windows, 1, delay, nullptr));
  RlsMlParameterGenerator generator;
  // The output of input frame k appears at step k + D + Wr. That many cleared steps after the last
  // input flush the final frames, so exactly `frames` values come back.
  const int lead = delay + windows.max_right_bound;
  std::vector<float> out;
  for (int step = 0; step < frames + lead; ++step) {
    if (step < frames) {
      stream.UpdateInput(input(step));
    } else {
      stream.ClearInput();
    }
    EXPECT_TRUE(generator.GenerateOneFrame(&stream, false, false, nullptr));
    if (step >= lead) out.push_back(stream.output()[0]);
  }
  return out;
}

const std::vector<OneDimPdf> SlowInput(int i) { return SlowFrame(i); }
const std::vector<OneDimPdf> StaticInput(int i) {
  return {{1.0f + 0.5f * i, 2.0f}};
}

// With only the static window nothing couples the frames, so each output is exactly the mean of
// the input two steps earlier.
TEST(RlsMlParameterStreamTest, StaticOnlyGivesTheMeansLate) {
  const DynamicWindow windows = Windows({{1.0f}});
  RlsMlParameterStream stream;
  stream.set_windows(&windows);
  ASSERT_TRUE(stream.Initialize(1, 1, 2, nullptr));
  RlsMlParameterGenerator generator;
  for (int step = 0; step < 10; ++step) {
    stream.UpdateInput(StaticInput(step));
    ASSERT_TRUE(generator.GenerateOneFrame(&stream, false, false, nullptr));
    if (step >= 2) {
      EXPECT_EQ(StaticInput(step - 2)[0].mean, stream.output()[0]);
    }
  }
}

// The whole-utterance solution of the same 60 frames is the reference for the streamed outputs.
TEST(RlsMlParameterStreamTest, ApproachesTheWholeUtteranceAsTheDelayGrows) {
  const DynamicWindow windows = Windows({{1.0f}, {-0.5f, 0.0f, 0.5f}});
  const int frames = 60;
  MlParameterStream whole;
  whole.windows = &windows;
  whole.num_frames = frames;
  whole.static_dim = 1;
  whole.dim = 2;
  whole.band_width = 3;
  std::vector<float> buffer(whole.BufferFloats(false));
  ASSERT_TRUE(whole.Initialize(buffer.data(), nullptr));
  for (int t = 0; t < frames; ++t) {
    const std::vector<OneDimPdf> pdfs = SlowFrame(t);
    for (int i = 0; i < 2; ++i) {
      whole.means[t][i] = pdfs[i].mean;
      whole.precisions[t][i] = pdfs[i].variance;
    }
  }
  ASSERT_TRUE(MlParameterGenerator().Run(&whole, false, false, nullptr));
  float previous = 1e9f;
  for (int delay : {2, 4, 8}) {
    const std::vector<float> streamed =
        Stream(windows, delay, frames, &SlowInput);
    ASSERT_EQ(static_cast<size_t>(frames), streamed.size());
    float largest = 0.0f;
    // The first and last 10 frames are skipped, so only interior frames are compared.
    for (int t = 10; t < frames - 10; ++t) {
      largest = std::max(largest, std::fabs(streamed[t] - whole.output[t][0]));
    }
    // Each longer delay must shrink the largest interior error.
    EXPECT_LT(largest, previous) << "delay " << delay;
    previous = largest;
  }
  // About 0.07, 0.027 and 0.006 for delays 2, 4 and 8.
  EXPECT_LT(previous, 0.01f);
}

// The delta means of 3 would bend the trajectory if their windows were applied. Precision 0 skips
// them, so the outputs are the static means exactly.
TEST(RlsMlParameterStreamTest, ZeroDeltaPrecisionDisablesTheWindow) {
  // With every delta precision 0 only the static window acts.
  const DynamicWindow windows = Windows({{1.0f}, {-0.5f, 0.0f, 0.5f}});
  const std::vector<float> out =
      Stream(windows, 2, 8, [](int i) -> const std::vector<OneDimPdf> {
        return {{static_cast<float>(i * i), 1.0f}, {3.0f, 0.0f}};
      });
  for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<float>(i * i), out[i]);
}

// The delay is 2 and the right bound 0, so the output at step s is frame s - 2, whose input number
// is also s - 2. That number selects its mask bit.
TEST(RlsMlParameterStreamTest, GvFollowsTheOutputFramesBit) {
  const DynamicWindow windows = Windows({{1.0f}});
  gv::Model gv;
  gv.dimension = 2;
  gv.mean = {4.0, 4.0};
  gv.variance = {1.0, 1.0};
  RlsMlParameterStream stream;
  stream.set_windows(&windows);
  ASSERT_TRUE(stream.Initialize(2, 2, 2, &gv));
  stream.utterance_stats()[0] = {0.0f, 1.0f};
  stream.utterance_stats()[1] = {1.0f, 1.0f};
  stream.set_gv_weight(0.5f);
  BitVector mask(8, true);
  mask.assign(3, false);
  RlsMlParameterGenerator generator;
  // Steps 0 and 1 output frames that precede the first input, so they are not checked.
  for (int step = 0; step < 8 + 2; ++step) {
    stream.UpdateInput({{3.0f, 1.0f}, {3.0f, 1.0f}});
    ASSERT_TRUE(generator.GenerateOneFrame(&stream, true, false, &mask));
    if (step < 2) continue;
    const int frame = step - 2;
    // Dimension 0 exempt; dimension 1: x = 1 + 2 * (3 - 1) = 5, y = 4.
    EXPECT_EQ(3.0f, stream.output()[0]);
    EXPECT_EQ(frame == 3 ? 3.0f : 4.0f, stream.output()[1]) << frame;
  }
}

// Four steps with use_gv but no model produce the warning once, and the output is the plain mean.
TEST(RlsMlParameterStreamTest, MissingGvModelWarnsAndRunsWithout) {
  const DynamicWindow windows = Windows({{1.0f}});
  RlsMlParameterStream stream;
  stream.set_windows(&windows);
  ASSERT_TRUE(stream.Initialize(1, 1, 1, nullptr));
  BitVector mask(4, true);
  LogCapture log;
  RlsMlParameterGenerator generator;
  for (int step = 0; step < 4; ++step) {
    stream.UpdateInput({{2.0f, 1.0f}});
    ASSERT_TRUE(generator.GenerateOneFrame(&stream, true, true, &mask));
  }
  EXPECT_EQ(2.0f, stream.output()[0]);
  EXPECT_EQ(1u, log.lines().size());
}

TEST(RlsMlParameterStreamTest, BadInput) {
  const DynamicWindow windows = Windows({{1.0f}, {-0.5f, 0.0f, 0.5f}});
  LogCapture log;
  RlsMlParameterStream stream;
  stream.set_windows(&windows);
  // Initialize calls that fail in turn: a zero delay, 3 inputs that are not 2 windows x 1
  // dimension, and a delay above kMaxDelay.
  EXPECT_FALSE(stream.Initialize(2, 1, 0, nullptr));
  EXPECT_EQ("Number of frame delays should be > 0", log.lines().back().text);
  EXPECT_FALSE(stream.Initialize(3, 1, 2, nullptr));
  EXPECT_FALSE(
      stream.Initialize(2, 1, RlsMlParameterStream::kMaxDelay + 1, nullptr));
  // The seven-coefficient window reaches past a delay of 2, so Initialize refuses it. The stream
  // stays uninitialized and GenerateOneFrame fails too.
  const DynamicWindow wide = Windows({{1.0f}, {1, 1, 1, 1, 1, 1, 1}});
  RlsMlParameterStream narrow;
  narrow.set_windows(&wide);
  EXPECT_FALSE(narrow.Initialize(2, 1, 2, nullptr));
  RlsMlParameterGenerator generator;
  EXPECT_FALSE(generator.GenerateOneFrame(&narrow, false, false, nullptr));

  ASSERT_TRUE(stream.Initialize(2, 1, 2, nullptr));
  log.Clear();
  stream.UpdateInput({{1.0f, 1.0f}});
  EXPECT_EQ("Mismatching stream/PDF dimensions: 1 != 2",
            log.lines().back().text);
  // The static precision cycles through NaN, -1 and infinity. Each becomes "no information", and
  // the outputs must stay finite.
  for (int step = 0; step < 12; ++step) {
    const float bad =
        step % 3 == 0 ? std::nanf("") : (step % 3 == 1 ? -1.0f : INFINITY);
    stream.UpdateInput({{1.0f, bad}, {0.0f, 1.0f}});
    ASSERT_TRUE(generator.GenerateOneFrame(&stream, false, false, nullptr));
    EXPECT_TRUE(std::isfinite(stream.output()[0]));
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
