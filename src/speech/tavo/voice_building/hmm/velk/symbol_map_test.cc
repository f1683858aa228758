/*
 * Checks the keyword table against the declared codes in both directions. It also checks that the
 * gaps in the code range and near-miss spellings are absent, and that each source file's copy of
 * the header-defined table is distinct but equal. It ends with a check of the numeric constants
 * used in voice building.
 */
#include "speech/tavo/voice_building/hmm/velk/symbol_map.h"

#include <cmath>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/hmm/math/log_constants.h"
#include "speech/tavo/voice_building/hmm/velk/symbol_map_copy_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace velk {
namespace mmi {
namespace {

TEST(SymbolMapTest, KeywordsMapToTheirCodes) {
  // The cases sit on both sides of each gap in the codes (32 and 90, 113 and 119) and include the
  // empty keyword.
  const struct {
    const char* keyword;
    int code;
  } kCases[] = {{"BEGINHMM", 0},     {"PROJSIZE", 32}, {"XFORMKIND", 90},
                {"INPUTXFORM", 109}, {"RCLASS", 110},  {"TNODE", 113},
                {"HMMSETID", 119},   {"EOF", 122},     {"", 123},
                {"TRANSP", 28},      {"INVDIAGC", 27}, {"GEND", 12}};
  for (const auto& c : kCases) {
    auto it = _symbols.keywords().find(c.keyword);
    ASSERT_NE(it, _symbols.keywords().end()) << c.keyword;
    EXPECT_EQ(it->second, c.code) << c.keyword;
    auto back = _symbols.symbols().find(static_cast<SymbolType>(c.code));
    ASSERT_NE(back, _symbols.symbols().end()) << c.code;
    EXPECT_EQ(back->second, c.keyword);
  }
}

TEST(SymbolMapTest, MapsAreInversesOfSixtyTwoPairs) {
  ASSERT_EQ(_symbols.keywords().size(), 62u);
  ASSERT_EQ(_symbols.symbols().size(), 62u);
  for (const auto& kv : _symbols.keywords()) {
    auto it = _symbols.symbols().find(kv.second);
    ASSERT_NE(it, _symbols.symbols().end()) << kv.first;
    EXPECT_EQ(it->second, kv.first);
  }
  for (const auto& kv : _symbols.symbols()) {
    auto it = _symbols.keywords().find(kv.second);
    ASSERT_NE(it, _symbols.keywords().end()) << kv.first;
    EXPECT_EQ(it->second, kv.first);
  }
}

TEST(SymbolMapTest, CodesWithoutKeywordAndNearMissesAreAbsent) {
  for (int code = 33; code <= 89; ++code) {
    EXPECT_EQ(_symbols.symbols().count(static_cast<SymbolType>(code)), 0u)
        << code;
  }
  for (int code = 114; code <= 118; ++code) {
    EXPECT_EQ(_symbols.symbols().count(static_cast<SymbolType>(code)), 0u)
        << code;
  }
  // Lower case, mixed case, padding and angle brackets all miss, because keys are compared
  // exactly.
  for (const char* keyword : {"beginhmm", "Mean", "MEAN ", " MEAN", "<MEAN>"}) {
    EXPECT_EQ(_symbols.keywords().count(keyword), 0u) << keyword;
  }
}

// A namespace-scope static const object has internal linkage, so this file's table and the one in
// symbol_map_copy_for_test.cc are separate objects with different addresses but equal maps.
TEST(SymbolMapTest, EachSourceFileHasItsOwnEqualCopy) {
  const SymbolMap& other = OtherFileSymbols();
  EXPECT_NE(&other, &_symbols);
  EXPECT_EQ(other.keywords(), _symbols.keywords());
  EXPECT_EQ(other.symbols(), _symbols.symbols());
}

TEST(VoiceBuildingConstantsTest, MinLogExpIsLnOfTenToMinusTen) {
  EXPECT_EQ(math::kMinLogExp, std::log(1e-10));
  // The naive product is one unit in the last place off.
  EXPECT_NE(math::kMinLogExp, -10.0 * std::log(10.0));
  EXPECT_GT(MIN_FLOAT, 0.0f);
  EXPECT_GT(MIN_DOUBLE, 0.0);
  EXPECT_TRUE(std::isinf(INF_FLOAT) && INF_FLOAT > 0);
  // The literal 2147483648 does not fit in int, so writing -2147483648 would not give an int. The
  // minimum is therefore written as -2147483647 - 1.
  EXPECT_EQ(MIN_INT32, -2147483647 - 1);
}

}  // namespace
}  // namespace mmi
}  // namespace velk
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
