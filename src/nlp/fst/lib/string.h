// Strings as linear FSTs on tropical arcs, and back.
//
//   StringCompiler compiler(kByte);
//   std::vector<int> labels;
//   if (compiler.ConvertStringToLabels("abc", &labels)) {
//     compiler.Compile(labels, &fst, TropicalWeight::One());
//   }
//   StringPrinter printer(kByte);
//   printer(fst, &text);  // fst must be a single path.
//
// How text maps to labels is the token type: one label per byte, one per
// UTF-8 code point, or one per field (a symbol of a table, or a decimal
// integer without one). Failures of the compiler and printer return false
// and log only informational lines at verbosity 1 or 2; the UTF-8
// conversions log ERROR lines.

#ifndef NLP_FST_LIB_STRING_H_
#define NLP_FST_LIB_STRING_H_

#include <string>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/symbol_table.h"

namespace nlp_fst {

typedef int LabelTokenType;
constexpr LabelTokenType kSymbol = 1;
constexpr LabelTokenType kByte = 2;
constexpr LabelTokenType kUtf8 = 3;

// Appends the code points of the UTF-8 text to *labels. Overlong forms,
// surrogates and values above 0x10FFFF are accepted as decoded. On a
// malformed sequence logs an ERROR line and returns false; the labels
// before it stay.
bool UTF8StringToLabels(const std::string& str, std::vector<int>* labels);

// Replaces *str by the UTF-8 encoding of the labels (up to six bytes per
// label). A negative label logs an ERROR line and returns false, *str
// unchanged.
bool LabelsToUTF8String(const std::vector<int>& labels, std::string* str);

class StringCompiler {
 public:
  // Any token type other than kByte and kUtf8 behaves as kSymbol. The table
  // is not owned; unknown_label -1 means none.
  explicit StringCompiler(LabelTokenType token_type,
                          const SymbolTable* symbols = nullptr,
                          int unknown_label = -1,
                          bool allow_negative_labels = false)
      : token_type_(token_type),
        symbols_(symbols),
        unknown_label_(unknown_label),
        allow_negative_labels_(allow_negative_labels) {}

  // Clears *labels and fills it by the token type. On failure the labels of
  // the fields before the bad one stay.
  bool ConvertStringToLabels(const std::string& str,
                             std::vector<int>* labels) const;

  // Replaces the FST by the linear acceptor of the labels: states 0 to n,
  // start 0, state n final with `weight`.
  void Compile(const std::vector<int>& labels, MutableFst<StdArc>* fst,
               TropicalWeight weight) const;

 private:
  bool ConvertSymbolToLabel(const char* field, int* label) const;

  LabelTokenType token_type_;
  const SymbolTable* symbols_;
  int unknown_label_;
  bool allow_negative_labels_;
};

class StringPrinter {
 public:
  // The table is not owned.
  explicit StringPrinter(LabelTokenType token_type,
                         const SymbolTable* symbols = nullptr)
      : token_type_(token_type), symbols_(symbols) {}

  // Walks the single path of `fst` from its start state to the first final
  // state and replaces *out by its output labels as text. An FST that is not
  // a single path (no start, a non-final state with no arc or two arcs, an
  // arc to no state, a state reached twice) returns false, *out unchanged.
  bool operator()(const Fst<StdArc>& fst, std::string* out);

 private:
  bool FstToLabels(const Fst<StdArc>& fst);
  bool PrintLabels(std::string* out) const;

  LabelTokenType token_type_;
  const SymbolTable* symbols_;
  std::vector<int> labels_;  // Reused from call to call.
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STRING_H_
