/*
 * Tests the multi-space model. A typed suite runs the duration, F0 and spectral state operations
 * over all four pool encodings and compares each against the flexible operations on the values
 * that encoding decodes to, so lossy encodings are checked for agreement while exact numbers are
 * asserted only for exact ones. Plain tests cover damaged duration densities, rescaling with
 * set_total_dur, failing duration control, CopyModelsFrom, UtteranceHmm::clear and the linear
 * spline.
 */
#include "speech/tavo/engine/hmm/core/model.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Duration PDFs of the three-state test voice: 0 is e = 2.4 with a small
// variance, 1 is m = 3, v = 1, 2 is 10, 20, 30 frames.
void MakeFlexiblePools(StandardPdfPools* pools) {
  SyntheticPoolShape shape;
  shape.num_states = 3;
  FillSyntheticPools(shape, pools);
  // Three duration PDFs per state replace the synthetic ones; PDFs 0 and 2 have variance 0.05, at
  // or below 0.1, so the rate factor never moves them.
  std::vector<std::vector<std::vector<OneDimPdf>>> durations(3);
  const float long_means[] = {10.0f, 20.0f, 30.0f};
  for (int s = 0; s < 3; ++s) {
    durations[s] = {{{2.4f, 0.05f}}, {{3.0f, 1.0f}}, {{long_means[s], 0.05f}}};
  }
  ASSERT_TRUE(FillPool(1, durations, &pools->durations));
}

// The duration densities as an encoding gives them back.
void DecodeDurations(const StandardPdfPools& pools, StandardPdfPool* out) {
  *out = pools.durations;
}
// Reads element p directly, which matches DurationPdf's p * dimension offset when the dimension is
// 1.
void DecodeDurations(const LosslessPdfPools& pools, StandardPdfPool* out) {
  std::vector<std::vector<std::vector<OneDimPdf>>> states(3);
  for (unsigned int s = 0; s < 3; ++s) {
    for (unsigned int p = 0; p < pools.durations.pdf_count(s); ++p) {
      states[s].push_back({pools.durations.element(s, p)});
    }
  }
  ASSERT_TRUE(FillPool(1, states, out));
}
template <typename T>
void DecodeDurations(const QuantizedPdfPools<T>& pools, StandardPdfPool* out) {
  std::vector<std::vector<std::vector<OneDimPdf>>> states(3);
  const QuantizedPdfPool<T>& d = pools.durations;
  for (unsigned int s = 0; s < 3; ++s) {
    for (unsigned int p = 0; p < d.pdf_count(s); ++p) {
      const T code = d.element(s, p);
      states[s].push_back(
          {{d.mean_level(0, QuantizedPdfPool<T>::MeanIndex(code)),
            d.variance_level(0, QuantizedPdfPool<T>::VarianceIndex(code))}});
    }
  }
  ASSERT_TRUE(FillPool(1, states, out));
}

// Each case feeds the same requests to the pools under test and to a flexible reference built from
// the same numbers.
template <typename Pools>
class StateLookupTest : public ::testing::Test {
 protected:
  // The quantized encodings of these few values do not give them back
  // exactly; they are checked against the flexible operations on the values
  // they decode to.
  static constexpr bool kExact = std::is_same<Pools, StandardPdfPools>::value ||
                                 std::is_same<Pools, LosslessPdfPools>::value;

