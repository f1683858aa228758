/*
 * Forwards URLLoader and URLResponseInfo calls to the host. A missing host, a missing interface or
 * a null wrapper is turned into a fixed result. Asynchronous calls pass every result, early errors
 * included, through FinishCall with the callback. Queries return false, a null Var or a null
 * response instead.
 */
#include "qx/url_loader.h"

#include "qx/host.h"

namespace qx {
namespace {

// Null when there is no host or it lacks QXB_URLLoader; every loader method checks this first.
Host* LoaderHost() {
  Host* host = GetHost();
  if (host == nullptr || !host->HasInterface(QXB_URLLOADER_INTERFACE)) {
    return nullptr;
  }
  return host;
}

// Returns 0 on that failure, so the constructed loader is null and its later calls report
// QX_ERROR_BADRESOURCE.
QX_Resource Create(const InstanceHandle& instance) {
  Host* host = LoaderHost();
  return host == nullptr ? 0 : host->CreateURLLoader(instance.qx_instance());
}

}  // namespace

Var URLResponseInfo::GetProperty(QX_URLResponseProperty property) const {
  Host* host = GetHost();
  // Uses GetHost rather than LoaderHost, so a response's properties can be read whenever any host
  // exists.
  if (host == nullptr || is_null()) return Var();
  return host->GetURLResponseProperty(qx_resource(), property);
}

URLLoader::URLLoader(const InstanceHandle& instance)
    : Resource(Create(instance)) {}

int32_t URLLoader::Open(const URLRequestInfo& request,
                        const CompletionCallback& callback) {
  Host* host = LoaderHost();
  // The interface check comes before the null check, so without the interface even a null loader
  // reports QX_ERROR_NOINTERFACE.
  if (host == nullptr) return FinishCall(QX_ERROR_NOINTERFACE, callback);
  if (is_null()) return FinishCall(QX_ERROR_BADRESOURCE, callback);
  return FinishCall(
      host->OpenURLLoader(qx_resource(), request.qx_resource(), callback),
      callback);
}

int32_t URLLoader::ReadResponseBody(void* buffer, int32_t bytes,
                                    const CompletionCallback& callback) {
  Host* host = LoaderHost();
  if (host == nullptr) return FinishCall(QX_ERROR_NOINTERFACE, callback);
  if (is_null()) return FinishCall(QX_ERROR_BADRESOURCE, callback);
  return FinishCall(
      host->ReadURLResponseBody(qx_resource(), buffer, bytes, callback),
      callback);
}

bool URLLoader::GetDownloadProgress(int64_t* bytes_received,
                                    int64_t* total_bytes) {
  Host* host = LoaderHost();
  if (host == nullptr || is_null()) return false;
  return host->GetURLDownloadProgress(qx_resource(), bytes_received,
                                      total_bytes);
}

URLResponseInfo URLLoader::GetResponseInfo() const {
  Host* host = LoaderHost();
  if (host == nullptr || is_null()) return URLResponseInfo();
  // The private constructor takes over the reference the host hands out for the response.
  return URLResponseInfo(host->GetURLResponseInfo(qx_resource()));
}

void URLLoader::Close() {
  Host* host = LoaderHost();
  // Close keeps the handle; the reference is given back only when the wrapper is destroyed or
  // reassigned.
  if (host != nullptr && !is_null()) host->CloseURLLoader(qx_resource());
}

}  // namespace qx
