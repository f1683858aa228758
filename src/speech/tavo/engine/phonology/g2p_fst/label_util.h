// Converters between text and the integer label sequences FSTs read and
// write. Messages are one "ERROR" line each on the standard error stream;
// no conversion ends the process.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_LABEL_UTIL_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_LABEL_UTIL_H_

#include <string>
#include <vector>

#include "nlp/fst/lib/symbol_table.h"

namespace speech {

class LabelUtil {
 public:
  virtual ~LabelUtil();
  virtual bool StringToLabels(const std::string& text,
                              std::vector<int>* labels) const = 0;
  virtual bool LabelsToString(const std::vector<int>& labels,
                              std::string* text) const = 0;
};

// Tokens separated by any character of `separator` map to their keys in a
// symbol table (not owned); on output the whole separator joins the tokens.
class SymbolLabelUtil : public LabelUtil {
 public:
  SymbolLabelUtil(const nlp_fst::SymbolTable* symbols,
                  const std::string& separator)
      : symbols_(symbols), separator_(separator) {}
  ~SymbolLabelUtil() override;

  // On failure `labels` has the token count as its size; the elements of
  // the tokens before the failing one hold their labels.
  bool StringToLabels(const std::string& text,
                      std::vector<int>* labels) const override;
  // On failure `text` keeps what was written so far.
  bool LabelsToString(const std::vector<int>& labels,
                      std::string* text) const override;

 private:
  const nlp_fst::SymbolTable* symbols_;
  std::string separator_;
};

// Korean text to conjoining jamo labels (code point - U+10FF, so 1 to 195)
// with precomposed syllables decomposed, and labels back to syllables.
class HangeulJamoLabelUtil : public LabelUtil {
 public:
  ~HangeulJamoLabelUtil() override;

  bool StringToLabels(const std::string& text,
                      std::vector<int>* labels) const override;
  bool LabelsToString(const std::vector<int>& labels,
                      std::string* text) const override;
};

}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_G2P_FST_LABEL_UTIL_H_