  // The reference gets the flexible pools with their durations swapped for those the tested
  // encoding decodes to, so both sides compute from identical values.
  void SetUp() override {
    MakeFlexiblePools(&flexible_);
    pools_ = Convert(flexible_, &owned_);
    MakeFlexiblePools(&reference_);
    DecodeDurations(*pools_, &reference_.durations);
  }
  // The same durations from the pools under test and from the flexible
  // reference; the pools' result is returned.
  std::vector<int> Run(MultiSpaceModel* model, unsigned int pdf,
                       const TreeMap* features, bool fixed) {
    MultiSpaceModel reference(model->num_states, nullptr, nullptr);
    reference.prosody_control = model->prosody_control;
    float carry = 0.0f;
    float reference_carry = 0.0f;
    EXPECT_TRUE(
        model->SetupDuration(&params_, *pools_, pdf, features, carry, fixed));
    EXPECT_TRUE(reference.SetupDuration(&params_, reference_, pdf, features,
                                        reference_carry, fixed));
    EXPECT_EQ(Durations(reference), Durations(*model));
    EXPECT_EQ(reference_carry, carry);
    return Durations(*model);
  }
  // The flexible pools are used as they are, and `owned` stays empty.
  static const StandardPdfPools* Convert(const StandardPdfPools& source,
                                         std::unique_ptr<StandardPdfPools>*) {
    return &source;
  }
  // Other containers are compressed from the flexible pools and owned by the fixture.
  template <typename P>
  static const P* Convert(const StandardPdfPools& source,
                          std::unique_ptr<P>* owned) {
    owned->reset(new P);
    EXPECT_TRUE(CompressPools(source, true, owned->get()));
    return owned->get();
  }
  std::vector<int> Durations(const MultiSpaceModel& model) {
    std::vector<int> out;
    for (const MultiSpaceState& s : model.states) out.push_back(s.duration);
    return out;
  }

  StandardPdfPools flexible_;
  StandardPdfPools reference_;
  std::unique_ptr<Pools> owned_;
  const Pools* pools_ = nullptr;
  SynthParams params_;
};

using PoolKinds =
    ::testing::Types<StandardPdfPools, LosslessPdfPools,
                     QuantizedPdfPools<uint8_t>, QuantizedPdfPools<uint16_t>>;
TYPED_TEST_SUITE(StateLookupTest, PoolKinds);

TYPED_TEST(StateLookupTest, DurationsCarryTheRoundingError) {
  MultiSpaceModel model(3, nullptr, nullptr);
  const std::vector<int> durations = this->Run(&model, 0, nullptr, false);
  for (const MultiSpaceState& s : model.states) EXPECT_EQ(0, s.duration_pdf);
  // Exact durations only for exact encodings. With carry 0: 2.4 gives 2, then 2.8 gives 3, then
  // 2.2 gives 2, leaving carry 0.2.
  if (!TestFixture::kExact) return;
  EXPECT_EQ((std::vector<int>{2, 3, 2}), durations);
  EXPECT_EQ(7, model.total_duration);
  // Run's carries are local, so a second call with a fresh carry exposes the final carry.
  float carry = 0.0f;
  ASSERT_TRUE(model.SetupDuration(&this->params_, *this->pools_, 0, nullptr,
                                  carry, false));
  EXPECT_NEAR(0.2f, carry, 0.05f);
}

TYPED_TEST(StateLookupTest, DurationFactor) {
  MultiSpaceModel model(3, nullptr, nullptr);
  const bool exact = TestFixture::kExact;
  this->params_.dur_factor = -7.0f;  // Limited to -m: still one frame.
  // PDF 1 has m = 3, v = 1: delta -7 is clamped to -3, e = 0, and each state is raised to one
  // frame while the carry falls by one per state.
  const std::vector<int> limited = this->Run(&model, 1, nullptr, false);
  if (exact) {
    EXPECT_EQ((std::vector<int>{1, 1, 1}), limited);
  }
  // Variance 0.05 <= 0.1: the factor has no effect.
  this->params_.dur_factor = 7.0f;
  const std::vector<int> unchanged = this->Run(&model, 2, nullptr, false);
  if (exact) {
    EXPECT_EQ((std::vector<int>{10, 20, 30}), unchanged);
  }
  // rho = 2 from the features on v = 1 gives 5 frames; `fixed` ignores it.
  TreeMap features;
  // An integer feature serves as the factor.
  features.set_val("duration_factor", new Val(int64_t{2}));
  const std::vector<int> scaled = this->Run(&model, 1, &features, false);
  if (exact) {
    EXPECT_EQ((std::vector<int>{5, 5, 5}), scaled);
  }
  // fixed sets rho to 0, leaving the mean of 3.
  const std::vector<int> fixed = this->Run(&model, 1, &features, true);
  if (exact) {
    EXPECT_EQ((std::vector<int>{3, 3, 3}), fixed);
  }
}

