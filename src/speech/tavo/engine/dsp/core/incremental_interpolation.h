// Per-sample linear interpolation between successive values of a float array,
// one segment (values[index] to values[index + 1]) at a time, the segment cut
// into a fixed number of divisions. The F0 track of the embedded excitation
// generators.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_INCREMENTAL_INTERPOLATION_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_INCREMENTAL_INTERPOLATION_H_

#include <cstdint>

namespace speech {
namespace tavo {
namespace dsp {

template <typename T>
class IncrementalLinearInterpolation1D {
 public:
  // Points the interpolator at size values (not owned) from the start.
  void Reset(const T* values, uint32_t size) {
    values_ = values;
    size_ = size;
    index_ = 0;
    divisions_ = 0;
    has_slope_ = false;
    slope_ = 0;
  }

  // The value at step j of the current segment. Before a segment is set, or
  // with the index past the last point, logs an Error and returns 0.
  T Interpolation(unsigned j) const;

  // Sets the slope of the current segment with the divisions, when there is a
  // next point.
  void SetSlope(int32_t divisions);
  // Sets the slope unless it is already the current segment's.
  void CheckSlope(int32_t divisions) {
    if (!has_slope_ || divisions_ != divisions) SetSlope(divisions);
  }
  // Moves to the next segment when there is one.
  void Advance(int32_t divisions);

  uint32_t index() const { return index_; }
  uint32_t size() const { return size_; }
  // Starts the segment at index i (its slope is set at the next check).
  void set_index(uint32_t i) {
    index_ = i;
    has_slope_ = false;
  }

 private:
  const T* values_ = nullptr;
  uint32_t index_ = 0;
  int32_t divisions_ = 0;
  uint32_t size_ = 0;
  bool has_slope_ = false;
  T slope_ = 0;
};

extern template class IncrementalLinearInterpolation1D<float>;

}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_INCREMENTAL_INTERPOLATION_H_
