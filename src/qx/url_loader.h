// Fetches the body of one URL request (QXB_URLLoader): Open, then
// ReadResponseBody until it gives 0 (the end of the body).

#ifndef QX_URL_LOADER_H_
#define QX_URL_LOADER_H_

#include <cstdint>

#include "qx/completion_callback.h"
#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/resource.h"
#include "qx/url_request_info.h"
#include "qx/url_response_info.h"

namespace qx {

class URLLoader : public Resource {
 public:
  URLLoader() = default;
  explicit URLLoader(const InstanceHandle& instance);

  // Starts the request; completes once the response has arrived (or with
  // an error when the URL cannot be fetched).
  int32_t Open(const URLRequestInfo& request,
               const CompletionCallback& callback);
  // Reads up to `bytes` bytes of the body into `buffer`; completes with the
  // count, 0 at the end of the body. With an optional callback the call may
  // return the count at once.
  int32_t ReadResponseBody(void* buffer, int32_t bytes,
                           const CompletionCallback& callback);
  // Bytes received so far and the body's length (-1 when unknown); false
  // unless the request asked to record download progress.
  bool GetDownloadProgress(int64_t* bytes_received, int64_t* total_bytes);
  // The response, null before Open has completed.
  URLResponseInfo GetResponseInfo() const;
  // Cancels the load; later reads fail.
  void Close();
};

}  // namespace qx

#endif  // QX_URL_LOADER_H_
