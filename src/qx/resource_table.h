// The in-process host's table of resources: reference counted handles to
// host objects.

#ifndef QX_RESOURCE_TABLE_H_
#define QX_RESOURCE_TABLE_H_

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "qx/qx_types.h"

namespace qx {

// Base of every object behind a resource handle.
class HostResource {
 public:
  virtual ~HostResource() = default;
};

class ResourceTable {
 public:
  // Enters the object with one reference; returns its new handle. Handles
  // are unique in the process, so a wrapper that outlived its host never
  // names a resource of a later one.
  QX_Resource Add(std::shared_ptr<HostResource> object);
  // False for an unknown handle.
  bool AddRef(QX_Resource resource);
  // Drops one reference. When it was the last one, the entry is removed and
  // the object is returned so that the caller destroys it outside the
  // table's lock.
  std::shared_ptr<HostResource> Release(QX_Resource resource);

  template <typename T>
  std::shared_ptr<T> Get(QX_Resource resource) const {
    return std::dynamic_pointer_cast<T>(GetAny(resource));
  }
  // Every live object of type T.
  template <typename T>
  std::vector<std::shared_ptr<T>> All() const {
    std::vector<std::shared_ptr<T>> result;
    for (const std::shared_ptr<HostResource>& object : Snapshot()) {
      std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
      if (typed != nullptr) result.push_back(typed);
    }
    return result;
  }

  // Removes every entry and returns the objects for the caller to destroy.
  std::vector<std::shared_ptr<HostResource>> Clear();

  size_t size() const;

 private:
  struct Entry {
    int references;
    std::shared_ptr<HostResource> object;
  };

  std::shared_ptr<HostResource> GetAny(QX_Resource resource) const;
  std::vector<std::shared_ptr<HostResource>> Snapshot() const;

  mutable std::mutex mutex_;
  std::map<QX_Resource, Entry> entries_;
};

}  // namespace qx

#endif  // QX_RESOURCE_TABLE_H_
