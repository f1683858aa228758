// What a writer puts into a scratch file under /tmp, read back; the file is
// removed again. For benchmarks that build voice files in memory.
#ifndef BENCH_FILE_BYTES_H_
#define BENCH_FILE_BYTES_H_

#include <cstdio>
#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {

template <typename Write>
std::string FileBytes(const std::string& path, Write write) {
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(path, FileResource::kWrite));
    if (out != nullptr) write(out.get());
  }
  std::string bytes;
  std::unique_ptr<SimpleFileResource> in(
      SimpleFileResource::Open(path, FileResource::kRead));
  if (in != nullptr) in->ReadToString(&bytes, -1);
  std::remove(path.c_str());
  return bytes;
}

}  // namespace tavo
}  // namespace speech

#endif  // BENCH_FILE_BYTES_H_
