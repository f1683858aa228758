/*
 * Default instance behavior: Init accepts every embedding, HandleMessage ignores the value, and
 * PostMessage forwards to the host.
 */
#include "qx/instance.h"

#include "qx/host.h"

namespace qx {

Instance::Instance(QX_Instance instance) : instance_(instance) {}

Instance::~Instance() = default;

bool Instance::Init(uint32_t /*argc*/, const char* /*argn*/[],
                    const char* /*argv*/[]) {
  return true;
}

void Instance::HandleMessage(const Var& /*message*/) {}

void Instance::PostMessage(const Var& message) {
  Host* host = GetHost();
  // Without a host, or when the host lacks the messaging interface, the message is dropped
  // silently.
  if (host == nullptr || !host->HasInterface(QXB_MESSAGING_INTERFACE)) return;
  host->PostMessage(instance_, message);
}

}  // namespace qx
