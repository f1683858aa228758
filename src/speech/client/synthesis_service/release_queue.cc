/*
 * Hands objects to a worker thread, started on the first Add, which destroys them one at a time
 * outside the lock. waiting_ is the only slot. destroying_ marks the destruction in progress, and
 * done_ wakes WaitUntilEmpty after each one.
 */
#include "speech/client/synthesis_service/release_queue.h"

namespace speech_client_synthesis_service {

ReleaseQueue::ReleaseQueue(Threading* threading)
    : threading_(threading),
      mutex_(threading->CreateMutex()),
      work_(threading->CreateCondVar()),
      done_(threading->CreateCondVar()) {}

ReleaseQueue::~ReleaseQueue() {
  {
    ScopedLock lock(mutex_.get());
    ending_ = true;
    work_->Signal();
  }
  // Run still destroys a waiting object after ending_ is set, then leaves.
  if (thread_ != nullptr) thread_->Join();
  waiting_.reset();
}

void ReleaseQueue::Add(std::unique_ptr<Item> item) {
  {
    ScopedLock lock(mutex_.get());
    if (thread_ == nullptr && !ending_) {
      thread_.reset(threading_->StartJoinableThread(this));
    }
    if (thread_ != nullptr && waiting_ == nullptr && !ending_) {
      waiting_ = std::move(item);
      work_->Signal();
      return;
    }
  }
  // No thread, or both places taken: destroyed here.
  item.reset();
}

void ReleaseQueue::WaitUntilEmpty() {
  ScopedLock lock(mutex_.get());
  while (waiting_ != nullptr || destroying_) done_->Wait(mutex_.get());
}

void ReleaseQueue::Run() {
  mutex_->Lock();
  for (;;) {
    while (waiting_ == nullptr && !ending_) work_->Wait(mutex_.get());
    if (waiting_ == nullptr) break;
    std::unique_ptr<Item> item = std::move(waiting_);
    destroying_ = true;
    // Unlocked while destroying, so Add and WaitUntilEmpty are not held up.
    mutex_->Unlock();
    item.reset();
    mutex_->Lock();
    destroying_ = false;
    done_->Signal();
  }
  mutex_->Unlock();
}

}  // namespace speech_client_synthesis_service
