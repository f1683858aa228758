/*
 * Implements the sample ring and its completion markers. Write and Read copy in up to two pieces,
 * split where the ring wraps, and a read_ of -1 tells an empty ring from a full one when the
 * indices meet. Expired markers are moved to an ExpiredMarkers list under the lock, so that RunAll
 * can run them after the lock is released.
 */
#include "speech/client/synthesis_service/audio_ring_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace speech_client_synthesis_service {

void ExpiredMarkers::RunAll() {
  // Kept newest first; run in the order of the utterances.
  markers_.reverse();
  while (!markers_.empty()) {
    // Each marker leaves the list before its callback runs, and null callbacks are skipped.
    std::unique_ptr<Runnable> callback = std::move(markers_.front().callback);
    markers_.pop_front();
    if (callback != nullptr) callback->Run();
  }
}

// Negative sizes become 0. The array still gets one element, and Write returns before any modulo
// by a zero capacity.
AudioRingBuffer::AudioRingBuffer(Threading* threading, int frames, int channels)
    : mutex_(threading->CreateMutex()),
      frames_(frames > 0 ? frames : 0),
      channels_(channels > 0 ? channels : 0),
      capacity_(frames_ * channels_),
      data_(new short[capacity_ > 0 ? capacity_ : 1]) {}

int AudioRingBuffer::SamplesBufferedLocked() const {
  if (read_ < 0) return 0;
  int samples = write_ - read_;
  // Equal indices with read_ set mean the ring is full. Example: capacity 8, read_ 6 and write_ 2
  // give -4 + 8 = 4 samples.
  return samples <= 0 ? samples + capacity_ : samples;
}

int AudioRingBuffer::FramesBuffered() {
  ScopedLock lock(mutex_.get());
  return channels_ == 0 ? 0 : SamplesBufferedLocked() / channels_;
}

int AudioRingBuffer::FramesFree() {
  ScopedLock lock(mutex_.get());
  return channels_ == 0 ? 0 : (capacity_ - SamplesBufferedLocked()) / channels_;
}

void AudioRingBuffer::Write(const short* samples, int frames) {
  ScopedLock lock(mutex_.get());
  int count = frames * channels_;
  const int room = capacity_ - SamplesBufferedLocked();
  if (count > room) count = room;  // the caller's check makes this a no-op
  if (count <= 0) return;
  if (read_ < 0) read_ = write_;
  const int first = std::min(count, capacity_ - write_);
  memcpy(&data_[write_], samples, first * sizeof(short));
  // Copies the wrapped part. With capacity 10, write_ 8 and 5 samples, 2 go at 8 and 3 at 0, and
  // write_ becomes 3.
  memcpy(&data_[0], samples + first, (count - first) * sizeof(short));
  write_ = (write_ + count) % capacity_;
  draining_ = false;
}

int AudioRingBuffer::Read(short* out, int frames, ExpiredMarkers* expired) {
  if (frames < 0) frames = 0;
  ScopedLock lock(mutex_.get());
  const int buffered = channels_ == 0 ? 0 : SamplesBufferedLocked() / channels_;
  int take = 0;
  // With 904 frames buffered, a block of 4096 takes none unless the ring is draining or holds
  // frames_ frames.
  if (buffered >= frames) {
    take = frames;
  } else if (draining_ || buffered == frames_) {
    take = buffered;
  }
  if (take > 0) {
    const int count = take * channels_;
    const int first = std::min(count, capacity_ - read_);
    memcpy(out, &data_[read_], first * sizeof(short));
    memcpy(out + first, &data_[0], (count - first) * sizeof(short));
    read_ = (read_ + count) % capacity_;
    // Without this, the meeting indices would read as a full ring.
    if (read_ == write_) read_ = -1;
  }
  // Walks from the newest marker, so the expired list stays newest first.
  auto tail = expired->markers_.before_begin();
  while (std::next(tail) != expired->markers_.end()) ++tail;
  auto before = markers_.before_begin();
  for (auto it = markers_.begin(); it != markers_.end();) {
    // Markers are counted down even when nothing is taken, so a marker made with 0 frames left
    // expires on the next Read.
    it->frames_left -= take;
    if (it->frames_left <= 0) {
      expired->markers_.splice_after(tail, markers_, before);
      ++tail;
      it = std::next(before);
    } else {
      before = it;
      ++it;
    }
  }
  return take;
}

void AudioRingBuffer::AddMarker(std::unique_ptr<Runnable> callback) {
  ScopedLock lock(mutex_.get());
  const int buffered = channels_ == 0 ? 0 : SamplesBufferedLocked() / channels_;
  markers_.push_front(CompletionMarker{std::move(callback), buffered});
  draining_ = true;
}

void AudioRingBuffer::Clear(ExpiredMarkers* expired) {
  ScopedLock lock(mutex_.get());
  read_ = -1;
  write_ = 0;
  draining_ = false;
  auto tail = expired->markers_.before_begin();
  while (std::next(tail) != expired->markers_.end()) ++tail;
  expired->markers_.splice_after(tail, markers_);
}

bool AudioRingBuffer::draining() {
  ScopedLock lock(mutex_.get());
  return draining_;
}

int AudioRingBuffer::marker_count() {
  ScopedLock lock(mutex_.get());
  // forward_list keeps no size, so the list is walked.
  return static_cast<int>(std::distance(markers_.begin(), markers_.end()));
}

}  // namespace speech_client_synthesis_service
