/*
 * Converts between text and label sequences in three token modes (bytes, UTF-8 code points, or
 * separated fields read as symbols or decimal integers) and between label sequences and linear
 * FSTs. StringCompiler turns text into labels and then labels into a chain of states;
 * StringPrinter walks such a chain back to labels and then renders them in its own token mode.
 * Both carry their mode and an optional symbol table, and the printer keeps its labels in a member
 * between FstToLabels and PrintLabels, so those two must run in that order within one call.
 */
#include "nlp/fst/lib/string.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/util.h"

namespace nlp_fst {

bool UTF8StringToLabels(const std::string& str, std::vector<int>* labels) {
  const size_t size = str.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = static_cast<unsigned char>(str[i++]);
    if (lead < 0x80) {
      labels->push_back(lead);
      continue;
    }
    // Bytes 0x80 to 0xBF can only continue a sequence, never start one.
    if (lead <= 0xBF) {
      LOG(ERROR) << "UTF8StringToLabels: continuation byte as lead byte";
      return false;
    }
    // count is how many thresholds the lead byte exceeds, which is the number of continuation
    // bytes: 0xC3 exceeds only 0xBF, so 1; 0xF0 exceeds four, so 3; any byte from 0xFC up gives 5.
    int count = 0;
    for (const unsigned char threshold : {0xBF, 0xDF, 0xEF, 0xF7, 0xFB}) {
      if (lead > threshold) ++count;
    }
    // Keeps the payload bits of the lead byte: 5 for count 1, down to 1 for count 5. For
    // "\xC3\xA9", 0xC3 & 0x1F = 3, and the one continuation then gives (3 << 6) | 0x29 = 233.
    uint32_t value = lead & ((1U << (6 - count)) - 1);
    for (int c = 0; c < count; ++c) {
      if (i >= size) {
        LOG(ERROR) << "UTF8StringToLabels: truncated utf-8 byte sequence";
        return false;
      }
      const unsigned char next = static_cast<unsigned char>(str[i++]);
      if ((next & 0xC0) != 0x80) {
        LOG(ERROR) << "UTF8StringToLabels: missing/invalid continuation byte";
        return false;
      }
      value = (value << 6) | (next & 0x3F);
    }
    labels->push_back(static_cast<int>(value));
  }
  return true;
}

bool LabelsToUTF8String(const std::vector<int>& labels, std::string* str) {
  // Built in a local string so that a failing label leaves *str as it was.
  std::string text;
  for (const int label : labels) {
    if (label < 0) {
      LOG(ERROR) << "LabelsToUTF8String: Invalid character found: " << label;
      return false;
    }
    const uint32_t l = static_cast<uint32_t>(label);
    int continuations;
    unsigned char lead;
    if (l < 0x80) {
      text.push_back(static_cast<char>(l));
      continue;
    } else if (l < 0x800) {
      continuations = 1;
      lead = 0xC0;
    } else if (l < 0x10000) {
      continuations = 2;
      lead = 0xE0;
    } else if (l < 0x200000) {
      continuations = 3;
      lead = 0xF0;
    } else if (l < 0x4000000) {
      continuations = 4;
      lead = 0xF8;
    } else {
      continuations = 5;
      lead = 0xFC;
    }
    // The lead byte carries the bits above the continuations: for 0x7FF, 0xC0 | (0x7FF >> 6) =
    // 0xDF, then 0x80 | 0x3F = 0xBF. The largest int, 0x7FFFFFFF, gets lead 0xFC | 1 = 0xFD and
    // five 0xBF bytes.
    text.push_back(static_cast<char>(lead | (l >> (6 * continuations))));
    for (int c = continuations - 1; c >= 0; --c) {
      text.push_back(static_cast<char>(0x80 | ((l >> (6 * c)) & 0x3F)));
    }
  }
  *str = text;
  return true;
}

bool StringCompiler::ConvertStringToLabels(const std::string& str,
                                           std::vector<int>* labels) const {
  labels->clear();
  if (token_type_ == kUtf8) return UTF8StringToLabels(str, labels);
  if (token_type_ == kByte) {
    for (const char c : str) {
      labels->push_back(static_cast<unsigned char>(c));
    }
    return true;
  }
  // SplitToVector takes a writable buffer, so it works on a copy of the const input. Newline
  // always separates fields, in addition to the characters of the flag.
  std::string copy = str;
  std::vector<char*> fields;
  const std::string separators = "\n" + FLAGS_fst_field_separator;
  SplitToVector(&copy[0], separators.c_str(), &fields, true);
  for (const char* field : fields) {
    int label;
    if (!ConvertSymbolToLabel(field, &label)) return false;
    labels->push_back(label);
  }
  return true;
}

