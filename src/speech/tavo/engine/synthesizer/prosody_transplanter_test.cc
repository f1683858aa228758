/*
 * Tests ProsodyTransplanter on small utterances built from a spec string such as "w/a-b-c", in
 * phone or diphone mode. The CopyCat tests pair a target with a reference whose segments are timed
 * [0, 0.2], [0.2, 0.5] and [0.5, 0.9] s, and with a track whose F0 is a simple function of time,
 * so each expected value follows directly from its sample time. The Transplant tests use Selected,
 * which gives every unit item a "path_0" map with values offset by 10 per item. The failure cases
 * check the return value or the written maps together with the error lines that LogCapture
 * collects.
 */
#include "speech/tavo/engine/synthesizer/prosody_transplanter.h"

#include <cmath>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/testing/track_files.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_util::BuildUtterance;
using testing_util::FillTrack;
using testing_util::Items;
using testing_util::NestedFloat;
using testing_util::SetFloats;
using testing_util::SpecMode;

// Times are compared within this tolerance; NearFloats allows a hundred times as much, 0.01, per
// element.
constexpr float kTolerance = 1e-4f;

// Mirrors the transplanter's own "uf" key list, so the tests can read and seed the same five F0
// points.
const char* const kF0Keys[] = {"val_f0_first", "val_f0_leftmid", "val_f0_mid",
                               "val_f0_rightmid", "val_f0_last"};

// Frames every millisecond over [0, 1] s with F0 = f0(t).
template <typename F0>
void MakeF0Track(F0 f0, Track* track) {
  // Builds 1001 frames at 0, 0.001, ... 1 s, each with a single channel holding f0 at that time.
  std::vector<float> times;
  std::vector<std::vector<float>> values;
  for (int i = 0; i <= 1000; ++i) {
    times.push_back(i * 0.001f);
    values.push_back({f0(i * 0.001f)});
  }
  FillTrack(times, values, track);
}

std::vector<float> UfValues(const LinguisticItem& item,
                            const std::vector<std::string>& keys) {
  std::vector<float> values;
  for (const std::string& key : keys) {
    values.push_back(NestedFloat(item, "uf", key));
  }
  return values;
}

std::vector<float> F0Values(const LinguisticItem& item) {
  return UfValues(item, {std::begin(kF0Keys), std::end(kF0Keys)});
}

// Compares element by element within 0.01 and names the first element that misses; a size mismatch
// fails with no message.
MATCHER_P(NearFloats, expected, "") {
  if (arg.size() != expected.size()) return false;
  for (size_t i = 0; i < arg.size(); ++i) {
    if (!(std::fabs(arg[i] - expected[i]) < kTolerance * 100)) {
      *result_listener << "element " << i << " is " << arg[i];
      return false;
    }
  }
  return true;
}

// A reference utterance of three segments (start, end) with names.
std::unique_ptr<LinguisticUtterance> Reference(SpecMode mode) {
  // Three contiguous segments a, b and c, the last ending at 0.9 s, shared by the CopyCat tests.
  auto reference = BuildUtterance("w/a-b-c", mode);
  SetFloats(reference->segments(), "start", {0.0f, 0.2f, 0.5f});
  SetFloats(reference->segments(), "end", {0.2f, 0.5f, 0.9f});
  return reference;
}

TEST(CopyCatTest, PhonesTakeReferenceTimesAndTrackF0) {
  Track natural;
  // F0 = 100 + 1000 t, so a sample at 0.25 s reads 350.
  MakeF0Track([](float t) { return 100 + 1000 * t; }, &natural);
  auto reference = Reference(SpecMode::kPhones);
  auto target = BuildUtterance("w/a-b-c", SpecMode::kPhones);
  ProsodyTransplanter transplanter;
  ASSERT_TRUE(transplanter.CopyCat(target.get(), natural, *reference, "phone"));
  const std::vector<LinguisticItem*> items = Items(target->units());
  // b spans [0.2, 0.5], so its duration is 0.3 s.
  EXPECT_NEAR(NestedFloat(*items[1], "uf", "val_duration"), 0.3f, kTolerance);
  // F0 read at 0.25, 0.30, 0.35, 0.40 and 0.45 s.
  EXPECT_THAT(F0Values(*items[1]),
              NearFloats(std::vector<float>{350, 400, 450, 500, 550}));
  // The edge items last 35 ms from their start.
  EXPECT_NEAR(NestedFloat(*items[0], "uf", "val_duration"), 0.035f, kTolerance);
  // After the edge rule the last item spans [0.5, 0.535], not [0.5, 0.9].
  EXPECT_NEAR(NestedFloat(*items[2], "uf", "val_duration"), 0.035f, kTolerance);
  // The last point lies 5/6 into that shortened span, at (0.5 + 5 × 0.535) / 6 ≈ 0.529 s, which
  // gives about 629; the tolerance of 1 absorbs the frame spacing.
  EXPECT_NEAR(NestedFloat(*items[2], "uf", "val_f0_last"),
              100 + 1000 * (0.5f + 5 * 0.535f) / 6, 1.0f);
  // CopyCat never writes "morph"; only Transplant with a selection does.
  EXPECT_FALSE(items[1]->contains("morph"));
}

