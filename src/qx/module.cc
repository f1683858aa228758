/*
 * Keeps a process-wide pointer to the loaded module. InternalInit sets it, and InternalShutdown or
 * destruction clears it only if it still points at that module. The core calls are forwarded to
 * the current host. Without a host, IsMainThread is false and CallOnMainThread abandons the
 * callback instead of scheduling it.
 */
#include "qx/module.h"

#include <atomic>

#include "qx/host.h"

namespace qx {
namespace {

std::atomic<Module*> loaded_module{nullptr};

}  // namespace

bool Core::IsMainThread() {
  Host* host = GetHost();
  return host != nullptr && host->IsMainThread();
}

void Core::CallOnMainThread(int32_t delay_ms,
                            const CompletionCallback& callback,
                            int32_t result) {
  Host* host = GetHost();
  if (host == nullptr) {
    callback.Abandon();
    return;
  }
  host->CallOnMainThread(delay_ms, callback, result);
}

Module::Module() = default;

Module::~Module() {
  Module* self = this;
  // The compare-exchange clears the pointer only when it names this module, so destroying some
  // other module leaves the loaded one in place.
  loaded_module.compare_exchange_strong(self, nullptr);
}

Module* Module::Get() { return loaded_module.load(std::memory_order_acquire); }

bool Module::Init() { return true; }

Core* Module::core() {
  if (!HasInterface(QXB_CORE_INTERFACE)) return nullptr;
  return &core_;
}

bool Module::HasInterface(const char* name) {
  Host* host = GetHost();
  return host != nullptr && host->HasInterface(name);
}

bool Module::InternalInit() {
  // The pointer is stored before Init runs, so Module::Get already returns this module inside
  // Init.
  loaded_module.store(this, std::memory_order_release);
  return Init();
}

void Module::InternalShutdown() {
  Module* self = this;
  loaded_module.compare_exchange_strong(self, nullptr);
}

}  // namespace qx
