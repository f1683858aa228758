/*
 * Compiles the bodies of MemoryFileResourceImpl once, for the SimpleFileResource loader.
 */
#include "speech/tavo/engine/common/core/memory_file_resource_impl-inl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {

template class MemoryFileResourceImpl<SimpleFileResource>;

}  // namespace tavo
}  // namespace speech
