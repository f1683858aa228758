/*
 * Implements both LabelUtil converters. SymbolLabelUtil splits text on its separator characters
 * and maps each token through the symbol table, and on the way back joins the table's symbols with
 * the whole separator. HangeulJamoLabelUtil decomposes syllables into conjoining jamo and shifts
 * each code point down by kJamoOffset. Its LabelsToString rebuilds each syllable arithmetically
 * from its leading, vowel and trailing jamo, following the Unicode Hangul composition formula.
 * Errors go to LogError as one ERROR line each.
 */
#include "speech/tavo/engine/phonology/g2p_fst/label_util.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/string.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/i18n/utf32_utils.h"

namespace speech {
namespace {

// Jamo code points minus this value give labels from 1 up to the 195 of kLastJamo.
constexpr int kJamoOffset = 0x10FF;
constexpr int kLastJamo = 0x11C2;
constexpr int32_t kSyllableBase = 0xAC00;
constexpr int32_t kLastSyllable = 0xD7A3;
constexpr int32_t kLeadingBase = 0x1100;
constexpr int32_t kVowelBase = 0x1161;
// This is one below the first trailing jamo, so that the first trailing consonant adds 1 to the
// syllable.
constexpr int32_t kTrailingBase = 0x11A7;
// 588 is 21 vowels times 28 trailing values, the number of syllables that share one leading
// consonant.
constexpr int32_t kSyllablesPerLeading = 588;
constexpr int32_t kTrailingCount = 28;

void LogError(const std::string& message) {
  DecoderLogger("ERROR", false).stream() << message;
}

}  // namespace

LabelUtil::~LabelUtil() = default;
SymbolLabelUtil::~SymbolLabelUtil() = default;
HangeulJamoLabelUtil::~HangeulJamoLabelUtil() = default;

bool SymbolLabelUtil::StringToLabels(const std::string& text,
                                     std::vector<int>* labels) const {
  const std::vector<std::string> tokens =
      tavo::string_utils::SplitString(text, separator_);
  // Text that is empty or only separators gives no tokens and an empty vector.
  labels->resize(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    const int64_t key = symbols_->Find(tokens[i]);
    // -1 is the table's answer for a token it lacks.
    if (key == -1) {
      LogError("Unknown symbol: " + tokens[i]);
      return false;
    }
    // A key beyond 32 bits, such as 1 << 40, cannot be stored in an int label.
    if (key < std::numeric_limits<int32_t>::min() ||
        key > std::numeric_limits<int32_t>::max()) {
      LogError("Magnitude of symbol label too large: " + std::to_string(key));
      return false;
    }
    (*labels)[i] = static_cast<int>(key);
  }
  return true;
}

bool SymbolLabelUtil::LabelsToString(const std::vector<int>& labels,
                                     std::string* text) const {
  text->clear();
  for (int label : labels) {
    // The separator goes before every symbol but the first, so it is already written when a later
    // label fails.
    if (!text->empty()) text->append(separator_);
    const std::string symbol = symbols_->Find(static_cast<int64_t>(label));
    if (symbol.empty()) {
      LogError("Unknown symbol label: " + std::to_string(label));
      return false;
    }
    text->append(symbol);
  }
  return true;
}

bool HangeulJamoLabelUtil::StringToLabels(const std::string& text,
                                          std::vector<int>* labels) const {
  std::vector<int> code_points;
  if (!nlp_fst::UTF8StringToLabels(text, &code_points)) return false;
  labels->clear();
  labels->reserve(code_points.size() * 3);
  for (int c : code_points) {
    Utf32Utils::DecomposeHangeulChar(c, std::back_inserter(*labels));
  }
  for (int& label : *labels) {
    // Any code point outside the jamo range fails without a message. For example, "a" passes
    // through decomposition unchanged and is rejected here.
    if (label <= kJamoOffset || label > kLastJamo) return false;
    label -= kJamoOffset;
  }
  return true;
}

bool HangeulJamoLabelUtil::LabelsToString(const std::vector<int>& labels,
                                          std::string* text) const {
  std::vector<int> code_points;
  int32_t syllable = 0;
  // Appends the syllable built so far; false when the jamo did not form one.
  auto flush = [&]() {
    if (syllable < kSyllableBase || syllable > kLastSyllable) {
      LogError("Invalid jamo sequence");
      return false;
    }
    code_points.push_back(syllable);
    return true;
  };
  for (int label : labels) {
    const int32_t c = static_cast<int32_t>(label) + kJamoOffset;
    // Labels 1 to 20 are leading consonants. Each one starts a new syllable, so the previous
    // syllable is flushed first.
    if (label >= 1 && label <= 20) {
      if (syllable != 0 && !flush()) return false;
      // For example, {1, 99, 169} gives 0xAC00 + 0 * 588, then + 1 * 28 for the vowel, then + 1
      // for the trailing consonant, which is 0xAC1D. Label 20 gives 0xAC00 + 19 * 588, past
      // kLastSyllable, so the flush rejects it.
      syllable = kSyllableBase + (c - kLeadingBase) * kSyllablesPerLeading;
    } else if (label >= 98 && label <= 118) {
      // A vowel without a leading consonant adds to 0. For {99}, that gives 28, which flush
      // rejects. For {98}, it adds 0, the syllable stays 0 and is never flushed, so the result is
      // true with empty text.
      syllable += (c - kVowelBase) * kTrailingCount;
    } else if (label >= 169 && label <= 195) {
      syllable += c - kTrailingBase;
    } else {
      char hex[16];
      // Prints the shifted code point, so label 0 is reported as 10ff.
      std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(c));
      LogError(std::string("Cannot compose jamo: ") + hex);
      return false;
    }
  }
  // The last syllable has no following leading consonant to flush it.
  if (syllable != 0 && !flush()) return false;
  return nlp_fst::LabelsToUTF8String(code_points, text);
}

}  // namespace speech
