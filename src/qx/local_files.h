// The in-process host's file systems: each is a directory of this machine.
// Paths inside a file system are checked so that no operation reaches
// outside its directory.

#ifndef QX_LOCAL_FILES_H_
#define QX_LOCAL_FILES_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "qx/qx_types.h"
#include "qx/resource_table.h"

namespace qx {

// Checks a path inside a file system and writes its normal form: "/" and
// the components joined by single slashes, without a trailing slash. False
// for a path that does not start with "/" or has a "." or ".." component.
bool NormalizeFileSystemPath(const std::string& path, std::string* normalized);
// The parent of a normal path ("/" for "/" and for "/a").
std::string ParentFileSystemPath(const std::string& normalized);
// The last component of a normal path ("" for "/").
std::string FileSystemBaseName(const std::string& normalized);

// The result code for a C library error number.
int32_t ResultFromErrno(int error);

class LocalFileSystem : public HostResource {
 public:
  LocalFileSystem(QX_FileSystemType type, std::string root);

  QX_FileSystemType type() const { return type_; }

  // Marks the file system as being opened: QX_OK, or the error to return at
  // once when it is open or opening already.
  int32_t BeginOpen();
  // Makes the directory (with its ancestors) and marks the file system
  // open; the result for the completion.
  int32_t FinishOpen();
  // Undoes BeginOpen when the open was abandoned before its work.
  void FinishOpenAborted();
  bool opened() const;

  // The path of this machine for a normal path inside the file system.
  std::string HostPath(const std::string& path) const;

 private:
  enum State { kNew, kOpening, kOpen };

  const QX_FileSystemType type_;
  const std::string root_;
  mutable std::mutex mutex_;
  State state_ = kNew;
};

class LocalFileRef : public HostResource {
 public:
  LocalFileRef(std::shared_ptr<LocalFileSystem> file_system,
               std::string normalized_path);

  const std::shared_ptr<LocalFileSystem>& file_system() const {
    return file_system_;
  }
  const std::string& path() const { return path_; }
  std::string HostPath() const { return file_system_->HostPath(path_); }

  int32_t MakeDirectory(int32_t flags) const;
  int32_t Delete() const;

 private:
  const std::shared_ptr<LocalFileSystem> file_system_;
  const std::string path_;
};

class LocalFileIO : public HostResource {
 public:
  LocalFileIO() = default;
  ~LocalFileIO() override;

  // Marks an operation as pending; false when one is pending already.
  bool BeginOperation();
  void EndOperation();

  // Checks made before an operation starts: QX_OK or the error to return at
  // once.
  int32_t CheckOpen(int32_t open_flags) const;
  int32_t CheckRead() const;
  int32_t CheckWrite() const;
  int32_t CheckQuery() const;

  // The operations; each returns the result for its completion.
  int32_t Open(const LocalFileRef& file_ref, int32_t open_flags);
  int32_t Query(QX_FileInfo* info) const;
  int32_t Read(int64_t offset, char* buffer, int32_t bytes) const;
  int32_t Write(int64_t offset, const char* buffer, int32_t bytes) const;
  void Close();

 private:
  mutable std::mutex mutex_;
  int fd_ = -1;
  int32_t open_flags_ = 0;
  bool closed_ = false;
  bool pending_ = false;
  QX_FileSystemType system_type_ = QX_FILESYSTEMTYPE_INVALID;
};

}  // namespace qx

#endif  // QX_LOCAL_FILES_H_
