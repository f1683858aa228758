/*
 * Checks the "hmm_label" strings that HmmLabelGenerator::AddFeaturesToUtterance stores on unit
 * items. Each test builds an utterance from a word description and gives every unit item the same
 * "mf" feature map. It then fills the parameters from a Params value and compares each unit item's
 * label, with "-" for an item left unlabelled. Features and parameters must be in place before the
 * call, because the generator reads both when it runs. The error cases also capture the log and
 * expect exactly one line.
 */
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"

#include <map>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using testing_util::BuildUtterance;
using testing_util::Items;
using testing_util::SpecMode;

// The code table maps feature names to their codes, so a "stress" field prints as "st" and a
// neighbour's "name" as "nm".
struct Params {
  std::string unit_type = "phone";
  bool quinphone = false;
  std::map<std::string, std::string> codes = {{"a", "a"},
                                              {"POS", "POS"},
                                              {"stress", "st"},
                                              {"name", "nm"},
                                              {"phone_class", "phone_defs"},
                                              {"f", "f"}};
};

// Adds every parameter the generator reads: the code table under "hts_features", the unit type and
// the quinphone switch. The Errors test leaves out one of the first two to reach its error.
void FillParams(const Params& p, TreeMap* params) {
  TreeMap* codes = params->add("hts_features");
  for (const auto& entry : p.codes) {
    codes->set_val(entry.first, new Val(entry.second));
  }
  params->set_val("unit_type", new Val(p.unit_type));
  params->set_val("hmm_quinphone_context", new Val(p.quinphone));
}

// Gives every unit item an "mf" map with `features`.
void SetFeatures(LinguisticUtterance* utt,
                 const std::map<std::string, std::string>& features) {
  for (LinguisticItem* item : Items(utt->units())) {
    TreeMap* mf = item->add("mf");
    for (const auto& entry : features) {
      mf->set_val(entry.first, new Val(entry.second));
    }
  }
}

// One entry per unit item in stream order, "-" where no label was stored, so a failed run shows
// which items before the failing one kept their labels.
std::vector<std::string> Labels(const LinguisticUtterance& utt) {
  std::vector<std::string> labels;
  for (LinguisticItem* item : Items(utt.units())) {
    labels.push_back(item->contains("hmm_label") ? *(*item)["hmm_label"]->sval
                                                 : std::string("-"));
  }
  return labels;
}

// Runs the whole path for one description and expects success; cases that must fail call the
// generator directly instead.
std::vector<std::string> Label(const std::string& description, SpecMode mode,
                               const Params& p,
                               const std::map<std::string, std::string>& mf) {
  auto utt = BuildUtterance(description, mode);
  EXPECT_NE(utt, nullptr);
  SetFeatures(utt.get(), mf);
  TreeMap params;
  FillParams(p, &params);
  EXPECT_TRUE(HmmLabelGenerator::AddFeaturesToUtterance(params, utt.get()));
  return Labels(*utt);
}

TEST(HmmLabelGeneratorTest, PhoneContexts) {
  Params p;
  // Missing neighbours at either edge become "sil", one on each side for triphones.
  EXPECT_THAT(Label("w/a", SpecMode::kPhones, p, {}),
              ElementsAre("^sil-a+sil="));
  EXPECT_THAT(Label("w/m-a-s", SpecMode::kPhones, p, {}),
              ElementsAre("^sil-m+a=", "^m-a+s=", "^a-s+sil="));
  p.quinphone = true;
  // Quinphones pad two places on each side, so a single phone gets "sil" four times.
  EXPECT_THAT(Label("w/a", SpecMode::kPhones, p, {}),
              ElementsAre("<sil^sil-a+sil=sil>"));
  EXPECT_THAT(Label("w/m-a-s-o", SpecMode::kPhones, p, {}),
              ElementsAre("<sil^sil-m+a=s>", "<sil^m-a+s=o>", "<m^a-s+o=sil>",
                          "<a^s-o+sil=sil>"));
}

TEST(HmmLabelGeneratorTest, DiphoneContexts) {
  Params p;
  p.unit_type = "diphone";
  // Diphone items are named "left-right"; the first phone has none.
  EXPECT_THAT(Label("w/x-a-b-c", SpecMode::kDiphones, p, {}),
              ElementsAre("^sil-x__a+b=", "^x-a__b+c=", "^a-b__c+sil="));
  // The left context is the left half of the previous item's name and the right context the right
  // half of the next one: "a-b" gets "x" from "x-a" and "c" from "b-c".
  auto utt = BuildUtterance("w/x-a-b-c", SpecMode::kDiphones);
  SetFeatures(utt.get(), {});
  std::vector<LinguisticItem*> items = Items(utt->units());
  items[0]->set_val("name", new Val("x"));  // A neighbour without "-".
  items[2]->set_val("name", new Val("c"));
  TreeMap params;
  FillParams(p, &params);
  ASSERT_TRUE(HmmLabelGenerator::AddFeaturesToUtterance(params, utt.get()));
  // A name without "-" counts wholly as a left half: "x" still gives the left context "x", while
  // "c" leaves the right context empty.
  EXPECT_EQ(Labels(*utt)[1], "^x-a__b+=");
  p.quinphone = true;
  // For "a-b" the outer contexts are "sil", since nothing lies two back, and "d", the right half
  // of "c-d" two items ahead.
  EXPECT_THAT(Label("w/x-a-b-c-d", SpecMode::kDiphones, p, {}),
              ElementsAre("<sil^sil-x__a+b=c>", "<sil^x-a__b+c=d>",
                          "<x^a-b__c+d=sil>", "<a^b-c__d+sil=sil>"));
}

