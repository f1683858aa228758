#include "nlp/fst/lib/register.h"

#include <cctype>

namespace nlp_fst {

void ConvertToLegalCSymbol(std::string* s) {
  for (char& c : *s) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters are neither letters nor digits.
    if (byte >= 0x80 || !std::isalnum(byte)) c = '_';
  }
}

}  // namespace nlp_fst
