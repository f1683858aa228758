// One instance of the module: an embedding of it in a page. The page and
// the instance exchange values (string messages) in both directions.

#ifndef QX_INSTANCE_H_
#define QX_INSTANCE_H_

#include <cstdint>

#include "qx/qx_types.h"
#include "qx/var.h"

namespace qx {

class Instance {
 public:
  explicit Instance(QX_Instance instance);
  virtual ~Instance();

  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  QX_Instance qx_instance() const { return instance_; }

  // Runs once after creation with the attributes of the embedding element;
  // false makes the host destroy the instance.
  virtual bool Init(uint32_t argc, const char* argn[], const char* argv[]);

  // A value from the page script; runs on the main thread.
  virtual void HandleMessage(const Var& message);

  // Sends a value to the page script (QXB_Messaging).
  virtual void PostMessage(const Var& message);

 private:
  QX_Instance instance_;
};

// Names the instance that host resources are created for.
class InstanceHandle {
 public:
  InstanceHandle(Instance* instance)  // NOLINT(runtime/explicit)
      : instance_(instance == nullptr ? 0 : instance->qx_instance()) {}
  explicit InstanceHandle(QX_Instance instance) : instance_(instance) {}

  QX_Instance qx_instance() const { return instance_; }

 private:
  QX_Instance instance_;
};

}  // namespace qx

#endif  // QX_INSTANCE_H_
