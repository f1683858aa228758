// FstGrammar: the number-name grammar of a verbalizer, a grammar archive of
// named rules that rewrite digit strings into word strings.
//
//   FstGrammar grammar;
//   if (!grammar.Load(resource, "byte", "byte")) ...
//   std::string words;
//   if (grammar.RewriteBytes("CARDINAL_NUMBER_NAME", "12", &words)) ...

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_GRAMMAR_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_GRAMMAR_H_

#include <memory>
#include <string>

#include "nlp/fst/lib/string.h"
#include "nlp/fst/lib/symbol_table.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"
#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {

class FstGrammar {
 public:
  FstGrammar() = default;
  FstGrammar(const FstGrammar&) = delete;
  FstGrammar& operator=(const FstGrammar&) = delete;

  // Loads the archive of `resource`; each mode is "byte", "utf8" or the path
  // of a text symbol table. False after a logged error; the parts made so
  // far stay until the grammar is destroyed.
  bool Load(FileResource* resource, const std::string& input_mode,
            const std::string& output_mode);

  // Rewrites the bytes of `input` through the named rule into *output.
  // False when the rule is missing or has no rewrite of the input.
  bool RewriteBytes(const std::string& rule, const std::string& input,
                    std::string* output) const;

  // Whether the archive holds the named rule; logs an error when not.
  bool CheckTransducer(const std::string& rule) const;

 private:
  // The string compiler or printer of a mode, with the symbol table it
  // reads for a path; false when the table cannot be read.
  bool MakeMode(const std::string& mode, nlp_fst::LabelTokenType* type,
                std::unique_ptr<nlp_fst::SymbolTable>* symbols);

  std::unique_ptr<compat::GrmManager> manager_;
  std::unique_ptr<nlp_fst::SymbolTable> input_symbols_;
  std::unique_ptr<nlp_fst::SymbolTable> output_symbols_;
  std::unique_ptr<nlp_fst::StringCompiler> compiler_;
  std::unique_ptr<nlp_fst::StringPrinter> printer_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_GRAMMAR_H_
