// The options of every FST reader and writer.

#ifndef NLP_FST_LIB_FST_OPTIONS_H_
#define NLP_FST_LIB_FST_OPTIONS_H_

#include <string>

#include "nlp/fst/lib/flags.h"

namespace nlp_fst {

class FstHeader;
class SymbolTable;

struct FstReadOptions {
  // How readers hold large body arrays: read into memory, or mapped from the
  // file named by `source` where that can be done.
  enum ReadMode { kRead = 0, kMap = 1 };

  // The mode comes from the flag fst_read_mode: "read" or "map", compared
  // exactly; any other value is reported with an ERROR line and reads.
  explicit FstReadOptions(const std::string& source,
                          const FstHeader* header = nullptr,
                          const SymbolTable* input_symbols = nullptr,
                          const SymbolTable* output_symbols = nullptr);

  // Named in messages and, in map mode, the path of the file to map.
  std::string source;
  // When set, readers take this header instead of reading one.
  const FstHeader* header;
  // When set, replaces the input symbol table of the FST read (it keeps a
  // copy).
  const SymbolTable* input_symbols;
  // The same for the output table.
  const SymbolTable* output_symbols;
  ReadMode mode;
  // When false, a table read from the file is dropped.
  bool keep_input_symbols = true;
  bool keep_output_symbols = true;
};

struct FstWriteOptions {
  explicit FstWriteOptions(const std::string& source = "<unspecified>",
                           bool write_header = true,
                           bool write_input_symbols = true,
                           bool write_output_symbols = true,
                           bool align = FLAGS_fst_align)
      : source(source),
        write_header(write_header),
        write_input_symbols(write_input_symbols),
        write_output_symbols(write_output_symbols),
        align(align) {}

  // Named in messages.
  std::string source;
  bool write_header;
  // Write the FST's tables, when it has them.
  bool write_input_symbols;
  bool write_output_symbols;
  // Set kHeaderAligned and pad the body's aligned regions to 16 bytes.
  bool align;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FST_OPTIONS_H_