TYPED_TEST(StateLookupTest, DurationControl) {
  MultiSpaceModel model(3, nullptr, nullptr);
  model.prosody_control = kDurationControl;
  TreeMap states;
  states.set_val("state_starts", new Val(std::vector<float>{0.0f, 0.1f, 0.2f}));
  states.set_val("state_ends", new Val(std::vector<float>{0.1f, 0.2f, 0.35f}));
  // State-level times ignore the PDF, so these expectations hold for every encoding; under the
  // default params 0.1 s comes out as 20 frames.
  EXPECT_EQ((std::vector<int>{20, 20, 30}),
            this->Run(&model, 2, &states, false));
  EXPECT_EQ(70, model.total_duration);

  model.prosody_control = kF0AndDurationControl;
  TreeMap total;
  // 0.6 s over {10, 20, 30}: scale 2 gives {20, 40, 60}; checked only for exact encodings since
  // the starting durations are decoded means.
  total.set_val("val_duration", new Val(0.6f));
  const std::vector<int> fitted = this->Run(&model, 2, &total, false);
  if (TestFixture::kExact) {
    EXPECT_EQ((std::vector<int>{20, 40, 60}), fitted);
  }
  // Prosody control 1: only "duration_factor" is read.
  model.prosody_control = kF0Control;
  const std::vector<int> natural = this->Run(&model, 2, &total, false);
  if (TestFixture::kExact) {
    EXPECT_EQ((std::vector<int>{10, 20, 30}), natural);
  }
}

TYPED_TEST(StateLookupTest, DensitiesAndVoicing) {
  MultiSpaceModel model(3, nullptr, nullptr);
  // All four PDFs per state of the synthetic pools are visited; means are compared only for exact
  // encodings.
  for (unsigned int s = 0; s < 3; ++s) {
    for (unsigned int p = 0; p < 4; ++p) {
      ASSERT_TRUE(model.SetupF0(&this->params_, *this->pools_, p, s));
      ASSERT_TRUE(model.SetupMCP(&this->params_, *this->pools_, p, s));
      ASSERT_TRUE(model.SetupME(&this->params_, *this->pools_, p, s));
      const MultiSpaceState& state = model.states[s];
      const F0Pdf& f0 = this->flexible_.f0.densities[s][p];
      EXPECT_EQ(f0.voiced, state.voiced);
      ASSERT_EQ(f0.streams.size(), state.lf0.size());
      ASSERT_EQ(this->flexible_.mcp.densities[s][p].size(), state.mcp.size());
      ASSERT_EQ(this->flexible_.me.densities[s][p].size(), state.me.size());
      EXPECT_EQ(static_cast<int>(p), state.lf0_pdf);
      EXPECT_EQ(static_cast<int>(p), state.mcp_pdf);
      EXPECT_EQ(static_cast<int>(p), state.me_pdf);
      for (size_t i = 0; TestFixture::kExact && i < state.mcp.size(); ++i) {
        EXPECT_EQ(this->flexible_.mcp.densities[s][p][i].mean,
                  state.mcp[i].mean);
      }
    }
  }
}

TYPED_TEST(StateLookupTest, IndicesOutsideThePoolsFail) {
  MultiSpaceModel model(3, nullptr, nullptr);
  LogCapture log;
  float carry = 0.0f;
  // Each of the four calls fails its bounds check and logs one line: duration PDF 3 of three, F0
  // PDF 4, MCP state 3, ME PDF 99.
  EXPECT_FALSE(model.SetupDuration(&this->params_, *this->pools_, 3, nullptr,
                                   carry, false));
  EXPECT_FALSE(model.SetupF0(&this->params_, *this->pools_, 4, 0));
  EXPECT_FALSE(model.SetupMCP(&this->params_, *this->pools_, 0, 3));
  EXPECT_FALSE(model.SetupME(&this->params_, *this->pools_, 99, 1));
  EXPECT_EQ(4u, log.lines().size());
  // A five-state model fails at state 3, the first state the three-state pools lack.
  MultiSpaceModel bigger(5, nullptr, nullptr);
  EXPECT_FALSE(bigger.SetupDuration(&this->params_, *this->pools_, 0, nullptr,
                                    carry, false));
}

