// Checked down-casts between class pointers.

#ifndef BASE_CASTS_H_
#define BASE_CASTS_H_

#include <cstddef>
#include <cstdio>
#include <cstdlib>

// Converts a pointer to a base class into a pointer to a derived class. A null
// pointer passes through. Any other pointer must point to an object of the
// derived class: its dynamic type is checked in every build, and a mismatch is
// reported as a failed assertion and ends the process.
template <typename To, typename From>
inline To down_cast(From* f) {
  if (!(f == NULL || dynamic_cast<To>(f) != NULL)) {
    std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", __FILE__,
                 __LINE__, __func__,
                 "f == NULL || dynamic_cast<To>(f) != NULL");
    std::fflush(stderr);
    std::abort();
  }
  return static_cast<To>(f);
}

#endif  // BASE_CASTS_H_
