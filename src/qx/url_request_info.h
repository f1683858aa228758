// A URL request to be opened by a URLLoader (QXB_URLRequestInfo).

#ifndef QX_URL_REQUEST_INFO_H_
#define QX_URL_REQUEST_INFO_H_

#include <string>

#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/resource.h"
#include "qx/var.h"

namespace qx {

class URLRequestInfo : public Resource {
 public:
  URLRequestInfo() = default;
  explicit URLRequestInfo(const InstanceHandle& instance);

  // Sets one property; false when the value has the wrong type or the host
  // refuses it.
  bool SetProperty(QX_URLRequestProperty property, const Var& value);

  bool SetURL(const std::string& url) {
    return SetProperty(QX_URLREQUESTPROPERTY_URL, Var(url));
  }
  bool SetMethod(const std::string& method) {
    return SetProperty(QX_URLREQUESTPROPERTY_METHOD, Var(method));
  }
  bool SetRecordDownloadProgress(bool enable) {
    return SetProperty(QX_URLREQUESTPROPERTY_RECORDDOWNLOADPROGRESS,
                       Var(enable));
  }
  bool SetAllowCrossOriginRequests(bool enable) {
    return SetProperty(QX_URLREQUESTPROPERTY_ALLOWCROSSORIGINREQUESTS,
                       Var(enable));
  }
};

}  // namespace qx

#endif  // QX_URL_REQUEST_INFO_H_
