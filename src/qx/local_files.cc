/*
 * Maps a file system's paths onto one directory of this machine and carries out the POSIX calls
 * behind file refs and file IOs. Paths are normalized first, which rejects relative forms and "."
 * or ".." components, and HostPath then joins them to the root. LocalFileSystem moves from kNew
 * through kOpening to kOpen under its mutex, and refs and file IOs fail until it is open.
 * LocalFileIO pairs Check* calls, made before an operation starts, with the operation itself, and
 * holds its descriptor under its own mutex; errno values become result codes through
 * ResultFromErrno.
 */
#include "qx/local_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace qx {
namespace {

// Skips the leading slash: "/a/b" gives "a" and "b", while "/" gives nothing because start already
// equals its size.
std::vector<std::string> Components(const std::string& normalized) {
  std::vector<std::string> parts;
  size_t start = 1;
  while (start < normalized.size()) {
    size_t slash = normalized.find('/', start);
    if (slash == std::string::npos) slash = normalized.size();
    parts.push_back(normalized.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// stat follows symbolic links, so a link to a directory counts as one; any stat failure counts as
// not a directory.
bool IsDirectory(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p for a path of this machine.
int32_t MakeDirectories(const std::string& host_path) {
  if (host_path.empty()) return QX_ERROR_BADARGUMENT;
  std::string prefix;
  size_t start = 0;
  // Each prefix ends before a slash and the last is the whole path: "/x/y" gives "", "/x", "/x/y".
  while (start <= host_path.size()) {
    size_t slash = host_path.find('/', start);
    if (slash == std::string::npos) slash = host_path.size();
    prefix = host_path.substr(0, slash);
    start = slash + 1;
    if (prefix.empty()) continue;  // the leading "/" of an absolute path
    // EEXIST passes at every level, even for a file, which is why the final check is needed.
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      return ResultFromErrno(errno);
    }
  }
  return IsDirectory(host_path) ? QX_OK : QX_ERROR_FILEEXISTS;
}

QX_Time SecondsOf(const struct timespec& time) {
  // Fractional seconds: 10 s and 500000000 ns give 10.5.
  return static_cast<QX_Time>(time.tv_sec) + time.tv_nsec / 1e9;
}

}  // namespace

bool NormalizeFileSystemPath(const std::string& path, std::string* normalized) {
  if (path.empty() || path[0] != '/') return false;
  // An embedded NUL would cut the path short at the C library calls.
  if (path.find('\0') != std::string::npos) return false;
  std::string result;
  size_t start = 1;
  // Empty parts from repeated or trailing slashes are skipped, so "//a//b/" becomes "/a/b".
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    // Rejecting these keeps HostPath from climbing above the root directory.
    if (part == "." || part == "..") return false;
    result += '/';
    result += part;
  }
  *normalized = result.empty() ? "/" : result;
  return true;
}

std::string ParentFileSystemPath(const std::string& normalized) {
  size_t slash = normalized.rfind('/');
  // A slash at 0 means a single component, whose parent is the root.
  if (slash == std::string::npos || slash == 0) return "/";
  return normalized.substr(0, slash);
}

std::string FileSystemBaseName(const std::string& normalized) {
  size_t slash = normalized.rfind('/');
  if (slash == std::string::npos) return normalized;
  return normalized.substr(slash + 1);
}

int32_t ResultFromErrno(int error) {
  // ENOTDIR counts as not found because a component of the path is not a directory.
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return QX_ERROR_FILENOTFOUND;
    case EEXIST:
    case ENOTEMPTY:
      return QX_ERROR_FILEEXISTS;
    case EISDIR:
      return QX_ERROR_NOTAFILE;
    case EACCES:
    case EPERM:
    case EROFS:
      return QX_ERROR_NOACCESS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return QX_ERROR_NOSPACE;
    default:
      return QX_ERROR_FAILED;
  }
}

// LocalFileSystem.

LocalFileSystem::LocalFileSystem(QX_FileSystemType type, std::string root)
    : type_(type), root_(std::move(root)) {}

// Only a file system in kNew may start opening; while opening or after success the answer is
// INPROGRESS.
int32_t LocalFileSystem::BeginOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != kNew) return QX_ERROR_INPROGRESS;
  state_ = kOpening;
  return QX_OK;
}

int32_t LocalFileSystem::FinishOpen() {
  // The directory work runs outside the lock; on failure the state returns to kNew, so the open
  // can be tried again.
  int32_t result = root_.empty() ? QX_ERROR_NOACCESS : MakeDirectories(root_);
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = result == QX_OK ? kOpen : kNew;
  return result;
}

