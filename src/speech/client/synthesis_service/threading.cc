/*
 * Implements the service's mutexes, condition variables and joinable threads over POSIX threads,
 * with Threading as the factory. Timed waits take an absolute wall-clock deadline that
 * DeadlineAfter computes from gettimeofday. ThreadSleepMilliseconds sleeps by waiting with a
 * timeout on a private mutex and condition variable that nothing signals.
 */
#include "speech/client/synthesis_service/threading.h"

#include <cstdint>
#include <cstring>

#include "speech/client/synthesis_service/logging.h"

namespace speech_client_synthesis_service {
namespace {

const char kLogFile[] = "speech/client/synthesis_service/threading";

void* ThreadStart(void* runnable) {
  // Runs on the new thread, so the runnable must stay alive until Run returns.
  static_cast<Runnable*>(runnable)->Run();
  return nullptr;
}

}  // namespace

struct timespec DeadlineAfter(const struct timeval& now, int milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  // 64-bit, so that any millisecond count fits.
  int64_t total = static_cast<int64_t>(milliseconds) * 1000 + now.tv_usec;
  struct timespec deadline;
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(total / 1000000);
  deadline.tv_nsec = static_cast<long>((total % 1000000) * 1000);  // NOLINT
  return deadline;
}

// PthreadMutex.

PthreadMutex::PthreadMutex() { pthread_mutex_init(&mutex_, nullptr); }

PthreadMutex::~PthreadMutex() { pthread_mutex_destroy(&mutex_); }

void PthreadMutex::Lock() { pthread_mutex_lock(&mutex_); }

void PthreadMutex::Unlock() { pthread_mutex_unlock(&mutex_); }

// PthreadCondVar.

PthreadCondVar::PthreadCondVar() { pthread_cond_init(&cond_, nullptr); }

PthreadCondVar::~PthreadCondVar() { pthread_cond_destroy(&cond_); }

void PthreadCondVar::Wait(Mutex* mutex) {
  // The static cast requires that the mutex is a PthreadMutex.
  pthread_cond_wait(&cond_, static_cast<PthreadMutex*>(mutex)->native());
}

void PthreadCondVar::WaitWithTimeout(Mutex* mutex, int milliseconds) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct timespec deadline = DeadlineAfter(now, milliseconds);
  pthread_cond_timedwait(&cond_, static_cast<PthreadMutex*>(mutex)->native(),
                         &deadline);
}

void PthreadCondVar::Signal() { pthread_cond_signal(&cond_); }

// PthreadThread.

PthreadThread::~PthreadThread() {
  // A thread that was never joined is left to end on its own.
  if (thread_ != nullptr) pthread_detach(*thread_);
}

void PthreadThread::Join() {
  if (thread_ == nullptr) return;
  // Clearing thread_ afterwards makes a second Join return at once and keeps the destructor from
  // detaching a joined thread.
  pthread_join(*thread_, nullptr);
  thread_.reset();
}

// Threading.

Threading::Threading()
    : sleep_mutex_(CreateMutex()), sleep_cond_var_(CreateCondVar()) {}

Threading::~Threading() = default;

Mutex* Threading::CreateMutex() { return new PthreadMutex; }

CondVar* Threading::CreateCondVar() { return new PthreadCondVar; }

Thread* Threading::StartJoinableThread(Runnable* runnable) {
  pthread_t thread;
  // pthread_create returns the error number itself rather than setting errno, hence
  // strerror(error).
  int error = pthread_create(&thread, nullptr, &ThreadStart, runnable);
  if (error != 0) {
    TTS_LOG(kError, kLogFile)
        << "Could not start a thread: " << strerror(error);
    return nullptr;
  }
  return new PthreadThread(thread);
}

void Threading::ThreadSleepMilliseconds(int milliseconds) {
  // Nothing signals this condition variable, so the wait is a sleep; after
  // a wake-up without a signal it waits for the rest of the time.
  struct timeval start;
  gettimeofday(&start, nullptr);
  const struct timespec deadline = DeadlineAfter(start, milliseconds);
  // The timed wait needs its mutex held.
  ScopedLock lock(sleep_mutex_.get());
  for (;;) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    int64_t left_us =
        (static_cast<int64_t>(deadline.tv_sec) - now.tv_sec) * 1000000 +
        (deadline.tv_nsec / 1000 - now.tv_usec);
    if (left_us <= 0) return;
    sleep_cond_var_->WaitWithTimeout(sleep_mutex_.get(),
                                     static_cast<int>((left_us + 999) / 1000));
  }
}

}  // namespace speech_client_synthesis_service
