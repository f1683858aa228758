/*
 * Wraps the host's file operations for FileIO. Each operation finds the host, checks that it
 * offers version 1.1 or 1.0 of the file I/O interface and that the resource is not null, then
 * passes the call on. Every result goes through FinishCall, which abandons the callback unless the
 * result is QX_OK_COMPLETIONPENDING, so the closure of a factory-made callback is freed on an
 * early failure too.
 */
#include "qx/file_io.h"

#include "qx/host.h"

namespace qx {
namespace {

// Null when no host is set or neither interface version is offered; either version is enough.
Host* FileIOHost() {
  Host* host = GetHost();
  if (host == nullptr) return nullptr;
  if (!host->HasInterface(QXB_FILEIO_INTERFACE_1_1) &&
      !host->HasInterface(QXB_FILEIO_INTERFACE_1_0)) {
    return nullptr;
  }
  return host;
}

// 0 is the null resource, so the FileIO stays null without a host or interface.
QX_Resource Create(const InstanceHandle& instance) {
  Host* host = FileIOHost();
  return host == nullptr ? 0 : host->CreateFileIO(instance.qx_instance());
}

}  // namespace

FileIO::FileIO(const InstanceHandle& instance) : Resource(Create(instance)) {}

// Returns from the enclosing method and needs a parameter named callback. The interface is checked
// before the resource, so a null FileIO on a host lacking the interface reports
// QX_ERROR_NOINTERFACE.
#define QX_FILE_IO_PRELUDE_()                                             \
  Host* host = FileIOHost();                                              \
  if (host == nullptr) return FinishCall(QX_ERROR_NOINTERFACE, callback); \
  if (is_null()) return FinishCall(QX_ERROR_BADRESOURCE, callback)

int32_t FileIO::Open(const FileRef& file_ref, int32_t open_flags,
                     const CompletionCallback& callback) {
  QX_FILE_IO_PRELUDE_();
  return FinishCall(host->OpenFileIO(qx_resource(), file_ref.qx_resource(),
                                     open_flags, callback),
                    callback);
}

int32_t FileIO::Query(QX_FileInfo* info, const CompletionCallback& callback) {
  QX_FILE_IO_PRELUDE_();
  return FinishCall(host->QueryFileIO(qx_resource(), info, callback), callback);
}

int32_t FileIO::Read(int64_t offset, char* buffer, int32_t bytes,
                     const CompletionCallback& callback) {
  QX_FILE_IO_PRELUDE_();
  return FinishCall(
      host->ReadFileIO(qx_resource(), offset, buffer, bytes, callback),
      callback);
}

int32_t FileIO::Write(int64_t offset, const char* buffer, int32_t bytes,
                      const CompletionCallback& callback) {
  QX_FILE_IO_PRELUDE_();
  return FinishCall(
      host->WriteFileIO(qx_resource(), offset, buffer, bytes, callback),
      callback);
}

#undef QX_FILE_IO_PRELUDE_

// Takes no callback and quietly does nothing without a host or with a null resource.
void FileIO::Close() {
  Host* host = FileIOHost();
  if (host != nullptr && !is_null()) host->CloseFileIO(qx_resource());
}

}  // namespace qx
