// Completion callbacks of asynchronous host operations.
//
// A host operation that returns QX_OK_COMPLETIONPENDING runs its callback
// later, exactly once, on the main thread, with the final result. Any other
// return value is final and the callback never runs; the qx wrappers then
// abandon it, which frees what a factory-made callback holds.
//
// CompletionCallbackFactory<T> binds callbacks to methods of one object:
//
//   factory_.NewCallback(&Loader::OnRead, index)
//
// makes a callback that calls loader->OnRead(result, index). Once the factory
// is destroyed (or CancelAll has run) such callbacks still run, but no longer
// call the method.

#ifndef QX_COMPLETION_CALLBACK_H_
#define QX_COMPLETION_CALLBACK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace qx {

struct CompletionCallback {
  typedef void (*Func)(void* user_data, int32_t result);
  typedef void (*AbandonFunc)(void* user_data);

  enum Flags {
    kRequired = 0,
    // The operation may finish at once, returning its result; the callback
    // then does not run.
    kOptional = 1,
  };

  CompletionCallback() = default;
  CompletionCallback(Func func, void* user_data, int32_t flags = kRequired,
                     AbandonFunc abandon = nullptr)
      : func(func), user_data(user_data), flags(flags), abandon(abandon) {}

  bool is_null() const { return func == nullptr; }
  bool is_optional() const { return (flags & kOptional) != 0; }

  // Runs the callback (the host does this, once).
  void Run(int32_t result) const {
    if (func != nullptr) func(user_data, result);
  }
  // Releases the callback without running it: the operation returned a
  // final result at once.
  void Abandon() const {
    if (abandon != nullptr) abandon(user_data);
  }

  Func func = nullptr;
  void* user_data = nullptr;
  int32_t flags = kRequired;
  AbandonFunc abandon = nullptr;
};

// What a wrapper returns for an operation: the result, after abandoning the
// callback when the result is final.
int32_t FinishCall(int32_t result, const CompletionCallback& callback);

template <typename T>
class CompletionCallbackFactory {
 public:
  explicit CompletionCallbackFactory(T* object)
      : back_(std::make_shared<BackPointer>(object)) {}
  ~CompletionCallbackFactory() { CancelAll(); }

  CompletionCallbackFactory(const CompletionCallbackFactory&) = delete;
  CompletionCallbackFactory& operator=(const CompletionCallbackFactory&) =
      delete;

  // Callbacks made so far no longer call their methods. Called on the main
  // thread only (as the destructor is): callbacks run there too, so no
  // method is halfway through when this returns and the object may go. The
  // lock only orders the pointer's write against a read on another thread.
  void CancelAll() {
    std::lock_guard<std::mutex> lock(back_->mutex);
    back_->object = nullptr;
  }

  template <typename... Params, typename... Args>
  CompletionCallback NewCallback(void (T::*method)(int32_t, Params...),
                                 Args... args) {
    return Make(method, CompletionCallback::kRequired, args...);
  }

  template <typename... Params, typename... Args>
  CompletionCallback NewOptionalCallback(void (T::*method)(int32_t, Params...),
                                         Args... args) {
    return Make(method, CompletionCallback::kOptional, args...);
  }

 private:
  struct BackPointer {
    explicit BackPointer(T* object) : object(object) {}
    std::mutex mutex;
    T* object;
  };
  struct Closure {
    std::shared_ptr<BackPointer> back;
    std::function<void(T*, int32_t)> call;
  };

  template <typename... Params, typename... Args>
  CompletionCallback Make(void (T::*method)(int32_t, Params...), int32_t flags,
                          Args... args) {
    Closure* closure = new Closure;
    closure->back = back_;
    closure->call = [method, args...](T* object, int32_t result) {
      (object->*method)(result, args...);
    };
    return CompletionCallback(&Thunk, closure, flags, &Release);
  }

  static void Thunk(void* user_data, int32_t result) {
    std::unique_ptr<Closure> closure(static_cast<Closure*>(user_data));
    T* object;
    {
      std::lock_guard<std::mutex> lock(closure->back->mutex);
      object = closure->back->object;
    }
    if (object != nullptr) closure->call(object, result);
  }

  static void Release(void* user_data) {
    delete static_cast<Closure*>(user_data);
  }

  std::shared_ptr<BackPointer> back_;
};

}  // namespace qx

#endif  // QX_COMPLETION_CALLBACK_H_