TEST(CopyCatTest, DiphonesTakeHalfPhonesAndSixF0Points) {
  Track natural;
  MakeF0Track([](float t) { return 100 + 1000 * t; }, &natural);
  auto reference = Reference(SpecMode::kDiphones);
  auto target = BuildUtterance("w/a-b-c", SpecMode::kDiphones);
  ProsodyTransplanter transplanter;
  ASSERT_TRUE(
      transplanter.CopyCat(target.get(), natural, *reference, "diphone"));
  const LinguisticItem& first = *target->units().head();
  // a [0, 0.2], b [0.2, 0.5]: halves 0.1 and 0.15, from 0.1 to 0.35 s; F0
  // points at 0.1, 0.133, 0.167, 0.2, 0.25 and 0.3 s (frames every 1 ms).
  EXPECT_THAT(UfValues(first, {"val_duration_left", "val_duration_right",
                               "val_duration", "val_mid", "val_end"}),
              NearFloats(std::vector<float>{0.1f, 0.15f, 0.25f, 0.2f, 0.35f}));
  EXPECT_THAT(UfValues(first, {"val_f0_start", "val_f0_first", "val_f0_leftmid",
                               "val_f0_mid", "val_f0_rightmid", "val_f0_last"}),
              NearFloats(std::vector<float>{200, 233, 267, 300, 350, 400}));
  // The last diphone b-c has b [0.2, 0.5] and c [0.5, 0.9], so its end is 0.5 + 0.2 = 0.7 s.
  const LinguisticItem& second = *target->units().tail();
  EXPECT_NEAR(NestedFloat(second, "uf", "val_end"), 0.7f, kTolerance);
}

TEST(CopyCatTest, NegativeF0IsReplacedOnlyForDiphones) {
  Track natural;
  // Every frame is negative, so the diphone path replaces all six samples with 100, while the
  // phone path stores -5.
  MakeF0Track([](float) { return -5.0f; }, &natural);
  ProsodyTransplanter transplanter;
  auto diphones = BuildUtterance("w/a-b-c", SpecMode::kDiphones);
  ASSERT_TRUE(transplanter.CopyCat(diphones.get(), natural,
                                   *Reference(SpecMode::kDiphones), "diphone"));
  EXPECT_EQ(
      NestedFloat(*diphones->units().head(), "uf", "val_f0_start"),
      100.0f);
  EXPECT_THAT(F0Values(*diphones->units().tail()),
              ElementsAre(100, 100, 100, 100, 100));
  auto phones = BuildUtterance("w/a-b-c", SpecMode::kPhones);
  ASSERT_TRUE(transplanter.CopyCat(phones.get(), natural,
                                   *Reference(SpecMode::kPhones), "phone"));
  EXPECT_THAT(F0Values(*phones->units().head()),
              ElementsAre(-5, -5, -5, -5, -5));
}