// Damaged duration densities: a huge negative mean, and state means each in
// range whose sum is not. Both fail with an error line and no overflow.
TEST(DurationPdfDamageTest, OutOfRangeDurationsFail) {
  struct Case {
    float mean;
    const char* error;
  } cases[] = {
      {-2.5e38f, "Invalid duration PDF"},
      {9e8f, "gives a model over"},
  };
  SynthParams params;
  for (const Case& c : cases) {
    StandardPdfPools pools;
    MakeFlexiblePools(&pools);
    // Every state's only PDF holds the damaged mean with variance 0.05, so the rate factor plays
    // no part. With 9e8 the first two states total 1.8e9, and the third no longer fits below
    // INT32_MAX.
    std::vector<std::vector<std::vector<OneDimPdf>>> durations(
        3, {{{c.mean, 0.05f}}});
    ASSERT_TRUE(FillPool(1, durations, &pools.durations));
    MultiSpaceModel model(3, nullptr, nullptr);
    LogCapture log;
    float carry = 0.0f;
    EXPECT_FALSE(model.SetupDuration(&params, pools, 0, nullptr, carry, false));
    // A single error line shows the call stops at the first failing state.
    ASSERT_EQ(1u, log.Texts(LogLevel::Error).size()) << c.mean;
    EXPECT_NE(std::string::npos, log.Texts(LogLevel::Error)[0].find(c.error))
        << log.Texts(LogLevel::Error)[0];
  }
}

TEST(SetTotalDurTest, Rescaling) {
  SynthParams params;
  struct Case {
    std::vector<int> before;
    float frames;
    float carry;
    std::vector<int> after;
    float carry_after;
  } cases[] = {
      {{2, 2, 4}, 6.0f, 0.0f, {2, 1, 3}, 0.0f},
      {{5}, 0.3f, 0.0f, {1}, -0.7f},
      {{1}, 0.5f, 0.5f, {1}, 0.0f},
      {{2, 2, 2, 2, 2}, 20.0f, 0.25f, {4, 4, 4, 4, 4}, 0.25f},
      // No durations to scale: one frame a state.
      {{0, 0}, 4.0f, 0.0f, {2, 2}, 0.0f},
  };
  // Second case: share 0.3 gives y = 0.8, so one frame and carry -0.7. Third: 0.5 plus carry 0.5
  // gives y = 1.5, one frame, carry back to 0.
  for (const Case& c : cases) {
    MultiSpaceModel model(static_cast<unsigned int>(c.before.size()), nullptr,
                          nullptr);
    for (size_t i = 0; i < c.before.size(); ++i) {
      model.states[i].duration = c.before[i];
    }
    float carry = c.carry;
    // PDF 7 is stamped on every state whatever its old value.
    ASSERT_TRUE(model.set_total_dur(&params, c.frames, 7, nullptr, carry));
    std::vector<int> after;
    int total = 0;
    for (const MultiSpaceState& s : model.states) {
      after.push_back(s.duration);
      total += s.duration;
      EXPECT_EQ(7, s.duration_pdf);
    }
    EXPECT_EQ(c.after, after);
    EXPECT_EQ(total, model.total_duration);
    EXPECT_NEAR(c.carry_after, carry, 1e-5f);
  }
}

TEST(SetTotalDurTest, BadDurationControlFails) {
  SynthParams params;
  MultiSpaceModel model(2, nullptr, nullptr);
  model.prosody_control = kDurationControl;
  struct Case {
    const char* description;
    std::function<void(TreeMap*)> fill;
    const char* error;
  } cases[] = {
      {"starts without ends",
       [](TreeMap* f) {
         f->set_val("state_starts", new Val(std::vector<float>{0.0f, 0.1f}));
       },
       "Duration control needs \"state_ends\""},
      {"wrong length",
       [](TreeMap* f) {
         f->set_val("state_starts", new Val(std::vector<float>{0.0f}));
         f->set_val("state_ends", new Val(std::vector<float>{0.1f}));
       },
       "mismatched number of states for state-level copycat"},
      {"end before start",
       [](TreeMap* f) {
         f->set_val("state_starts", new Val(std::vector<float>{0.0f, 0.2f}));
         f->set_val("state_ends", new Val(std::vector<float>{0.1f, 0.15f}));
       },
       nullptr},
      {"not a list",
       [](TreeMap* f) {
         f->set_val("state_starts", new Val("0 0.1"));
         f->set_val("state_ends", new Val(std::vector<float>{0.1f, 0.2f}));
       },
       "\"state_starts\" should be a list of numbers"},
      {"no val_duration", [](TreeMap*) {},
       "Feature 'val_duration' is missing or not a number"},
      {"negative",
       [](TreeMap* f) { f->set_val("val_duration", new Val(-0.1f)); },
       "Negative copycat duration"},
      {"NaN",
       [](TreeMap* f) { f->set_val("val_duration", new Val(std::nanf(""))); },
       nullptr},
  };
  // Cases whose message embeds formatted numbers pass a null error and check only the line count.
  // Each case fails with one line, and since the state-level path writes nothing on failure and
  // the model-level path fails before writing, durations stay at least one frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TreeMap features;
    c.fill(&features);
    // Reset each case so rescaling by set_total_dur starts from {3, 3}.
    model.states[0].duration = 3;
    model.states[1].duration = 3;
    float carry = 0.0f;
    LogCapture log;
    EXPECT_FALSE(model.set_total_dur(&params, 6.0f, 0, &features, carry));
    ASSERT_EQ(1u, log.lines().size());
    if (c.error != nullptr) {
      EXPECT_EQ(c.error, log.lines()[0].text);
    }
    for (const MultiSpaceState& s : model.states) EXPECT_GE(s.duration, 1);
  }
}

