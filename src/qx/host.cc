/*
 * Holds the process-wide current host, set with SetHost and read by every wrapper through GetHost.
 * It also defines FinishCall, which all wrappers use to release callbacks that will never run, and
 * the name lookup for result codes.
 */
#include "qx/host.h"

#include <atomic>

namespace qx {
namespace {

// Release on store and acquire on load let a thread that sees the pointer also see the host's
// setup done before SetHost.
std::atomic<Host*> current_host{nullptr};

}  // namespace

Host* GetHost() { return current_host.load(std::memory_order_acquire); }

void SetHost(Host* host) {
  current_host.store(host, std::memory_order_release);
}

// Any result other than pending, QX_OK and byte counts included, means the host will never run the
// callback, so Abandon frees what it holds; a pending result leaves it for the host to Run.
int32_t FinishCall(int32_t result, const CompletionCallback& callback) {
  if (result != QX_OK_COMPLETIONPENDING) callback.Abandon();
  return result;
}

const char* QX_ResultName(int32_t result) {
  // Positive results are byte counts (e.g. 512 from a read) and share one name; unlisted negative
  // codes fall through to QX_ERROR_UNKNOWN.
  if (result > 0) return "QX_BYTES";
  switch (result) {
    case QX_OK:
      return "QX_OK";
    case QX_OK_COMPLETIONPENDING:
      return "QX_OK_COMPLETIONPENDING";
    case QX_ERROR_FAILED:
      return "QX_ERROR_FAILED";
    case QX_ERROR_ABORTED:
      return "QX_ERROR_ABORTED";
    case QX_ERROR_BADARGUMENT:
      return "QX_ERROR_BADARGUMENT";
    case QX_ERROR_BADRESOURCE:
      return "QX_ERROR_BADRESOURCE";
    case QX_ERROR_NOINTERFACE:
      return "QX_ERROR_NOINTERFACE";
    case QX_ERROR_NOACCESS:
      return "QX_ERROR_NOACCESS";
    case QX_ERROR_INPROGRESS:
      return "QX_ERROR_INPROGRESS";
    case QX_ERROR_NOTSUPPORTED:
      return "QX_ERROR_NOTSUPPORTED";
    case QX_ERROR_FILENOTFOUND:
      return "QX_ERROR_FILENOTFOUND";
    case QX_ERROR_FILEEXISTS:
      return "QX_ERROR_FILEEXISTS";
    case QX_ERROR_NOTAFILE:
      return "QX_ERROR_NOTAFILE";
    case QX_ERROR_NOSPACE:
      return "QX_ERROR_NOSPACE";
  }
  return "QX_ERROR_UNKNOWN";
}

}  // namespace qx