TEST(CopyCatTest, FailuresAndOtherUnitTypes) {
  Track natural;
  MakeF0Track([](float t) { return t; }, &natural);
  ProsodyTransplanter transplanter;
  LogCapture capture;

  // Four unit items against the reference's three fail on the count, before anything is written.
  auto longer = BuildUtterance("w/a-b-c-d", SpecMode::kPhones);
  EXPECT_FALSE(transplanter.CopyCat(longer.get(), natural,
                                    *Reference(SpecMode::kPhones), "phone"));
  EXPECT_THAT(capture.Summary(),
              ElementsAre("4 The same utterance length must be chosen: "
                          "target length = 4 original length = 3"));

  auto target = BuildUtterance("w/a-b-c", SpecMode::kPhones);
  capture.Clear();
  // "unit" is neither "phone" nor "diphone", so the call returns true with no log line and no "uf"
  // map.
  EXPECT_TRUE(transplanter.CopyCat(target.get(), natural,
                                   *Reference(SpecMode::kPhones), "unit"));
  EXPECT_THAT(capture.lines(), IsEmpty());
  EXPECT_FALSE(target->units().head()->contains("uf"));

  Track empty;
  // An empty track fails only after the length check has passed, with one logged line.
  EXPECT_FALSE(transplanter.CopyCat(target.get(), empty,
                                    *Reference(SpecMode::kPhones), "phone"));
  EXPECT_EQ(capture.lines().size(), 1u);

  // A reference segment without its times.
  capture.Clear();
  auto untimed = BuildUtterance("w/a-b-c", SpecMode::kDiphones);
  // The same untimed reference is used for both paths, and each failing call adds one line, giving
  // 1 and then 2.
  EXPECT_FALSE(transplanter.CopyCat(target.get(), natural, *untimed, "phone"));
  EXPECT_EQ(capture.lines().size(), 1u);
  auto diphones = BuildUtterance("w/a-b-c", SpecMode::kDiphones);
  EXPECT_FALSE(
      transplanter.CopyCat(diphones.get(), natural, *untimed, "diphone"));
  EXPECT_EQ(capture.lines().size(), 2u);

  // The reference's unit list matches in length but its segments do
  // not reach.
  auto short_reference = BuildUtterance("w/a-b", SpecMode::kPhones);
  // Appending a unit item makes both unit counts three, while only two segments exist, so
  // CopyPhones runs out on the third item.
  short_reference->units().Append();
  // The phone path needs only "end", because the first segment's start is 0.
  SetFloats(short_reference->segments(), "end", {0.1f, 0.2f});
  capture.Clear();
  EXPECT_FALSE(
      transplanter.CopyCat(target.get(), natural, *short_reference, "phone"));
  EXPECT_EQ(capture.lines().size(), 1u);
}

// An utterance of three diphone items whose "path_0" holds a selected unit.
std::unique_ptr<LinguisticUtterance> Selected() {
  auto utt = BuildUtterance("w/a-b-c-d", SpecMode::kDiphones);
  // Each item's values sit 10 above the previous item's: item 1 has a whole duration of 10.5, a
  // left half of 10.1 and F0 points 110 to 114.
  float base = 0.0f;
  for (LinguisticItem* item : Items(utt->units())) {
    TreeMap* unit = item->add("path_0");
    unit->set_val("val_duration_all", new Val(base + 0.5f));
    unit->set_val("val_duration_left", new Val(base + 0.1f));
    // The right half is an integer Val, and the diphone sum still reads it: item 1 gives 10.1 + 1
    // = 11.1.
    unit->set_val("val_duration_right", new Val(int64_t{1}));
    for (int i = 0; i < 5; ++i) {
      unit->set_val(kF0Keys[i], new Val(base + 100 + i));
    }
    base += 10;
  }
  return utt;
}

TEST(TransplantTest, SelectedUnitDurations) {
  ProsodyTransplanter transplanter;
  auto phones = Selected();
  // Runs the same selection as phone units (whole duration) and as diphone units (summed halves).
  transplanter.Transplant(phones.get(), true, "all");
  auto diphones = Selected();
  transplanter.Transplant(diphones.get(), false, "all");
  const std::vector<LinguisticItem*> phone_items =
      Items(phones->units());
  const std::vector<LinguisticItem*> diphone_items =
      Items(diphones->units());
  // Item 1 has base 10, so 10 + 0.5.
  EXPECT_FLOAT_EQ(NestedFloat(*phone_items[1], "uf", "val_duration"), 10.5f);
  EXPECT_FLOAT_EQ(NestedFloat(*diphone_items[1], "uf", "val_duration"), 11.1f);
  // Item 2 has base 20, so its points are 120 to 124.
  EXPECT_THAT(F0Values(*diphone_items[2]),
              ElementsAre(120, 121, 122, 123, 124));
}

