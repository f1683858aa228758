// Base of the wrappers that hold a reference to one host resource.

#ifndef QX_RESOURCE_H_
#define QX_RESOURCE_H_

#include "qx/qx_types.h"

namespace qx {

class Resource {
 public:
  Resource() = default;
  Resource(const Resource& other);
  Resource& operator=(const Resource& other);
  Resource(Resource&& other) noexcept;
  Resource& operator=(Resource&& other) noexcept;
  virtual ~Resource();

  bool is_null() const { return resource_ == 0; }
  QX_Resource qx_resource() const { return resource_; }

 protected:
  // Takes over one reference that the host handed out (0 makes a null
  // wrapper).
  explicit Resource(QX_Resource resource) : resource_(resource) {}

 private:
  void Clear();

  QX_Resource resource_ = 0;
};

}  // namespace qx

#endif  // QX_RESOURCE_H_