bool StringCompiler::ConvertSymbolToLabel(const char* field, int* label) const {
  if (symbols_ != nullptr) {
    int64_t key = symbols_->Find(field);
    // A missing symbol (-1) becomes the unknown label when one is set. A negative key is accepted
    // only when negative labels are allowed.
    if (key == -1 && unknown_label_ != -1) key = unknown_label_;
    if (key == -1 || (!allow_negative_labels_ && key < 0)) {
      VLOG(1) << "StringCompiler::ConvertSymbolToLabel: Symbol \"" << field
              << "\" is not mapped to any integer label, symbol table = "
              << symbols_->Name();
      return false;
    }
    *label = static_cast<int>(key);
    return true;
  }
  char* end = nullptr;
  // errno is reset because strtoll sets it only on overflow, and a leftover value would fail a
  // good field.
  errno = 0;
  const long long value = std::strtoll(field, &end, 10);
  // The whole field must be digits, so "12a" fails at 'a', and the value must fit in 32 bits, so
  // "99999999999" fails as well.
  if (*end != '\0' || errno == ERANGE || value > INT32_MAX ||
      value < INT32_MIN || (!allow_negative_labels_ && value < 0)) {
    VLOG(1) << "StringCompiler::ConvertSymbolToLabel: Bad label integer "
            << "= \"" << field << "\"";
    return false;
  }
  *label = static_cast<int>(value);
  return true;
}

void StringCompiler::Compile(const std::vector<int>& labels,
                             MutableFst<StdArc>* fst,
                             TropicalWeight weight) const {
  fst->DeleteStates();
  const int n = static_cast<int>(labels.size());
  // n labels need n + 1 states; with no labels the single state 0 is both start and final.
  fst->ReserveStates(n + 1);
  for (int s = 0; s <= n; ++s) fst->AddState();
  for (int i = 0; i < n; ++i) {
    fst->AddArc(i, StdArc(labels[i], labels[i], TropicalWeight::One(), i + 1));
  }
  fst->SetStart(0);
  fst->SetFinal(n, weight);
}

bool StringPrinter::FstToLabels(const Fst<StdArc>& fst) {
  labels_.clear();
  StdArc::StateId s = fst.Start();
  if (s == kNoStateId) {
    VLOG(2) << "StringPrinter::FstToLabels: Invalid starting state for "
            << "string fst.";
    return false;
  }
  // A path that comes back to a state would never reach a final state.
  std::unordered_set<StdArc::StateId> visited = {s};
  // Stops at the first final state, even if that state has arcs. Each label is appended before its
  // arc is checked, so a failed walk leaves partial labels, which the next call clears.
  while (fst.Final(s) == TropicalWeight::Zero()) {
    ArcIterator<Fst<StdArc>> aiter(fst, s);
    if (aiter.Done()) {
      VLOG(2) << "StringPrinter::FstToLabels: String fst traversal does "
              << "not reach final state.";
      return false;
    }
    const StdArc arc = aiter.Value();
    labels_.push_back(arc.olabel);
    if (arc.nextstate == kNoStateId) {
      VLOG(2) << "StringPrinter::FstToLabels: Transition to invalid "
              << "state.";
      return false;
    }
    aiter.Next();
    if (!aiter.Done()) {
      VLOG(2) << "StringPrinter::FstToLabels: State with multiple "
              << "outgoing arcs found.";
      return false;
    }
    s = arc.nextstate;
    // A state reached again means a cycle, which can never lead to a final state.
    if (!visited.insert(s).second) {
      VLOG(2) << "StringPrinter::FstToLabels: String fst traversal does "
              << "not reach final state.";
      return false;
    }
  }
  return true;
}

bool StringPrinter::operator()(const Fst<StdArc>& fst, std::string* out) {
  if (!FstToLabels(fst)) {
    VLOG(1) << "StringPrinter::operator(): Fst is not a string.";
    return false;
  }
  // *out is cleared only once the FST is known to be a path, so a non-path leaves it untouched. A
  // failure in PrintLabels still leaves it cleared.
  out->clear();
  return PrintLabels(out);
}

bool StringPrinter::PrintLabels(std::string* out) const {
  if (token_type_ == kUtf8) return LabelsToUTF8String(labels_, out);
  if (token_type_ == kByte) {
    // Only the low 8 bits of each label are kept.
    for (const int label : labels_) out->push_back(static_cast<char>(label));
    return true;
  }
  if (token_type_ != kSymbol) {
    VLOG(1) << "StringPrinter::operator(): Unknown token type: " << token_type_;
    return false;
  }
  const std::string& separators = FLAGS_fst_field_separator;
  std::string text;
  for (size_t i = 0; i < labels_.size(); ++i) {
    // Only the last character of the flag joins the fields; an empty flag joins them with nothing.
    if (i > 0 && !separators.empty()) text.push_back(separators.back());
    if (symbols_ == nullptr) {
      text += std::to_string(labels_[i]);
      continue;
    }
    const std::string symbol = symbols_->Find(labels_[i]);
    // The table's lookup gives an empty string for a label it lacks.
    if (symbol.empty()) {
      VLOG(2) << "StringPrinter::PrintLabel: Integer " << labels_[i]
              << " is not "
              << "mapped to any textual symbol, symbol table = "
              << symbols_->Name();
      return false;
    }
    text += symbol;
  }
  *out = text;
  return true;
}

}  // namespace nlp_fst
