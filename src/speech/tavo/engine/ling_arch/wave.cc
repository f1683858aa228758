/*
 * Implements Wave's copy-on-write buffer. A view from SharedView points at another wave's Buffer
 * without owning it, and every write path calls MakeOwnBuffer first, so the shared buffer is
 * copied before anything changes.
 */
#include "speech/tavo/engine/ling_arch/wave.h"

#include <algorithm>
#include <utility>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

Wave::Wave() : buffer_(new Buffer), owns_buffer_(true) {}

Wave Wave::SharedView(const Wave& other) {
  Wave view;
  // The default constructor's buffer is freed before the view points at the shared one.
  delete view.buffer_;
  view.buffer_ = other.buffer_;
  view.owns_buffer_ = false;
  return view;
}

Wave::Wave(Wave&& other) noexcept
    : buffer_(std::exchange(other.buffer_, new Buffer)),
      owns_buffer_(std::exchange(other.owns_buffer_, true)) {}

Wave& Wave::operator=(Wave&& other) noexcept {
  if (this != &other) {
    // Swapping hands this wave's old buffer to `other`, whose destructor frees it if owned.
    std::swap(buffer_, other.buffer_);
    std::swap(owns_buffer_, other.owns_buffer_);
  }
  return *this;
}

Wave::~Wave() {
  if (owns_buffer_) delete buffer_;
  buffer_ = nullptr;
  owns_buffer_ = true;
}

void Wave::MakeOwnBuffer() {
  if (owns_buffer_) return;
  // The copy carries both the samples and the sample rate.
  buffer_ = new Buffer(*buffer_);
  owns_buffer_ = true;
}

void Wave::resize(int num_samples, bool /*unused*/) {
  // The check runs before MakeOwnBuffer, so a refused size leaves a view still sharing.
  if (num_samples < 0) {
    TAVO_ERROR("Invalid wave size: %d samples", num_samples);
    return;
  }
  MakeOwnBuffer();
  buffer_->samples.resize(num_samples, 0);
}

void Wave::ZeroFill() {
  MakeOwnBuffer();
  std::fill(buffer_->samples.begin(), buffer_->samples.end(), 0);
}

std::vector<int16_t>* Wave::mutable_samples() {
  MakeOwnBuffer();
  return &buffer_->samples;
}

void Wave::set_sample_rate(int rate) {
  MakeOwnBuffer();
  buffer_->sample_rate = rate;
}

}  // namespace tavo
}  // namespace speech
