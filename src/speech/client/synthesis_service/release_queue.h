// Objects whose destruction takes long (the linguistic structures of a
// stopped request: many small allocations) destroyed on a thread of their
// own, so that the thread that hands them over goes on at once.
//
// At most one object waits while another is being destroyed: when both
// places are taken, Release destroys the object in the caller, so that the
// memory held for destruction stays bounded. The thread starts at the first
// Release; the destructor destroys what still waits and joins it.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_RELEASE_QUEUE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_RELEASE_QUEUE_H_

#include <memory>
#include <utility>

#include "speech/client/synthesis_service/threading.h"

namespace speech_client_synthesis_service {

class ReleaseQueue : private Runnable {
 public:
  // `threading` is not owned and outlives the queue.
  explicit ReleaseQueue(Threading* threading);
  ~ReleaseQueue() override;

  ReleaseQueue(const ReleaseQueue&) = delete;
  ReleaseQueue& operator=(const ReleaseQueue&) = delete;

  template <typename T>
  void Release(std::unique_ptr<T> object) {
    if (object != nullptr) {
      Add(std::unique_ptr<Item>(new Held<T>(std::move(object))));
    }
  }

  // Waits until nothing waits or is being destroyed (before what the
  // objects may refer to goes away).
  void WaitUntilEmpty();

 private:
  struct Item {
    virtual ~Item() = default;
  };
  template <typename T>
  struct Held : Item {
    explicit Held(std::unique_ptr<T> o) : object(std::move(o)) {}
    std::unique_ptr<T> object;
  };

  void Add(std::unique_ptr<Item> item);
  void Run() override;

  Threading* const threading_;
  const std::unique_ptr<Mutex> mutex_;
  const std::unique_ptr<CondVar> work_;  // something waits, or the end
  const std::unique_ptr<CondVar> done_;  // an object was destroyed
  // Guarded by mutex_.
  std::unique_ptr<Item> waiting_;
  bool destroying_ = false;
  bool ending_ = false;
  std::unique_ptr<Thread> thread_;  // set once, under mutex_
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_RELEASE_QUEUE_H_