TEST(HmmLabelGeneratorTest, PhoneUnitFields) {
  struct Case {
    std::map<std::string, std::string> mf;
    const char* fields;
  };
  // "syllable+prev+a" prints as "p1sa": relation prefix, level letter, code. The "segment" level
  // adds no letter ("p2f"). In values "-" becomes "_", "'" becomes "~" and "#" becomes "|", and
  // the wildcards "*" and "?" are dropped.
  const Case cases[] = {
      {{{"syllable+prev+a", "1"}}, "/p1sa:1:"},
      {{{"word+this+POS", "n-v"}}, "/wPOS:n_v:"},
      {{{"phrase+next+f", "2"}, {"utterance+next_next+f", "3"}},
       "/n1pf:2:/n2uf:3:"},
      {{{"segment+prev_prev+f", "x"}}, "/p2f:x:"},
      {{{"stress", "1"}}, "/st:1:"},
      {{{"syllable+this+a", "*?**"}}, "/sa::"},
      {{{"syllable+this+a", "o'k-x#y"}}, "/sa:o~k_x|y:"},
      // Names of neighbours only two places away; phone classes and
      // positions never.
      {{{"name", "a"},
        {"segment+prev+name", "m"},
        {"segment+prev_prev+name", "s"},
        {"segment+next_next+name", "o"},
        {"segment+this+phone_class", "v"},
        {"phon_pos", "1"}},
       "/n2nm:o:/p2nm:s:"},
      // Byte order of the keys.
      {{{"word+this+POS", "n"}, {"syllable+prev+a", "1"}, {"stress", "0"}},
       "/st:0:/p1sa:1:/wPOS:n:"},
  };
  // Each case labels a lone phone, so the context part is always "^sil-a+sil=" and only the fields
  // differ.
  for (const Case& c : cases) {
    EXPECT_THAT(Label("w/a", SpecMode::kPhones, Params(), c.mf),
                ElementsAre(std::string("^sil-a+sil=") + c.fields));
  }
}

TEST(HmmLabelGeneratorTest, DiphoneHalves) {
  Params p;
  p.unit_type = "diphone";
  // "left" appends "0" to the code, "right" adds nothing and "joint" writes "-" as "__".
  // "left+phon_pos" and "phon_pos+x" give no field, and the fields follow the byte order of the
  // whole keys.
  EXPECT_THAT(Label("w/x-a", SpecMode::kDiphones, p,
                    {{"left+syllable+this+a", "1"},
                     {"right+syllable+this+a", "2"},
                     {"joint+word+this+POS", "a-b"},
                     {"left+phon_pos", "3"},
                     {"phon_pos+x", "3"},
                     {"stress", "1"}}),
              ElementsAre("^sil-x__a+sil=/wPOS:a__b:/s"
                          "a0:1:/sa:2:/st:1:"));
}

TEST(HmmLabelGeneratorTest, EmptyStreamIsLabelledTrivially) {
  // Built without a unit mode, the utterance has no unit items to label, and the call still
  // reports success.
  auto utt = BuildUtterance("w/a");
  TreeMap params;
  FillParams(Params(), &params);
  EXPECT_TRUE(HmmLabelGenerator::AddFeaturesToUtterance(params, utt.get()));
}

TEST(HmmLabelGeneratorTest, Errors) {
  struct Case {
    const char* name;
    bool codes;
    bool unit_type;
    bool drop_name;
    const char* message;
    std::vector<std::string> labels;
  };
  // A missing "hts_features" or "unit_type" stops before any label. An uncoded feature "g" on item
  // 1, or a missing name on item 2 that item 1 needs, leaves item 0 labelled.
  const Case cases[] = {
      {"no codes",
       false,
       true,
       false,
       "hts_features is missing",
       {"-", "-", "-"}},
      {"no unit type",
       true,
       false,
       false,
       "unit_type is missing",
       {"-", "-", "-"}},
      {"unknown feature",
       true,
       true,
       false,
       "No HMM mapping defined for feature \"g\"",
       {"^sil-m+a=", "-", "-"}},
      {"no name", true, true, true, nullptr, {"^sil-m+a=", "-", "-"}},
  };
  for (const Case& c : cases) {
    auto utt = BuildUtterance("w/m-a-s", SpecMode::kPhones);
    SetFeatures(utt.get(), {});
    std::vector<LinguisticItem*> items = Items(utt->units());
    if (c.drop_name) {
      // Item 1 needs it as its right context. erase keeps the value.
      std::unique_ptr<Val> name((*items[2])["name"]);
      items[2]->erase("name");
    } else {
      // Only item 1 uses "g", which the code table lacks, so item 0 is labelled before the error.
      items[1]->add("mf")->set_val("syllable+this+g", new Val("1"));
    }
    TreeMap params;
    if (c.codes) FillParams(Params(), &params);
    // Without the code table the unit type is still set, so "hts_features" is the only missing
    // parameter.
    if (!c.codes) params.set_val("unit_type", new Val("phone"));
    if (!c.unit_type) {
      // The unique_ptr frees the erased value when the case ends.
      std::unique_ptr<Val> unit_type(params["unit_type"]);
      params.erase("unit_type");
    }
    LogCapture log;
    EXPECT_FALSE(HmmLabelGenerator::AddFeaturesToUtterance(params, utt.get()))
        << c.name;
    // Exactly one line per case: the items after the failing one log nothing, so the run stops at
    // the first error.
    ASSERT_EQ(log.lines().size(), 1u) << c.name;
    if (c.message != nullptr) EXPECT_EQ(log.lines()[0].text, c.message);
    EXPECT_EQ(Labels(*utt), c.labels) << c.name;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
