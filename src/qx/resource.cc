/*
 * Gives Resource value semantics over host reference counts. Copies take a new reference through
 * the host, moves pass the handle on and set the source to 0, and destruction or reassignment
 * gives one reference back. When GetHost() returns null, no host call is made and only the handle
 * changes.
 */
#include "qx/resource.h"

#include "qx/host.h"

namespace qx {

Resource::Resource(const Resource& other) : resource_(other.resource_) {
  if (resource_ != 0 && GetHost() != nullptr) {
    GetHost()->AddRefResource(resource_);
  }
}

Resource& Resource::operator=(const Resource& other) {
  if (this == &other) return *this;
  // The new reference is taken before Clear drops the old one, so assigning a wrapper that holds
  // the same handle never lets the count fall to zero in between.
  if (other.resource_ != 0 && GetHost() != nullptr) {
    GetHost()->AddRefResource(other.resource_);
  }
  Clear();
  resource_ = other.resource_;
  return *this;
}

Resource::Resource(Resource&& other) noexcept : resource_(other.resource_) {
  other.resource_ = 0;
}

Resource& Resource::operator=(Resource&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  resource_ = other.resource_;
  other.resource_ = 0;
  return *this;
}

Resource::~Resource() { Clear(); }

void Resource::Clear() {
  if (resource_ != 0 && GetHost() != nullptr) {
    GetHost()->ReleaseResource(resource_);
  }
  resource_ = 0;
}

}  // namespace qx