TEST(ModelTest, CopyModelsFromCopiesDensitiesOnly) {
  MultiSpaceModel from(2, nullptr, nullptr);
  from.states[1].lf0 = {{5.0f, 0.1f}};
  from.states[1].voiced = true;
  from.states[1].mcp = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  from.states[1].duration = 9;
  MultiSpaceModel to(2, nullptr, nullptr);
  to.states[1].duration = 4;
  LogCapture log;
  ASSERT_TRUE(to.CopyModelsFrom(from));
  EXPECT_TRUE(to.states[1].voiced);
  EXPECT_EQ(2u, to.states[1].mcp.size());
  EXPECT_FLOAT_EQ(5.0f, to.states[1].lf0[0].mean);
  // The target's own duration survives the copy.
  EXPECT_EQ(4, to.states[1].duration);
  MultiSpaceModel other(3, nullptr, nullptr);
  // Mismatched state counts fail with one line and copy nothing.
  EXPECT_FALSE(other.CopyModelsFrom(from));
  EXPECT_EQ(1u, log.lines().size());
  EXPECT_TRUE(other.states[1].mcp.empty());
}

TEST(ModelTest, UtteranceHmmClear) {
  UtteranceHmm hmm;
  // Clearing an empty holder is allowed.
  hmm.clear();
  EXPECT_TRUE(hmm.models.empty());
  hmm.models.push_back(new MultiSpaceModel(5, nullptr, nullptr));
  hmm.num_states = 5;
  hmm.total_frames = 20;
  // The model pushed above is owned and deleted here.
  hmm.clear();
  EXPECT_TRUE(hmm.models.empty());
  EXPECT_EQ(0u, hmm.num_states);
  EXPECT_EQ(0u, hmm.total_frames);
}

TEST(ModelTest, EvaluateLinearSpline) {
  const std::vector<float> xs = {0.0f, 1.0f, 3.0f};
  const std::vector<float> ys = {0.0f, 10.0f, 0.0f};
  // Segment 0 to 1 for x = 0.5 and extended below 0; x = 4 extends the last segment with slope -5.
  EXPECT_FLOAT_EQ(5.0f, EvaluateLinearSpline(xs, ys, 0.5f));
  EXPECT_FLOAT_EQ(-5.0f, EvaluateLinearSpline(xs, ys, -0.5f));
  EXPECT_FLOAT_EQ(10.0f, EvaluateLinearSpline(xs, ys, 1.0f));
  EXPECT_FLOAT_EQ(-5.0f, EvaluateLinearSpline(xs, ys, 4.0f));
  // Two knots: x = 1.5 extends slope 10 to 15.
  EXPECT_FLOAT_EQ(15.0f,
                  EvaluateLinearSpline({0.0f, 1.0f}, {0.0f, 10.0f}, 1.5f));
  // One knot is constant everywhere.
  EXPECT_FLOAT_EQ(7.0f, EvaluateLinearSpline({2.0f}, {7.0f}, 100.0f));
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