void LocalFileSystem::FinishOpenAborted() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only kOpening is undone, so an abort never demotes a file system that has finished opening.
  if (state_ == kOpening) state_ = kNew;
}

bool LocalFileSystem::opened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == kOpen;
}

std::string LocalFileSystem::HostPath(const std::string& path) const {
  if (path == "/") return root_;
  std::string root = root_;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root == "/") return path;
  return root + path;
}

// LocalFileRef.

LocalFileRef::LocalFileRef(std::shared_ptr<LocalFileSystem> file_system,
                           std::string normalized_path)
    : file_system_(std::move(file_system)), path_(std::move(normalized_path)) {}

int32_t LocalFileRef::MakeDirectory(int32_t flags) const {
  // Requires a finished OpenFileSystem, otherwise the generic failure.
  if (!file_system_->opened()) return QX_ERROR_FAILED;
  const bool exclusive = (flags & QX_MAKEDIRECTORYFLAG_EXCLUSIVE) != 0;
  const std::string target = HostPath();
  // An existing directory is success unless EXCLUSIVE demands that it be new.
  if (IsDirectory(target)) return exclusive ? QX_ERROR_FILEEXISTS : QX_OK;
  if ((flags & QX_MAKEDIRECTORYFLAG_WITH_ANCESTORS) != 0) {
    // Every component below the file system's own directory.
    std::string path;
    // One mkdir per component from the root downward: "/a/b" makes root/a, then root/a/b; the root
    // itself was made by FinishOpen.
    for (const std::string& part : Components(path_)) {
      path += "/" + part;
      std::string host_path = file_system_->HostPath(path);
      if (mkdir(host_path.c_str(), 0777) != 0 && errno != EEXIST) {
        return ResultFromErrno(errno);
      }
    }
    // A component that exists as a file passes as EEXIST above, so this check reports it as
    // FILEEXISTS.
    return IsDirectory(target) ? QX_OK : QX_ERROR_FILEEXISTS;
  }
  // Without WITH_ANCESTORS a missing parent gives ENOENT, that is FILENOTFOUND.
  if (mkdir(target.c_str(), 0777) != 0) return ResultFromErrno(errno);
  return QX_OK;
}

int32_t LocalFileRef::Delete() const {
  if (!file_system_->opened()) return QX_ERROR_FAILED;
  // The root of the file system cannot be deleted.
  if (path_ == "/") return QX_ERROR_NOACCESS;
  const std::string target = HostPath();
  struct stat info;
  // lstat does not follow symbolic links, so a link is unlinked rather than its target removed.
  if (lstat(target.c_str(), &info) != 0) return ResultFromErrno(errno);
  int status =
      S_ISDIR(info.st_mode) ? rmdir(target.c_str()) : unlink(target.c_str());
  if (status != 0) {
    // A directory that still holds entries cannot be deleted.
    if (errno == ENOTEMPTY || errno == EEXIST) return QX_ERROR_FAILED;
    return ResultFromErrno(errno);
  }
  return QX_OK;
}

// LocalFileIO.

LocalFileIO::~LocalFileIO() { Close(); }

// Allows one operation per file IO at a time; the caller clears it with EndOperation.
bool LocalFileIO::BeginOperation() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_) return false;
  pending_ = true;
  return true;
}

void LocalFileIO::EndOperation() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = false;
}

int32_t LocalFileIO::CheckOpen(int32_t open_flags) const {
  const int32_t known = QX_FILEOPENFLAG_READ | QX_FILEOPENFLAG_WRITE |
                        QX_FILEOPENFLAG_CREATE | QX_FILEOPENFLAG_TRUNCATE |
                        QX_FILEOPENFLAG_EXCLUSIVE;
  if ((open_flags & ~known) != 0) return QX_ERROR_BADARGUMENT;
  // Rules on the flags: READ or WRITE is required, TRUNCATE needs WRITE and EXCLUSIVE needs
  // CREATE; for example READ|TRUNCATE gives BADARGUMENT.
  if ((open_flags & (QX_FILEOPENFLAG_READ | QX_FILEOPENFLAG_WRITE)) == 0) {
    return QX_ERROR_BADARGUMENT;
  }
  if ((open_flags & QX_FILEOPENFLAG_TRUNCATE) != 0 &&
      (open_flags & QX_FILEOPENFLAG_WRITE) == 0) {
    return QX_ERROR_BADARGUMENT;
  }
  if ((open_flags & QX_FILEOPENFLAG_EXCLUSIVE) != 0 &&
      (open_flags & QX_FILEOPENFLAG_CREATE) == 0) {
    return QX_ERROR_BADARGUMENT;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A file IO opens at most once and never after Close.
  if (fd_ >= 0 || closed_) return QX_ERROR_FAILED;
  return QX_OK;
}

int32_t LocalFileIO::CheckRead() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return QX_ERROR_FAILED;
  // Reading needs the READ flag that the file was opened with.
  if ((open_flags_ & QX_FILEOPENFLAG_READ) == 0) return QX_ERROR_NOACCESS;
  return QX_OK;
}

