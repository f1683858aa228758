/*
 * Runs the in-process host's audio streams and collects what they play. An AudioStream calls the
 * provider's callback either from a worker thread started by Start (ThreadMain fills a zeroed
 * block and hands it to Deliver) or from the caller's thread through Pump, and kept blocks go to
 * an AudioSink that appends them to memory and, given a path, to a WAV file. state_mutex_ guards
 * playing_ and thread_, while callback_mutex_ is held for as long as the callback runs so Stop can
 * wait for it. callback_thread_ records which thread is inside the callback, so a Stop made from
 * there neither joins its own thread nor relocks callback_mutex_.
 */
#include "qx/audio_stream.h"

#include <chrono>
#include <cstring>
#include <utility>

namespace qx {
namespace {

constexpr int kChannels = 2;
// Two bytes per 16-bit sample times two channels: 4 bytes per frame, so a 64-frame block is 256
// bytes.
constexpr int kBytesPerFrame = 2 * kChannels;

// True when every byte is zero, and also for a zero-length buffer; this is how a silent block is
// recognised.
bool AllZero(const void* buffer, uint32_t bytes) {
  const unsigned char* data = static_cast<const unsigned char*>(buffer);
  for (uint32_t i = 0; i < bytes; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

}  // namespace

// AudioSink.

AudioSink::AudioSink(std::string wav_path) : wav_path_(std::move(wav_path)) {}

// Runs Finish so the WAV writer is closed even when the owner never called Finish.
AudioSink::~AudioSink() { Finish(); }

// Every block goes to the memory buffer and the frame count, file or not; frames * kChannels
// values are copied, e.g. 64 frames are 128 samples. The file is opened on the first block with
// that block's sample rate; after a failed open or write, or after Finish, nothing more reaches
// the file, but memory keeps growing.
void AudioSink::Append(const int16_t* samples, size_t frames, int sample_rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  samples_.insert(samples_.end(), samples, samples + frames * kChannels);
  frames_ += static_cast<int64_t>(frames);
  if (wav_path_.empty() || wav_failed_ || finished_) return;
  if (!wav_.is_open() && !wav_.Open(wav_path_, sample_rate, kChannels)) {
    wav_failed_ = true;
    return;
  }
  if (!wav_.Write(samples, frames * kChannels)) wav_failed_ = true;
}

// Swapping leaves the buffer empty, so each sample is handed out once; frames_ is not reset and
// keeps counting everything ever appended.
std::vector<int16_t> AudioSink::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int16_t> taken;
  taken.swap(samples_);
  return taken;
}

int64_t AudioSink::frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

// finished_ is set first so a later Append starts no new file; the result is false if Close fails
// or any earlier open or write failed.
bool AudioSink::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  bool ok = wav_.Close();
  return ok && !wav_failed_;
}

// AudioStream.

AudioStream::AudioStream(const Settings& settings) : settings_(settings) {}

// A thread stopped from its own callback is still joinable after Stop; if the destructor runs on
// that very thread, join would deadlock, so it is detached instead.
AudioStream::~AudioStream() {
  Stop();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
}

// Does nothing while already playing. An earlier thread is moved out under the lock but joined
// outside it, since that thread may still be inside Stop or playing(), which take the same lock.
bool AudioStream::Start() {
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (playing_) return true;
    // A thread that was told to stop from its own callback has ended or is
    // about to; it is joined before a new one starts.
    if (thread_.joinable()) finished = std::move(thread_);
  }
  if (finished.joinable()) {
    if (finished.get_id() == std::this_thread::get_id()) {
      finished.detach();
    } else {
      finished.join();
    }
  }
  // stop_requested_ is cleared before the new thread starts so its loop does not end at once; in
  // kPumped no thread is made and only Pump runs the callback.
  std::lock_guard<std::mutex> lock(state_mutex_);
  playing_ = true;
  stop_requested_ = false;
  if (settings_.mode != AudioMode::kPumped) {
    thread_ = std::thread(&AudioStream::ThreadMain, this);
  }
  return true;
}

