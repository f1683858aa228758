// The service's thread abstraction: runnables, mutexes, condition variables
// and joinable threads, made by a Threading object over POSIX threads.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_THREADING_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_THREADING_H_

#include <pthread.h>
#include <sys/time.h>
#include <time.h>

#include <memory>

namespace speech_client_synthesis_service {

class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void Run() = 0;
};

class Mutex {
 public:
  virtual ~Mutex() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

class CondVar {
 public:
  virtual ~CondVar() = default;
  // Waits until signalled (wake-ups without a signal are possible). The
  // caller holds the mutex, which is released while waiting and held again
  // on return.
  virtual void Wait(Mutex* mutex) = 0;
  // As Wait, but gives up `milliseconds` after now; does not say which
  // happened.
  virtual void WaitWithTimeout(Mutex* mutex, int milliseconds) = 0;
  // Wakes one waiter.
  virtual void Signal() = 0;
};

class Thread {
 public:
  virtual ~Thread() = default;
  // Waits for the thread to end; only the first call waits.
  virtual void Join() = 0;
};

class Threading {
 public:
  Threading();
  virtual ~Threading();

  Threading(const Threading&) = delete;
  Threading& operator=(const Threading&) = delete;

  // New objects, owned by the caller.
  virtual Mutex* CreateMutex();
  virtual CondVar* CreateCondVar();
  // Starts a thread that calls runnable->Run(); null (after a log line)
  // when no thread could be started.
  virtual Thread* StartJoinableThread(Runnable* runnable);
  virtual void ThreadSleepMilliseconds(int milliseconds);

 private:
  std::unique_ptr<Mutex> sleep_mutex_;
  std::unique_ptr<CondVar> sleep_cond_var_;
};

class PthreadMutex : public Mutex {
 public:
  PthreadMutex();
  ~PthreadMutex() override;
  void Lock() override;
  void Unlock() override;
  pthread_mutex_t* native() { return &mutex_; }

 private:
  pthread_mutex_t mutex_;
};

// Must be used with PthreadMutex objects only.
class PthreadCondVar : public CondVar {
 public:
  PthreadCondVar();
  ~PthreadCondVar() override;
  void Wait(Mutex* mutex) override;
  void WaitWithTimeout(Mutex* mutex, int milliseconds) override;
  void Signal() override;

 private:
  pthread_cond_t cond_;
};

class PthreadThread : public Thread {
 public:
  explicit PthreadThread(pthread_t thread) : thread_(new pthread_t(thread)) {}
  ~PthreadThread() override;
  void Join() override;

 private:
  std::unique_ptr<pthread_t> thread_;
};

// Holds a mutex for a scope.
class ScopedLock {
 public:
  explicit ScopedLock(Mutex* mutex) : mutex_(mutex) { mutex_->Lock(); }
  ~ScopedLock() { mutex_->Unlock(); }

  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex* mutex_;
};

// The absolute time `milliseconds` after `now` (a time of day), as the
// timed wait takes it.
struct timespec DeadlineAfter(const struct timeval& now, int milliseconds);

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_THREADING_H_
