/*
 * Builds read options from the caller's source, header and symbol tables, and picks the read mode
 * from the fst_read_mode flag at construction.
 */
#include "nlp/fst/lib/fst_options.h"

#include "logging/decoder_logger.h"

namespace nlp_fst {

// The initializer sets mode to kRead first, so an unrecognized flag value keeps reading without
// any further assignment.
FstReadOptions::FstReadOptions(const std::string& source,
                               const FstHeader* header,
                               const SymbolTable* input_symbols,
                               const SymbolTable* output_symbols)
    : source(source),
      header(header),
      input_symbols(input_symbols),
      output_symbols(output_symbols),
      mode(kRead) {
  if (FLAGS_fst_read_mode == "read") {
    mode = kRead;
  } else if (FLAGS_fst_read_mode == "map") {
    mode = kMap;
  } else {
    LOG(ERROR) << "Unknown file read mode " << FLAGS_fst_read_mode;
  }
}

}  // namespace nlp_fst
