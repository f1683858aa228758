// Wave: 16-bit audio samples with their sample rate.
//
// A wave either owns its sample buffer or shares another wave's buffer
// (copy on write): the first write through resize, ZeroFill or
// mutable_samples gives it a copy of its own, so the other wave keeps its
// samples. A shared buffer must outlive the waves that share it until they
// write.

#ifndef SPEECH_TAVO_ENGINE_LING_ARCH_WAVE_H_
#define SPEECH_TAVO_ENGINE_LING_ARCH_WAVE_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {

class Wave {
 public:
  static constexpr int kDefaultSampleRate = 16000;

  // No samples, 16000 Hz, owning its buffer.
  Wave();
  // A wave that shares `other`'s buffer until its first write.
  static Wave SharedView(const Wave& other);
  Wave(Wave&& other) noexcept;
  Wave& operator=(Wave&& other) noexcept;
  Wave(const Wave&) = delete;
  Wave& operator=(const Wave&) = delete;
  ~Wave();

  // Sets the sample count to `num_samples` (new samples 0); the flag has no
  // effect. A negative count is an error and changes nothing.
  void resize(int num_samples, bool unused = false);
  // Sets every sample to 0.
  void ZeroFill();

  const std::vector<int16_t>& samples() const { return buffer_->samples; }
  // The samples for writing (takes a copy first when shared).
  std::vector<int16_t>* mutable_samples();
  int num_samples() const { return static_cast<int>(buffer_->samples.size()); }
  int16_t operator[](int i) const { return buffer_->samples[i]; }
  int sample_rate() const { return buffer_->sample_rate; }
  void set_sample_rate(int rate);
  bool owns_buffer() const { return owns_buffer_; }

 private:
  struct Buffer {
    std::vector<int16_t> samples;
    int sample_rate = kDefaultSampleRate;
  };

  // Gives a sharing wave a copy of the buffer of its own.
  void MakeOwnBuffer();

  Buffer* buffer_;
  bool owns_buffer_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_LING_ARCH_WAVE_H_
