/*
 * Cuts text in place with strpbrk, writing a NUL over each delimiter found and resuming one past
 * it.
 */
#include "nlp/fst/lib/util.h"

#include <cstring>

namespace nlp_fst {

void SplitToVector(char* text, const char* delimiters,
                   std::vector<char*>* pieces, bool /*skip_empty*/) {
  if (text == nullptr) return;
  char* p = text;
  while (*p != '\0') {
    char* end = std::strpbrk(p, delimiters);
    if (end != nullptr) *end = '\0';
    if (*p != '\0') pieces->push_back(p);
    // With no delimiter left, the field runs to the terminator and is the last.
    if (end == nullptr) return;
    p = end + 1;
  }
}

}  // namespace nlp_fst
