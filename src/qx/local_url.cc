/*
 * Turns "file:" URLs and plain paths into local paths, and serves the named file as a GET response
 * read straight from a file descriptor. ResolveLocalUrl strips the scheme, the host and any query
 * or fragment, percent-decodes the rest, and joins a relative path to the base, which is resolved
 * the same way. LocalURLRequest keeps its properties under a mutex. LocalURLLoader::Open takes a
 * copy of them, opens the file and moves from kNew to kOpen. Read then returns successive pieces
 * of the body, and Close moves the loader to kClosed from any state. BeginOperation and
 * EndOperation allow one pending call, while CheckOpen and CheckRead give the immediate result.
 */
#include "qx/local_url.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <utility>

#include "qx/local_files.h"

namespace qx {
namespace {

// The scheme of a URL ("file", "http", ...) or "" for a plain path.
std::string SchemeOf(const std::string& url) {
  // A scheme needs a leading letter followed by letters, digits, '+', '-' or '.' up to the first
  // colon. So "File:/a" gives "file", while "/a:b" and "a/b:c" give "" and are treated as plain
  // paths.
  if (url.empty() || !isalpha(static_cast<unsigned char>(url[0]))) return "";
  for (size_t i = 1; i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c == ':') {
      std::string scheme = url.substr(0, i);
      for (char& s : scheme) s = static_cast<char>(tolower(s));
      return scheme;
    }
    if (!isalnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  return "";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool PercentDecode(const std::string& text, std::string* decoded) {
  decoded->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded->push_back(text[i]);
      continue;
    }
    // A '%' needs two hex digits after it. "%2F" becomes '/', while a trailing "%4" or "%zz" fails
    // the whole decode.
    int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    char c = static_cast<char>(high * 16 + low);
    // An escaped NUL is refused, so the decoded path holds no byte that open() would read as its
    // end.
    if (c == '\0') return false;
    decoded->push_back(c);
    i += 2;
  }
  return true;
}

// The path part of a "file:" URL (after the scheme), decoded.
int32_t FileUrlPath(const std::string& rest, std::string* path) {
  std::string body = rest;
  // The query and fragment are cut off before decoding, so an escaped "%3F" stays in the path as a
  // literal '?'.
  size_t end = body.find_first_of("?#");
  if (end != std::string::npos) body.resize(end);
  if (body.compare(0, 2, "//") == 0) {
    size_t slash = body.find('/', 2);
    std::string authority = body.substr(
        2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!authority.empty() && authority != "localhost") {
      return QX_ERROR_NOTSUPPORTED;
    }
    body = slash == std::string::npos ? "/" : body.substr(slash);
  }
  if (!PercentDecode(body, path)) return QX_ERROR_BADARGUMENT;
  // A body that is empty, such as "file:" or "file:?x", is refused.
  if (path->empty()) return QX_ERROR_BADARGUMENT;
  return QX_OK;
}

}  // namespace

int32_t ResolveLocalUrl(const std::string& url, const std::string& base,
                        std::string* path) {
  // Refusing an embedded NUL here keeps the result usable as a C string.
  if (url.empty() || url.find('\0') != std::string::npos) {
    return QX_ERROR_BADARGUMENT;
  }
  std::string scheme = SchemeOf(url);
  std::string local;
  if (scheme.empty()) {
    local = url;
  } else if (scheme == "file") {
    // The scheme matched without regard to case, so "FILE:" is also five characters long.
    int32_t result = FileUrlPath(url.substr(5), &local);
    if (result != QX_OK) return result;
  } else {
    return QX_ERROR_NOTSUPPORTED;
  }
  if (local[0] != '/') {
    std::string directory;
    if (!base.empty()) {
      int32_t result = ResolveLocalUrl(base, "", &directory);
      if (result != QX_OK) return result;
    }
    if (directory.empty()) directory = ".";
    if (directory.back() != '/') directory += '/';
    local = directory + local;
  }
  *path = local;
  return QX_OK;
}

// LocalURLRequest.

bool LocalURLRequest::SetProperty(QX_URLRequestProperty property,
                                  const Var& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A value of the wrong type, or any other property, returns false and leaves the stored
  // properties as they were.
  switch (property) {
    case QX_URLREQUESTPROPERTY_URL:
      if (!value.is_string()) return false;
      properties_.url = value.AsString();
      return true;
    case QX_URLREQUESTPROPERTY_METHOD:
      if (!value.is_string()) return false;
      properties_.method = value.AsString();
      return true;
    case QX_URLREQUESTPROPERTY_RECORDDOWNLOADPROGRESS:
      if (!value.is_bool()) return false;
      properties_.record_download_progress = value.AsBool();
      return true;
    case QX_URLREQUESTPROPERTY_ALLOWCROSSORIGINREQUESTS:
      if (!value.is_bool()) return false;
      properties_.allow_cross_origin_requests = value.AsBool();
      return true;
  }
  return false;
}

// A copy is returned under the lock, so a loader opening the request sees one consistent set of
// values even if SetProperty runs at the same time.
LocalURLRequest::Properties LocalURLRequest::properties() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return properties_;
}

