/*
 * Creates request resources and sets their properties through the host. With no host, no
 * QXB_URLRequestInfo interface or a null request, creation gives a null wrapper and every setter
 * returns false.
 */
#include "qx/url_request_info.h"

#include "qx/host.h"

namespace qx {
namespace {

QX_Resource Create(const InstanceHandle& instance) {
  Host* host = GetHost();
  if (host == nullptr || !host->HasInterface(QXB_URLREQUESTINFO_INTERFACE)) {
    return 0;
  }
  return host->CreateURLRequestInfo(instance.qx_instance());
}

}  // namespace

URLRequestInfo::URLRequestInfo(const InstanceHandle& instance)
    : Resource(Create(instance)) {}

bool URLRequestInfo::SetProperty(QX_URLRequestProperty property,
                                 const Var& value) {
  Host* host = GetHost();
  if (host == nullptr || is_null()) return false;
  return host->SetURLRequestProperty(qx_resource(), property, value);
}

}  // namespace qx
