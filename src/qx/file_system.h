// A local file system of the host (QXB_FileSystem), opened before use.

#ifndef QX_FILE_SYSTEM_H_
#define QX_FILE_SYSTEM_H_

#include <cstdint>

#include "qx/completion_callback.h"
#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/resource.h"

namespace qx {

class FileSystem : public Resource {
 public:
  FileSystem() = default;
  // A file system of the given type for the instance; null when the host
  // refuses it.
  FileSystem(const InstanceHandle& instance, QX_FileSystemType type);

  // Opens the file system, asking for room for `expected_size` bytes.
  int32_t Open(int64_t expected_size, const CompletionCallback& callback);
};

}  // namespace qx

#endif  // QX_FILE_SYSTEM_H_