// on_callback is worked out before any lock. Called from the callback, Stop neither joins (the
// thread would join itself) nor locks callback_mutex_ (this thread already holds it, and
// std::mutex is not recursive); the worker then sees stop_requested_ after the current block and
// is joined later by Start or the destructor. Stopping a stopped stream returns true.
bool AudioStream::Stop() {
  const bool on_callback =
      callback_thread_.load() == std::this_thread::get_id();
  std::thread to_join;
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (!playing_) return true;
    playing_ = false;
    stop_requested_ = true;
    if (thread_.joinable() && !on_callback) to_join = std::move(thread_);
  }
  // Joined outside state_mutex_ because the worker's callback may call Stop or playing(), which
  // need it.
  if (to_join.joinable()) to_join.join();
  // Pump checks playing() while holding callback_mutex_, so once this lock is taken after playing_
  // went false, no later Pump can start the callback.
  if (!on_callback) {
    // Waits for a pump that is running on another thread.
    std::lock_guard<std::mutex> wait(callback_mutex_);
  }
  return true;
}

bool AudioStream::playing() const {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return playing_;
}

// The silence check and the sink append happen after callback_mutex_ is released. bytes / 4 frames
// go to the sink, e.g. 256 bytes give 64 frames.
bool AudioStream::Deliver(void* buffer, uint32_t bytes, bool keep_silence) {
  {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    callback_thread_ = std::this_thread::get_id();
    settings_.callback(buffer, bytes, settings_.user_data);
    callback_thread_ = std::thread::id();
  }
  // A block is dropped only when every byte is zero; since ThreadMain zeroes the buffer first, a
  // callback that writes nothing counts as silence.
  if (!keep_silence && AllZero(buffer, bytes)) return false;
  if (settings_.sink != nullptr) {
    settings_.sink->Append(static_cast<const int16_t*>(buffer),
                           bytes / kBytesPerFrame, settings_.sample_rate);
  }
  return true;
}

// callback_mutex_ is held across the playing() check and the callback, so a Stop on another thread
// waits for it; lock order is callback_mutex_ then state_mutex_, and Stop never holds both at
// once. Unlike Deliver, Pump keeps silent blocks.
bool AudioStream::Pump(void* buffer, uint32_t bytes) {
  if (settings_.mode != AudioMode::kPumped) return false;
  std::lock_guard<std::mutex> lock(callback_mutex_);
  if (!playing()) return false;
  callback_thread_ = std::this_thread::get_id();
  settings_.callback(buffer, bytes, settings_.user_data);
  callback_thread_ = std::thread::id();
  // With 7 bytes, 7 / 4 = 1 frame, so 2 samples (4 bytes) are copied and the last 3 bytes dropped;
  // fewer than 4 bytes keep nothing.
  if (settings_.sink != nullptr && bytes >= kBytesPerFrame) {
    // The caller's buffer may have any size and alignment; its whole frames
    // are kept.
    std::vector<int16_t> frames(bytes / kBytesPerFrame * kChannels);
    memcpy(frames.data(), buffer, frames.size() * sizeof(int16_t));
    settings_.sink->Append(frames.data(), bytes / kBytesPerFrame,
                           settings_.sample_rate);
  }
  return true;
}

// The block length is computed in 64 bits: 441 frames at 44100 Hz give 441 * 1000000 / 44100 =
// 10000 microseconds. kRealTime always keeps silence, kCapture only with capture_silence.
// stop_requested_ is checked once per block, so the thread ends after the block in progress.
void AudioStream::ThreadMain() {
  typedef std::chrono::steady_clock Clock;
  const uint32_t bytes = settings_.frames * kBytesPerFrame;
  std::vector<int16_t> buffer(settings_.frames * kChannels);
  const auto block = std::chrono::microseconds(
      static_cast<int64_t>(settings_.frames) * 1000000 / settings_.sample_rate);
  Clock::time_point next = Clock::now();
  const bool real_time = settings_.mode == AudioMode::kRealTime;
  while (!stop_requested_) {
    // Zeroing means a callback that leaves the buffer alone delivers silence, not the previous
    // block.
    std::fill(buffer.begin(), buffer.end(), 0);
    bool kept =
        Deliver(buffer.data(), bytes, real_time || settings_.capture_silence);
    if (real_time) {
      // Deadlines advance from a fixed start rather than from wake-up time, so after a late block
      // sleep_until returns at once and the average pace holds.
      next += block;
      std::this_thread::sleep_until(next);
    } else if (!kept) {
      // Nothing to capture yet: give the producer time to fill the stream.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace qx
