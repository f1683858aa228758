/*
 * Wraps the host's file reference calls for FileRef, accepting either version of the interface.
 * Without a host or with a null reference, the getters return an empty Var or a null FileRef, and
 * the asynchronous operations return an error through FinishCall, which releases their callback.
 */
#include "qx/file_ref.h"

#include "qx/host.h"

namespace qx {
namespace {

Host* FileRefHost() {
  Host* host = GetHost();
  if (host == nullptr) return nullptr;
  if (!host->HasInterface(QXB_FILEREF_INTERFACE_1_1) &&
      !host->HasInterface(QXB_FILEREF_INTERFACE_1_0)) {
    return nullptr;
  }
  return host;
}

}  // namespace

// Stays null without a host, with a null file system or a null path; otherwise it takes whatever
// resource the host returns, null included.
FileRef::FileRef(const FileSystem& file_system, const char* path) {
  Host* host = FileRefHost();
  if (host == nullptr || file_system.is_null() || path == nullptr) return;
  *this = FileRef(host->CreateFileRef(file_system.qx_resource(), path));
}

Var FileRef::GetName() const {
  Host* host = FileRefHost();
  if (host == nullptr || is_null()) return Var();
  return host->GetFileRefName(qx_resource());
}

Var FileRef::GetPath() const {
  Host* host = FileRefHost();
  if (host == nullptr || is_null()) return Var();
  return host->GetFileRefPath(qx_resource());
}

FileRef FileRef::GetParent() const {
  Host* host = FileRefHost();
  if (host == nullptr || is_null()) return FileRef();
  return FileRef(host->GetFileRefParent(qx_resource()));
}

// QX_ERROR_NOINTERFACE is checked before QX_ERROR_BADRESOURCE, as in every operation here.
int32_t FileRef::MakeDirectory(int32_t flags,
                               const CompletionCallback& callback) {
  Host* host = FileRefHost();
  if (host == nullptr) return FinishCall(QX_ERROR_NOINTERFACE, callback);
  if (is_null()) return FinishCall(QX_ERROR_BADRESOURCE, callback);
  return FinishCall(host->MakeDirectory(qx_resource(), flags, callback),
                    callback);
}

int32_t FileRef::Delete(const CompletionCallback& callback) {
  Host* host = FileRefHost();
  if (host == nullptr) return FinishCall(QX_ERROR_NOINTERFACE, callback);
  if (is_null()) return FinishCall(QX_ERROR_BADRESOURCE, callback);
  return FinishCall(host->DeleteFileRef(qx_resource(), callback), callback);
}

}  // namespace qx
