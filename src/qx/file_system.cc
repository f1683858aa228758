/*
 * Creates a FileSystem resource when the host offers the file system interface and 0 otherwise;
 * Open passes the request and its callback on to the host.
 */
#include "qx/file_system.h"

#include "qx/host.h"

namespace qx {
namespace {

QX_Resource Create(const InstanceHandle& instance, QX_FileSystemType type) {
  Host* host = GetHost();
  if (host == nullptr || !host->HasInterface(QXB_FILESYSTEM_INTERFACE)) {
    return 0;
  }
  return host->CreateFileSystem(instance.qx_instance(), type);
}

}  // namespace

FileSystem::FileSystem(const InstanceHandle& instance, QX_FileSystemType type)
    : Resource(Create(instance, type)) {}

// A FileSystem created while the interface was missing is null and reports QX_ERROR_BADRESOURCE
// here.
int32_t FileSystem::Open(int64_t expected_size,
                         const CompletionCallback& callback) {
  Host* host = GetHost();
  if (host == nullptr) return FinishCall(QX_ERROR_NOINTERFACE, callback);
  if (is_null()) return FinishCall(QX_ERROR_BADRESOURCE, callback);
  return FinishCall(
      host->OpenFileSystem(qx_resource(), expected_size, callback), callback);
}

}  // namespace qx
