/*
 * Reads one tropical-weight FST from a file resource. It wraps the resource in a
 * ResourceStreamBuffer, puts a standard input stream over it and hands the stream to the FST
 * library's generic Read, which picks the FST type from what it reads. A null resource or a failed
 * read each give an ERROR line and null.
 */
#include "speech/tavo/engine/common/compat/compact_fst.h"

#include <istream>
#include <string>

#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/compat/resource_stream_buffer.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace compat {

nlp_fst::Fst<nlp_fst::StdArc>* LoadFst(FileResource* resource) {
  if (resource == nullptr) {
    TAVO_ERROR("No resource to load an FST from");
    return nullptr;
  }
  const std::string name = resource->filename();
  TAVO_INFO("Loading FST from \"%s\" ...", name.c_str());
  ResourceStreamBuffer buffer(resource);
  std::istream strm(&buffer);
  const nlp_fst::FstReadOptions opts(name);
  nlp_fst::Fst<nlp_fst::StdArc>* fst =
      nlp_fst::Fst<nlp_fst::StdArc>::Read(strm, opts);
  if (fst == nullptr) {
    TAVO_ERROR("Failed to load FST from \"%s\"", name.c_str());
    return nullptr;
  }
  return fst;
}

}  // namespace compat
}  // namespace tavo
}  // namespace speech
