// Reading and writing one file of a host file system (QXB_FileIO). One
// operation at a time: a call made while another is pending returns
// QX_ERROR_INPROGRESS.

#ifndef QX_FILE_IO_H_
#define QX_FILE_IO_H_

#include <cstdint>

#include "qx/completion_callback.h"
#include "qx/file_ref.h"
#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/resource.h"

namespace qx {

class FileIO : public Resource {
 public:
  FileIO() = default;
  explicit FileIO(const InstanceHandle& instance);

  // Opens the file with QX_FileOpenFlags. A missing file without
  // QX_FILEOPENFLAG_CREATE completes with QX_ERROR_FILENOTFOUND.
  int32_t Open(const FileRef& file_ref, int32_t open_flags,
               const CompletionCallback& callback);
  // Fills `info` (which must stay valid until the callback has run).
  int32_t Query(QX_FileInfo* info, const CompletionCallback& callback);
  // Reads up to `bytes` bytes at `offset`; completes with the count, 0 at
  // the end of the file.
  int32_t Read(int64_t offset, char* buffer, int32_t bytes,
               const CompletionCallback& callback);
  // Writes `bytes` bytes at `offset`; completes with the count written.
  int32_t Write(int64_t offset, const char* buffer, int32_t bytes,
                const CompletionCallback& callback);
  // Closes the file; later operations fail.
  void Close();
};

}  // namespace qx

#endif  // QX_FILE_IO_H_
