// Small helpers of the FST library's text forms.

#ifndef NLP_FST_LIB_UTIL_H_
#define NLP_FST_LIB_UTIL_H_

#include <vector>

namespace nlp_fst {

// Cuts the NUL-terminated `text` in place into fields at any character of
// `delimiters`: every delimiter character becomes a NUL, and a pointer to
// each non-empty field is appended to `pieces` (which is not cleared). The
// pointers point into `text`. A null `text` adds nothing. Empty fields are
// always dropped; every caller asks for that with `skip_empty`.
void SplitToVector(char* text, const char* delimiters,
                   std::vector<char*>* pieces, bool skip_empty);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_UTIL_H_