// LocalURLResponse.

LocalURLResponse::LocalURLResponse(std::string url, int32_t status_code,
                                   std::string status_line)
    : url_(std::move(url)),
      status_code_(status_code),
      status_line_(std::move(status_line)) {}

// Any property not handled here gives a default-constructed Var.
Var LocalURLResponse::GetProperty(QX_URLResponseProperty property) const {
  switch (property) {
    case QX_URLRESPONSEPROPERTY_URL:
      return Var(url_);
    case QX_URLRESPONSEPROPERTY_STATUSCODE:
      return Var(status_code_);
    case QX_URLRESPONSEPROPERTY_STATUSLINE:
      return Var(status_line_);
  }
  return Var();
}

// LocalURLLoader.

LocalURLLoader::~LocalURLLoader() { Close(); }

// Returns false while another operation is pending. Each true result must be paired with
// EndOperation, or every later call is refused.
bool LocalURLLoader::BeginOperation() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_) return false;
  pending_ = true;
  return true;
}

void LocalURLLoader::EndOperation() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = false;
}

int32_t LocalURLLoader::CheckOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == kNew ? QX_OK : QX_ERROR_FAILED;
}

// The path is resolved and the file opened and checked before the lock is taken. The state is then
// checked again under the lock, so a Close that came in the meantime turns the result into
// QX_ERROR_ABORTED and the new descriptor is closed.
int32_t LocalURLLoader::Open(const LocalURLRequest::Properties& request) {
  if (request.method != "GET") return QX_ERROR_NOTSUPPORTED;
  std::string path;
  int32_t result = ResolveLocalUrl(request.url, base_, &path);
  if (result != QX_OK) return result;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno);
  struct stat info;
  // A directory or any other non-regular file is refused as QX_ERROR_NOTAFILE, and so is a failed
  // fstat.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return QX_ERROR_NOTAFILE;
  }
  std::string resolved = path[0] == '/' ? "file://" + path : path;
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != kNew) {
    close(fd);
    return QX_ERROR_ABORTED;
  }
  state_ = kOpen;
  fd_ = fd;
  record_progress_ = request.record_download_progress;
  // The total is the file's size when it was opened.
  total_bytes_ = info.st_size;
  bytes_received_ = 0;
  response_ = std::make_shared<LocalURLResponse>(resolved, 200, "OK");
  return QX_OK;
}

int32_t LocalURLLoader::CheckRead() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == kOpen ? QX_OK : QX_ERROR_FAILED;
}

int32_t LocalURLLoader::Read(void* buffer, int32_t bytes, int32_t piece_bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != kOpen) return QX_ERROR_ABORTED;
  // A positive piece_bytes caps each read. For example, bytes 4096 with piece_bytes 1000 reads at
  // most 1000.
  if (piece_bytes > 0 && bytes > piece_bytes) bytes = piece_bytes;
  for (;;) {
    ssize_t n = read(fd_, buffer, bytes);
    // A read interrupted by a signal is retried rather than reported. Any other failure is mapped
    // from errno, and 0 means the end of the file.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ResultFromErrno(errno);
    bytes_received_ += n;
    return static_cast<int32_t>(n);
  }
}

// Returns false when the request did not ask for progress. Either output pointer may be null to
// skip that value.
bool LocalURLLoader::GetDownloadProgress(int64_t* bytes_received,
                                         int64_t* total_bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!record_progress_) return false;
  if (bytes_received != nullptr) *bytes_received = bytes_received_;
  if (total_bytes != nullptr) *total_bytes = total_bytes_;
  return true;
}

std::shared_ptr<LocalURLResponse> LocalURLLoader::response() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return response_;
}

void LocalURLLoader::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The descriptor is reset to -1, so a second Close, such as the destructor's after an explicit
  // one, closes nothing again.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  state_ = kClosed;
}

}  // namespace qx
