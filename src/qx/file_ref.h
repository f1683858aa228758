// A reference to a file or directory by path in a host file system
// (QXB_FileRef). Paths are absolute inside the file system ("/voices/a.dat")
// and may not step outside it: a path with "." or ".." components, or one
// not starting with "/", gives a null reference.

#ifndef QX_FILE_REF_H_
#define QX_FILE_REF_H_

#include <cstdint>

#include "qx/completion_callback.h"
#include "qx/file_system.h"
#include "qx/qx_types.h"
#include "qx/resource.h"
#include "qx/var.h"

namespace qx {

class FileRef : public Resource {
 public:
  FileRef() = default;
  FileRef(const FileSystem& file_system, const char* path);

  // The last path component ("" for the root), as a string value.
  Var GetName() const;
  // The whole path ("/voices/a.dat"; "/" for the root), as a string value.
  Var GetPath() const;
  // The parent directory; the root is its own parent.
  FileRef GetParent() const;

  // Makes the directory (QX_MakeDirectoryFlags). Without
  // QX_MAKEDIRECTORYFLAG_EXCLUSIVE an existing directory is success.
  int32_t MakeDirectory(int32_t flags, const CompletionCallback& callback);
  // Deletes the file or the empty directory.
  int32_t Delete(const CompletionCallback& callback);

 private:
  explicit FileRef(QX_Resource resource) : Resource(resource) {}
};

}  // namespace qx

#endif  // QX_FILE_REF_H_
