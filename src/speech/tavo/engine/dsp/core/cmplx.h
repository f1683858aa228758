// Complex values and counted arrays of them, the argument types of the FFTs.
//
// An array of cmplx<T> is a contiguous run of interleaved (real, imaginary)
// pairs, so a complex_vector's float storage can be handed to the transforms
// as cmplx<float>*.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_CMPLX_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_CMPLX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {

template <typename T>
struct cmplx {
  T re;
  T im;
};

// `count` complex values stored as 2 x count interleaved T values. The
// storage always holds exactly 2 x size() values.
template <typename T>
class complex_vector {
 public:
  complex_vector() = default;
  explicit complex_vector(unsigned count)
      : count_(count), storage_(2 * static_cast<size_t>(count)) {}

  unsigned size() const { return count_; }

  // Keeps the leading values; new values are 0.
  void resize(unsigned count) {
    storage_.resize(2 * static_cast<size_t>(count));
    count_ = count;
  }

  // If n exceeds the count, appends zeros up to n values; else does nothing.
  void zeroPad(unsigned n) {
    if (n <= count_) return;
    std::vector<T> padded(2 * static_cast<size_t>(n), T(0));
    for (size_t i = 0; i < storage_.size(); ++i) padded[i] = storage_[i];
    storage_.swap(padded);
    count_ = n;
  }

  cmplx<T>* data() { return reinterpret_cast<cmplx<T>*>(storage_.data()); }
  const cmplx<T>* data() const {
    return reinterpret_cast<const cmplx<T>*>(storage_.data());
  }
  cmplx<T>& operator[](unsigned k) { return data()[k]; }
  const cmplx<T>& operator[](unsigned k) const { return data()[k]; }

  // The interleaved values: real part of value k at 2k, imaginary at 2k+1.
  T* floats() { return storage_.data(); }
  const T* floats() const { return storage_.data(); }

 private:
  uint32_t count_ = 0;
  std::vector<T> storage_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_CMPLX_H_