TEST(TransplantTest, MorphFollowsTheCopycatType) {
  struct Case {
    const char* type;
    bool f0;
    bool duration;
  };
  // "F0" in upper case matches nothing, because the type comparison is exact.
  const Case cases[] = {{"all", true, true},
                        {"dur", false, true},
                        {"f0", true, false},
                        {"F0", false, false},
                        {"none", false, false}};
  ProsodyTransplanter transplanter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto utt = Selected();
    transplanter.Transplant(utt.get(), false, c.type);
    for (const LinguisticItem* item : Items(utt->units())) {
      const TreeMap& morph = *(*item)["morph"]->tmval;
      // The flags are stored as bool Vals, not as numbers.
      EXPECT_EQ(morph["f0"]->type, Val::BOOL);
      EXPECT_EQ(morph["f0"]->bval, c.f0);
      EXPECT_EQ(morph["duration"]->bval, c.duration);
    }
  }
}

TEST(TransplantTest, WithoutSelection) {
  ProsodyTransplanter transplanter;
  LogCapture capture;

  auto phones = BuildUtterance("w/a-b", SpecMode::kPhones);
  // Phone units without "path_0" log the error and write neither "uf" nor "morph".
  transplanter.Transplant(phones.get(), true, "all");
  EXPECT_THAT(
      capture.Summary(),
      ElementsAre("4 Transplant prosody for phones voice doesn't exist"));
  for (const LinguisticItem* item : Items(phones->units())) {
    EXPECT_FALSE(item->contains("uf"));
    EXPECT_FALSE(item->contains("morph"));
  }

  // Diphones restate the HMM's prediction.
  capture.Clear();
  auto diphones = BuildUtterance("w/a-b-c", SpecMode::kDiphones);
  for (LinguisticItem* item : Items(diphones->units())) {
    TreeMap* uf = item->add("uf");
    uf->set_val("duration", new Val(0.2f));
    for (int i = 0; i < 5; ++i) {
      // substr(4) drops "val_" to give the prediction keys "f0_first" to "f0_last"; the integer
      // values still restate as 150 to 154.
      uf->set_val(std::string(kF0Keys[i]).substr(4), new Val(int64_t{150 + i}));
    }
  }
  transplanter.Transplant(diphones.get(), false, "all");
  EXPECT_THAT(capture.lines(), IsEmpty());
  const LinguisticItem& last = *diphones->units().tail();
  EXPECT_EQ(*(*(*last["uf"]).tmval)["name"]->sval, "b-c");
  // The predicted 0.2 s is halved into 0.1 and 0.1.
  EXPECT_FLOAT_EQ(NestedFloat(last, "uf", "val_duration_left"), 0.1f);
  EXPECT_FLOAT_EQ(NestedFloat(last, "uf", "val_duration_right"), 0.1f);
  EXPECT_THAT(F0Values(last), ElementsAre(150, 151, 152, 153, 154));
  EXPECT_FALSE(last.contains("morph"));
}

TEST(TransplantTest, ErrorsStopTheTransplant) {
  ProsodyTransplanter transplanter;
  LogCapture capture;
  LinguisticUtterance empty;
  // An utterance with no unit items logs the empty-specification error and returns.
  transplanter.Transplant(&empty, false, "all");
  EXPECT_THAT(capture.Summary(), ElementsAre("4 Specification is empty!"));

  // A later item without a selected unit: logged, no "morph" anywhere.
  capture.Clear();
  auto fresh = Selected();
  // erase does not free the value: delete it first.
  delete (*fresh->units().tail())["path_0"];
  fresh->units().tail()->erase("path_0");
  // The last item lacks "path_0", so the walk fails after the earlier items have their "uf" and
  // before any "morph" is set.
  transplanter.Transplant(fresh.get(), false, "all");
  EXPECT_EQ(capture.lines().size(), 1u);
  for (const LinguisticItem* item : Items(fresh->units())) {
    EXPECT_FALSE(item->contains("morph"));
  }

  // A selected unit without its values.
  capture.Clear();
  auto missing = Selected();
  TreeMap* unit = (*missing->units().head())["path_0"]->tmval;
  delete (*unit)["val_f0_mid"];
  unit->erase("val_f0_mid");
  // Reading the missing point fails before the first item's "uf" is made, so the head has no "uf"
  // at all.
  transplanter.Transplant(missing.get(), true, "all");
  EXPECT_THAT(capture.Summary(),
              ElementsAre("4 Feature 'val_f0_mid' is missing or not a number"));
  EXPECT_FALSE(missing->units().head()->contains("uf"));

  // No prediction to restate.
  capture.Clear();
  auto unpredicted = BuildUtterance("w/a-b", SpecMode::kDiphones);
  // Diphone units with neither "path_0" nor a prediction stop at the first item, with one logged
  // line.
  transplanter.Transplant(unpredicted.get(), false, "all");
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
