// The response to an opened URL request (QXB_URLResponseInfo).

#ifndef QX_URL_RESPONSE_INFO_H_
#define QX_URL_RESPONSE_INFO_H_

#include <cstdint>

#include "qx/qx_types.h"
#include "qx/resource.h"
#include "qx/var.h"

namespace qx {

class URLLoader;

class URLResponseInfo : public Resource {
 public:
  URLResponseInfo() = default;

  Var GetProperty(QX_URLResponseProperty property) const;
  // The resolved URL.
  Var GetURL() const { return GetProperty(QX_URLRESPONSEPROPERTY_URL); }
  // The status code (200 for a body that follows); 0 for a null response.
  int32_t GetStatusCode() const {
    return GetProperty(QX_URLRESPONSEPROPERTY_STATUSCODE).AsInt();
  }

 private:
  friend class URLLoader;
  explicit URLResponseInfo(QX_Resource resource) : Resource(resource) {}
};

}  // namespace qx

#endif  // QX_URL_RESPONSE_INFO_H_