int32_t LocalFileIO::CheckWrite() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return QX_ERROR_FAILED;
  if ((open_flags_ & QX_FILEOPENFLAG_WRITE) == 0) return QX_ERROR_NOACCESS;
  return QX_OK;
}

int32_t LocalFileIO::CheckQuery() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fd_ < 0 ? QX_ERROR_FAILED : QX_OK;
}

int32_t LocalFileIO::Open(const LocalFileRef& file_ref, int32_t open_flags) {
  if (!file_ref.file_system()->opened()) return QX_ERROR_FAILED;
  // O_CLOEXEC keeps the descriptor out of processes started with exec.
  int flags = O_CLOEXEC;
  const bool read = (open_flags & QX_FILEOPENFLAG_READ) != 0;
  const bool write = (open_flags & QX_FILEOPENFLAG_WRITE) != 0;
  flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  if ((open_flags & QX_FILEOPENFLAG_CREATE) != 0) flags |= O_CREAT;
  if ((open_flags & QX_FILEOPENFLAG_TRUNCATE) != 0) flags |= O_TRUNC;
  if ((open_flags & QX_FILEOPENFLAG_EXCLUSIVE) != 0) flags |= O_EXCL;
  const std::string path = file_ref.HostPath();
  // New files get mode 0666, reduced by the process umask.
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return ResultFromErrno(errno);
  struct stat info;
  // Directories and other files that are not regular are refused after opening, and their
  // descriptor is closed.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return QX_ERROR_NOTAFILE;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Rechecked under the lock because open ran unlocked; a Close or another Open in between wins,
  // and this descriptor is dropped.
  if (fd_ >= 0 || closed_) {
    close(fd);
    return QX_ERROR_FAILED;
  }
  fd_ = fd;
  open_flags_ = open_flags;
  system_type_ = file_ref.file_system()->type();
  return QX_OK;
}

int32_t LocalFileIO::Query(QX_FileInfo* info) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return QX_ERROR_FAILED;
  struct stat status;
  if (fstat(fd_, &status) != 0) return ResultFromErrno(errno);
  info->size = status.st_size;
  info->type = S_ISREG(status.st_mode)   ? QX_FILETYPE_REGULAR
               : S_ISDIR(status.st_mode) ? QX_FILETYPE_DIRECTORY
                                         : QX_FILETYPE_OTHER;
  info->system_type = system_type_;
  // st_ctim is the time of the last status change, reported here as the creation time.
  info->creation_time = SecondsOf(status.st_ctim);
  info->last_access_time = SecondsOf(status.st_atim);
  info->last_modified_time = SecondsOf(status.st_mtim);
  return QX_OK;
}

int32_t LocalFileIO::Read(int64_t offset, char* buffer, int32_t bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return QX_ERROR_FAILED;
  int32_t total = 0;
  // Loops until all bytes are read or end of file: asking for 100 bytes at offset 90 of a 120-byte
  // file returns 30.
  while (total < bytes) {
    ssize_t n = pread(fd_, buffer + total, bytes - total, offset + total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EINTR retries; after a partial read the count so far is returned and the error is dropped.
      return total > 0 ? total : ResultFromErrno(errno);
    }
    if (n == 0) break;
    total += static_cast<int32_t>(n);
  }
  return total;
}

int32_t LocalFileIO::Write(int64_t offset, const char* buffer,
                           int32_t bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return QX_ERROR_FAILED;
  int32_t total = 0;
  while (total < bytes) {
    ssize_t n = pwrite(fd_, buffer + total, bytes - total, offset + total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // As in Read, a partial write returns its count, and an error with nothing written returns
      // the mapped code.
      return total > 0 ? total : ResultFromErrno(errno);
    }
    total += static_cast<int32_t>(n);
  }
  return total;
}

void LocalFileIO::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // closed_ stays true, so a later CheckOpen or Open fails; repeated calls, including the
  // destructor's, do nothing more.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  closed_ = true;
}

}  // namespace qx
