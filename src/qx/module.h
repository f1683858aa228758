// The module: the plug-in's code as the host loads it, once per process,
// and the host's core services (the main-thread test and calls on the main
// thread).

#ifndef QX_MODULE_H_
#define QX_MODULE_H_

#include <cstdint>

#include "qx/completion_callback.h"
#include "qx/qx_types.h"

namespace qx {

class Host;
class Instance;

// QXB_Core.
class Core {
 public:
  // True on the host's main thread.
  bool IsMainThread();
  // Runs the callback on the main thread after at least `delay_ms`
  // milliseconds, with `result`; callable from any thread.
  void CallOnMainThread(int32_t delay_ms, const CompletionCallback& callback,
                        int32_t result = 0);
};

class Module {
 public:
  Module();
  virtual ~Module();

  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The module the host has loaded, or null.
  static Module* Get();

  // Runs once after loading; false makes the load fail.
  virtual bool Init();
  // Makes the object for a new instance; the host owns it until the
  // instance is destroyed. Null refuses the instance.
  virtual Instance* CreateInstance(QX_Instance instance) = 0;

  // The core interface, or null when the host does not offer it.
  Core* core();
  // True when the host offers the named interface.
  bool HasInterface(const char* name);

  // Called by the host when it loads and unloads the module.
  bool InternalInit();
  void InternalShutdown();

 private:
  Core core_;
};

// What a host calls to make the module (the plug-in defines one).
typedef Module* (*ModuleFactory)();

}  // namespace qx

#endif  // QX_MODULE_H_
