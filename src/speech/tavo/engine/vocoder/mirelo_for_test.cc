#include "speech/tavo/engine/vocoder/mirelo_for_test.h"

namespace speech {
namespace tavo {
namespace vocoder {

MireloDriverForTest::MireloDriverForTest(float fs, int frame_shift, bool bands)
    : fs_(fs) {
  if (bands) {
    sampler_ = std::make_unique<
        SpectralSamplerForMcepWithBandAperiodicities<float, Random>>();
  } else {
    sampler_ = std::make_unique<SpectralSamplerForMcep<float, Random>>();
  }
  ok_ = sampler_->Initialize(fs, 640, 64) && frame_shift > 0;
  processor_.Initialize(fs, frame_shift);
  engine_.Initialize(0);
}

bool MireloDriverForTest::Push(const std::vector<float>& mcep,
                               const std::vector<float>& ap, float f0) {
  ++counter_;
  auto* frame = new Frame;
  frame->Initialize(fs_, static_cast<float>(counter_), mcep, ap, f0);
  if (frame->f0 == 0) {
    processor_.voiced_duration = 0;
  } else {
    processor_.voiced_duration += processor_.frame_shift();
  }
  frame->voiced_duration = processor_.voiced_duration;
  if (ring_.IsFull()) {
    delete frame;
    return false;
  }
  return ring_.Push(frame);
}

bool MireloDriverForTest::Pull(std::vector<float>* out) {
  out->clear();
  const int size = processor_.frame_shift();
  while (buffer_.size() < static_cast<size_t>(size)) {
    Frame* left = ring_.Get(ring_.start_index());
    if (left == nullptr) return false;
    int t0 = left->t0;
    int right_index = (t0 + position_ + 1 + size - 1) / size - 1;
    if (right_index > ring_.end_index()) return true;
    Frame* right = ring_.Get(right_index);
    if (left->f0 == 0 && right->f0 != 0) {
      t0 = right->t0;
      right_index = (t0 + position_ + 1 + size - 1) / size - 1;
      if (right_index > ring_.end_index()) return true;
      right = ring_.Get(right_index);
    }
    if (left->index == 0) {
      if (!sampler_->Sample(left) || !processor_.Process(left)) return false;
    }
    if (!sampler_->Sample(right) || !processor_.Process(right)) return false;
    std::vector<float> period;
    if (!engine_.SynthesizePeriod(t0, *left, *right, &period)) return false;
    periods_.push_back(t0);
    position_ += t0;
    buffer_.insert(buffer_.end(), period.begin(), period.end());
    if (!ring_.DeleteUntilItem(right_index)) return false;
  }
  return SplitHeadFromVector(size, &buffer_, out);
}

std::vector<float> RenderMirelo(MireloDriverForTest* driver,
                                const std::vector<float>& mcep,
                                const std::vector<float>& ap,
                                const std::vector<float>& f0s) {
  std::vector<float> samples, block;
  if (!driver->ok()) return {};
  for (float f0 : f0s) {
    if (!driver->Push(mcep, ap, f0)) return {};
    while (true) {
      if (!driver->Pull(&block)) return {};
      if (block.empty()) break;
      samples.insert(samples.end(), block.begin(), block.end());
    }
  }
  return samples;
}

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
