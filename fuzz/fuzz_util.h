// Shared pieces of the fuzz targets: quiet logs, the FST library's errors as
// error bits, a scratch file per process, and feeding one input to a loader
// through every kind of file resource.

#ifndef FUZZ_FUZZ_UTIL_H_
#define FUZZ_FUZZ_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace speech {
namespace tavo {
class FileResource;
}  // namespace tavo
}  // namespace speech

namespace tavo_fuzz {

// Once per process: silences the engine logger and std::cerr (the finite-
// state code's line logger), and clears fst_error_fatal, as the engine does
// wherever it reads voice data. A Fatal log message still aborts, and so is
// a finding.
void Init();

// The input as a string.
std::string Bytes(const uint8_t* data, size_t size);

// A file of this process's own, rewritten for every input that a loader
// reads from disk; removed when the process ends.
class ScratchFile {
 public:
  // The file's path after it has been replaced by `bytes`.
  static const std::string& Set(const std::string& bytes);
};

// Runs `load` on the input through an in-memory resource over a heap block of
// exactly the input's bytes (a read one past the end is an AddressSanitizer
// report), then through a stdio resource and, for a non-empty input, a
// memory-mapped resource over the scratch file.
void ForEachResource(
    const uint8_t* data, size_t size,
    const std::function<void(speech::tavo::FileResource*)>& load);

}  // namespace tavo_fuzz

#endif  // FUZZ_FUZZ_UTIL_H_
