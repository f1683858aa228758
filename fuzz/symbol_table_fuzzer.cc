// Symbol tables: the binary form from memory and the text form from the
// scratch file, each walked when it loads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fst_walk.h"
#include "fuzz/fuzz_util.h"
#include "nlp/fst/lib/symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  const std::string bytes = tavo_fuzz::Bytes(data, size);
  {
    std::istringstream strm(bytes);
    std::unique_ptr<nlp_fst::SymbolTable> table(
        nlp_fst::SymbolTable::Read(strm, "fuzz input"));
    if (table != nullptr) tavo_fuzz::WalkSymbols(*table);
  }
  std::unique_ptr<nlp_fst::SymbolTable> table(
      nlp_fst::SymbolTable::ReadText(tavo_fuzz::ScratchFile::Set(bytes)));
  if (table != nullptr) tavo_fuzz::WalkSymbols(*table);
  return 0;
}
