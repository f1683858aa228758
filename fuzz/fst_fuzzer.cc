// FST files of every registered type: Fst<Arc>::Read for the tropical, log
// and log64 arcs in read mode (from memory) and map mode (from the scratch
// file), LoadFst from an in-memory resource as the engine loads voice FSTs,
// and a walk of everything that loads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/fst_walk.h"
#include "fuzz/fuzz_util.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/compat/compact_fst.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace {

template <class A>
void ReadAndWalk(const std::string& bytes, const std::string& path) {
  {
    std::istringstream strm(bytes);
    nlp_fst::FstReadOptions opts("fuzz input");
    opts.mode = nlp_fst::FstReadOptions::kRead;
    std::unique_ptr<nlp_fst::Fst<A>> fst(nlp_fst::Fst<A>::Read(strm, opts));
    if (fst != nullptr) tavo_fuzz::WalkFst(*fst);
  }
  std::ifstream strm(path, std::ios::binary);
  nlp_fst::FstReadOptions opts(path);
  opts.mode = nlp_fst::FstReadOptions::kMap;
  std::unique_ptr<nlp_fst::Fst<A>> fst(nlp_fst::Fst<A>::Read(strm, opts));
  if (fst != nullptr) tavo_fuzz::WalkFst(*fst);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  const std::string bytes = tavo_fuzz::Bytes(data, size);
  const std::string& path = tavo_fuzz::ScratchFile::Set(bytes);
  ReadAndWalk<nlp_fst::StdArc>(bytes, path);
  ReadAndWalk<nlp_fst::LogArc>(bytes, path);
  ReadAndWalk<nlp_fst::Log64Arc>(bytes, path);

  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  speech::tavo::MemoryFileResourceImpl<speech::tavo::SimpleFileResource> memory(
      block.get(), static_cast<int64_t>(size));
  std::unique_ptr<nlp_fst::Fst<nlp_fst::StdArc>> fst(
      speech::tavo::compat::LoadFst(&memory));
  if (fst != nullptr) tavo_fuzz::WalkFst(*fst);
  return 0;
}
