/*
 * Keeps a map from handle to reference count and shared object, guarded by one mutex. Handles come
 * from a process-wide atomic counter starting at 1, so 0 is never issued. Release and Clear hand
 * objects back instead of destroying them under the lock.
 */
#include "qx/resource_table.h"

#include <atomic>
#include <utility>

namespace qx {
namespace {

std::atomic<QX_Resource> next_resource{1};

}  // namespace

QX_Resource ResourceTable::Add(std::shared_ptr<HostResource> object) {
  if (object == nullptr) return 0;
  // The counter is read before the lock is taken; because it is atomic, concurrent Adds still get
  // distinct handles.
  QX_Resource resource = next_resource++;
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[resource] = Entry{1, std::move(object)};
  return resource;
}

bool ResourceTable::AddRef(QX_Resource resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(resource);
  if (it == entries_.end()) return false;
  ++it->second.references;
  return true;
}

std::shared_ptr<HostResource> ResourceTable::Release(QX_Resource resource) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(resource);
  if (it == entries_.end()) return nullptr;
  // Example: after Add and one AddRef the count is 2. The first Release leaves 1 and returns null;
  // the second removes the entry and returns the object.
  if (--it->second.references > 0) return nullptr;
  std::shared_ptr<HostResource> object = std::move(it->second.object);
  entries_.erase(it);
  return object;
}

std::shared_ptr<HostResource> ResourceTable::GetAny(
    QX_Resource resource) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(resource);
  // Returns a copy of the shared pointer, so the object stays alive for the caller even if a
  // Release removes the entry meanwhile.
  return it == entries_.end() ? nullptr : it->second.object;
}

std::vector<std::shared_ptr<HostResource>> ResourceTable::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<HostResource>> objects;
  objects.reserve(entries_.size());
  // Copies the pointers under the lock so that All can do its casts without holding it.
  for (const auto& entry : entries_) objects.push_back(entry.second.object);
  return objects;
}

std::vector<std::shared_ptr<HostResource>> ResourceTable::Clear() {
  std::vector<std::shared_ptr<HostResource>> objects;
  std::lock_guard<std::mutex> lock(mutex_);
  // Reference counts are ignored here: every entry goes whatever its count, and a later AddRef or
  // Release of those handles finds nothing.
  for (auto& entry : entries_)
    objects.push_back(std::move(entry.second.object));
  entries_.clear();
  return objects;
}

size_t ResourceTable::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace qx
