/*
 * Wraps a grammar archive manager with the string compiler and printer of its modes. Load creates
 * the manager, reads the archive, then builds the compiler from the input mode and the printer
 * from the output mode. RewriteBytes and CheckTransducer go straight to the manager and fail when
 * no manager was made.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/fst_grammar.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

bool FstGrammar::MakeMode(const std::string& mode,
                          nlp_fst::LabelTokenType* type,
                          std::unique_ptr<nlp_fst::SymbolTable>* symbols) {
  if (mode == "byte") {
    *type = nlp_fst::kByte;
  } else if (mode == "utf8") {
    *type = nlp_fst::kUtf8;
  } else {
    // Any mode other than "byte" or "utf8" is read as the path of a text symbol table.
    symbols->reset(nlp_fst::SymbolTable::ReadText(mode));
    if (*symbols == nullptr) {
      TAVO_ERROR("Invalid mode or symbol table path.");
      return false;
    }
    *type = nlp_fst::kSymbol;
  }
  return true;
}

bool FstGrammar::Load(FileResource* resource, const std::string& input_mode,
                      const std::string& output_mode) {
  // The manager is created before the archive is read, so it stays set even after a failed load.
  manager_ = std::make_unique<compat::GrmManager>();
  if (!manager_->LoadArchive(resource)) {
    TAVO_ERROR("Failed to load FST archive");
    return false;
  }
  nlp_fst::LabelTokenType type;
  if (!MakeMode(input_mode, &type, &input_symbols_)) return false;
  // The compiler gets the table's raw pointer, so the table is kept in `input_symbols_` for the
  // grammar's lifetime.
  compiler_ = std::make_unique<nlp_fst::StringCompiler>(
      type, input_symbols_.get(), -1, false);
  if (!MakeMode(output_mode, &type, &output_symbols_)) return false;
  printer_ =
      std::make_unique<nlp_fst::StringPrinter>(type, output_symbols_.get());
  return true;
}

bool FstGrammar::RewriteBytes(const std::string& rule, const std::string& input,
                              std::string* output) const {
  // A grammar that was never loaded rewrites nothing.
  if (manager_ == nullptr) return false;
  return manager_->RewriteBytes(rule, input, output, "", "");
}

bool FstGrammar::CheckTransducer(const std::string& rule) const {
  if (manager_ == nullptr || manager_->GetRule(rule) == nullptr) {
    TAVO_ERROR("Transducer \"%s\" is missing from the archive", rule.c_str());
    return false;
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
