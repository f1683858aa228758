// The in-process host's URL loading: "file:" URLs and plain paths of this
// machine. Relative paths are resolved against a base directory (itself a
// path or a "file:" URL). Other schemes are not supported.

#ifndef QX_LOCAL_URL_H_
#define QX_LOCAL_URL_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "qx/qx_types.h"
#include "qx/resource_table.h"
#include "qx/var.h"

namespace qx {

// Turns a URL or path into a path of this machine: QX_OK, or
// QX_ERROR_NOTSUPPORTED for a scheme other than "file" or a file URL naming
// another machine, QX_ERROR_BADARGUMENT for an empty URL or a bad "%"
// escape.
int32_t ResolveLocalUrl(const std::string& url, const std::string& base,
                        std::string* path);

class LocalURLRequest : public HostResource {
 public:
  bool SetProperty(QX_URLRequestProperty property, const Var& value);

  struct Properties {
    std::string url;
    std::string method = "GET";
    bool record_download_progress = false;
    bool allow_cross_origin_requests = false;
  };
  Properties properties() const;

 private:
  mutable std::mutex mutex_;
  Properties properties_;
};

class LocalURLResponse : public HostResource {
 public:
  LocalURLResponse(std::string url, int32_t status_code,
                   std::string status_line);
  Var GetProperty(QX_URLResponseProperty property) const;

 private:
  const std::string url_;
  const int32_t status_code_;
  const std::string status_line_;
};

class LocalURLLoader : public HostResource {
 public:
  explicit LocalURLLoader(std::string base) : base_(std::move(base)) {}
  ~LocalURLLoader() override;

  bool BeginOperation();
  void EndOperation();

  // QX_OK or the error to return at once: a loader opens one request once.
  int32_t CheckOpen() const;
  // The result for the completion of Open.
  int32_t Open(const LocalURLRequest::Properties& request);
  // QX_OK or the error to return at once.
  int32_t CheckRead() const;
  // Reads up to `bytes` bytes of the body (at most `piece_bytes` when that
  // is positive); the count, 0 at the end, or an error.
  int32_t Read(void* buffer, int32_t bytes, int32_t piece_bytes);
  bool GetDownloadProgress(int64_t* bytes_received, int64_t* total_bytes) const;
  // The response once Open has succeeded, else null.
  std::shared_ptr<LocalURLResponse> response() const;
  void Close();

 private:
  enum State { kNew, kOpen, kClosed };

  const std::string base_;
  mutable std::mutex mutex_;
  State state_ = kNew;
  bool pending_ = false;
  int fd_ = -1;
  bool record_progress_ = false;
  int64_t total_bytes_ = -1;
  int64_t bytes_received_ = 0;
  std::shared_ptr<LocalURLResponse> response_;
};

}  // namespace qx

#endif  // QX_LOCAL_URL_H_
