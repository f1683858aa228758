#include "speech/client/synthesis_service/tts_service.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "speech/client/synthesis_service/logging.h"
#include "speech/client/synthesis_service/tts_request.h"

namespace speech_client_synthesis_service {
namespace {

const char kLogFile[] = "speech/client/synthesis_service/tts_service";

// How long Receive waits for room when the chunk's rate says nothing.
constexpr int kDefaultWaitMs = 10;

}  // namespace

TtsService::TtsService(TtsEngine* engine, AudioOutput* audio_output,
                       Threading* threading)
    : engine_(engine),
      audio_output_(audio_output),
      threading_(threading),
      mutex_(threading->CreateMutex()),
      cond_var_(threading->CreateCondVar()) {}

TtsService::~TtsService() {
  StopService();
  JoinStoppedWorker();
}

void TtsService::JoinStoppedWorker() {
  if (thread_ == nullptr) return;
  TTS_LOG(kInfo, kLogFile) << "Joining the stopped worker.";
  thread_->Join();
  thread_.reset();
}

void TtsService::set_timepoint_listener(TtsTimepointListener* listener) {
  ScopedLock lock(mutex_.get());
  timepoint_listener_ = listener;
}

bool TtsService::running() {
  ScopedLock lock(mutex_.get());
  return running_;
}

bool TtsService::StartService() {
  if (running()) {
    TTS_LOG(kInfo, kLogFile) << "StartService: running already";
    return true;
  }
  TTS_LOG(kInfo, kLogFile) << "StartService";
  // The engine and the ring are the worker's until it has ended.
  JoinStoppedWorker();
  if (!audio_output_->Init(this)) {
    TTS_LOG(kError, kLogFile) << "TTS Service unable to open audio output.";
    return false;
  }
  chunk_frames_ = audio_output_->GetChunkSizeInFrames();
  const int ring_frames = audio_output_->GetTotalBufferSizeInFrames();
  const int channels = audio_output_->GetChannelCount();
  if (chunk_frames_ <= 0 || ring_frames < chunk_frames_ || channels <= 0) {
    TTS_LOG(kError, kLogFile)
        << "TTS Service cannot use an audio output of " << chunk_frames_
        << " frames per chunk, " << ring_frames << " frames in all and "
        << channels << " channels.";
    return false;
  }
  if (ring_buffer_ != nullptr && ring_buffer_->frames() == ring_frames &&
      ring_buffer_->channels() == channels) {
    ExpiredMarkers expired;
    ring_buffer_->Clear(&expired);
    expired.RunAll();
  } else {
    ring_buffer_.reset(new AudioRingBuffer(threading_, ring_frames, channels));
  }
  chunk_buffer_.reset(new short[chunk_frames_]);
  if (engine_->Init() != kTtsSuccess) return false;
  earcons_.reset(new EarconManager(audio_output_->GetSampleRate(), channels));
  TTS_LOG(kInfo, kLogFile) << "StartService";
  audio_output_->StartAudio();
  audio_playing_ = true;
  {
    ScopedLock lock(mutex_.get());
    running_ = true;
  }
  thread_.reset(threading_->StartJoinableThread(this));
  if (thread_ == nullptr) {
    TTS_LOG(kError, kLogFile) << "TTS Service unable to start its thread.";
    audio_output_->StopAudio();
    audio_playing_ = false;
    ScopedLock lock(mutex_.get());
    running_ = false;
    return false;
  }
  return true;
}

void TtsService::StopService() {
  if (!running()) return;
  TTS_LOG(kInfo, kLogFile) << "Stopping audio.";
  audio_output_->StopAudio();
  audio_playing_ = false;
  TTS_LOG(kInfo, kLogFile) << "Stopping main service.";
  // The worker is not waited for: it sees the flags at its next poll, runs
  // the completion of its utterance and ends. Until then it writes nothing
  // to the ring (Receive checks running_ under the lock).
  ExpiredMarkers expired;
  {
    ScopedLock lock(mutex_.get());
    running_ = false;
    queue_.clear();
    // The audio left in the ring will not be played.
    CancelCurrentLocked(&expired);
    cond_var_->Signal();
  }
  if (earcons_ != nullptr) {
    earcons_->StopAll();
    earcons_.reset();
  }
  expired.RunAll();
}

void TtsService::ClearRingLocked(ExpiredMarkers* expired) {
  if (ring_buffer_ != nullptr) ring_buffer_->Clear(expired);
}

void TtsService::CancelCurrentLocked(ExpiredMarkers* expired) {
  ClearRingLocked(expired);
  if (busy_) cancel_.store(true);
}

// The page's operations.

bool TtsService::Speak(std::unique_ptr<Utterance> utterance) {
  if (utterance == nullptr || !running()) return false;
  if (!audio_playing_) {
    audio_output_->StartAudio();
    audio_playing_ = true;
  }
  ScopedLock lock(mutex_.get());
  queue_.push_back(std::move(utterance));
  cond_var_->Signal();
  return true;
}

void TtsService::Stop() {
  ExpiredMarkers expired;
  {
    ScopedLock lock(mutex_.get());
    if (!running_) return;
    queue_.clear();
    CancelCurrentLocked(&expired);
    cond_var_->Signal();
  }
  expired.RunAll();
}

ServiceStatus TtsService::Status() {
  ScopedLock lock(mutex_.get());
  if (!running_) return ServiceStatus::kStopped;
  return !queue_.empty() || busy_ ? ServiceStatus::kBusy : ServiceStatus::kIdle;
}

void TtsService::CloseAudioChannel() {
  {
    ScopedLock lock(mutex_.get());
    if (!running_ || !queue_.empty()) return;
  }
  // Outside the lock: stopping waits for an audio callback in progress,
  // whose completions may ask for the service's status. Only the main
  // thread adds to the queue, so it is still empty here.
  audio_output_->StopAudio();
  audio_playing_ = false;
  // Without playback the utterance in hand would wait for room in the ring,
  // and its end marker for the host, until the next "speak".
  ExpiredMarkers expired;
  {
    ScopedLock lock(mutex_.get());
    CancelCurrentLocked(&expired);
    cond_var_->Signal();
  }
  expired.RunAll();
}

// The worker.

void TtsService::Run() {
  if (!running()) return;
  TTS_LOG(kInfo, kLogFile) << "Running background thread";
  mutex_->Lock();
  for (;;) {
    while (queue_.empty() && running_) cond_var_->Wait(mutex_.get());
    if (!running_) break;
    std::unique_ptr<Utterance> utterance = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    cancel_.store(false);
    mutex_->Unlock();
    ProcessUtterance(std::move(utterance));
    mutex_->Lock();
  }
  TTS_LOG(kInfo, kLogFile) << "Exiting background thread";
  queue_.clear();
  mutex_->Unlock();
}

void TtsService::ProcessUtterance(std::unique_ptr<Utterance> utterance) {
  const int voice_count = engine_->GetVoiceCount();
  const int voice =
      utterance->voice_index >= 0 && utterance->voice_index < voice_count
          ? utterance->voice_index
          : 0;
  const int engine_rate = engine_->GetSampleRate(voice);
  const int output_rate = audio_output_->GetSampleRate();
  std::unique_ptr<Resampler> resampler;
  TtsGenericDataReceiver<short>* receiver = this;
  if (engine_rate != output_rate) {
    resampler.reset(
        new Resampler(this, engine_rate, output_rate, chunk_frames_));
    receiver = resampler.get();
  }

  std::unique_ptr<Runnable> completion;
  TtsTimepointListener* listener = nullptr;
  UtteranceFailureListener* failure_listener = nullptr;
  TtsRequest request;
  // The whole text: a zero byte in it is a character like any other.
  request.SetText(utterance->text);
  if (utterance->has_lowercase_text) {
    request.SetLowercaseText(utterance->lowercase_text);
  }
  request.SetCancellationFlag(&cancel_);
  if (utterance->settings != nullptr) {
    completion = std::move(utterance->settings->completion);
    listener = utterance->settings->timepoint_listener;
    failure_listener = utterance->settings->failure_listener;
    // Values outside [0, 1] are refused by the setters and leave the
    // engine's defaults.
    request.SetRate(utterance->settings->rate);
    request.SetPitch(utterance->settings->pitch);
    request.SetVolume(utterance->settings->volume);
  }
  request.SetVoice(engine_, voice);
  {
    ScopedLock lock(mutex_.get());
    request.SetTimepointListener(listener != nullptr ? listener
                                                     : timepoint_listener_);
  }

  int frames = 0;
  const int result = engine_->Synthesize(request, receiver, chunk_buffer_.get(),
                                         chunk_frames_, &frames);
  resampler.reset();
  // A request that was stopped may fail on its way out; that is no failure
  // to tell.
  if (result != kTtsSuccess && !cancel_.load()) {
    // The failure is told before the completion, which still follows so
    // that whoever waits for the end goes on.
    TTS_LOG(kError, kLogFile)
        << "Synthesis failed (" << result << "): " << utterance->text;
    if (failure_listener != nullptr)
      failure_listener->OnSynthesisFailed(result);
  }

  // The end of the utterance. Unless a stop dropped its audio, a marker
  // waits for the frames still in the ring.
  bool stopped;
  {
    ScopedLock lock(mutex_.get());
    stopped = cancel_.load() || !running_;
    if (!stopped) ring_buffer_->AddMarker(std::move(completion));
    busy_ = false;
    cond_var_->Signal();
  }
  TTS_LOG(kInfo, kLogFile) << "Done: " << utterance->text;
  if (stopped) {
    engine_->Stop();
    if (completion != nullptr) completion->Run();
  }
}

int TtsService::Receive(int sample_rate, int num_channels, const short* data,
                        int num_frames) {
  ScopedLock lock(mutex_.get());
  if (!running_ || cancel_.load()) return kTtsReceiverStop;
  if (num_frames == 0) return kTtsReceiverContinue;
  if (num_frames < 0 || data == nullptr || num_channels <= 0) {
    TTS_LOG(kError, kLogFile) << "Bad chunk of " << num_frames << " frames of "
                              << num_channels << " channels.";
    return kTtsReceiverError;
  }
  const int output_channels = audio_output_->GetChannelCount();
  if (output_channels != ring_buffer_->channels()) {
    TTS_LOG(kError, kLogFile) << "Audio output wants " << output_channels
                              << " channels, but the ring buffer is "
                              << ring_buffer_->channels() << " channels.";
    exit(-1);
  }
  const short* samples = data;
  if (num_channels != output_channels) {
    if (num_channels != 1 || output_channels < 2) {
      TTS_LOG(kError, kLogFile)
          << "The audio output must have at least as many channels as "
          << "the engine. Audio Output: " << output_channels
          << "Engine: " << num_channels;
      exit(1);
    }
    converted_.resize(static_cast<size_t>(num_frames) * output_channels);
    for (int i = 0; i < num_frames; ++i) {
      for (int c = 0; c < output_channels; ++c) {
        converted_[i * output_channels + c] = data[i];
      }
    }
    samples = converted_.data();
  }
  // In pieces no larger than the ring, each written once it fits. The
  // service lock is held from the check of the flags to the write, so that
  // a stop either comes first (and nothing is written) or empties the ring
  // after the write.
  const int wait_ms =
      sample_rate > 0
          ? std::max(1, static_cast<int>(static_cast<int64_t>(num_frames) *
                                         1000 / sample_rate))
          : kDefaultWaitMs;
  for (int done = 0; done < num_frames;) {
    int piece = num_frames - done;
    if (piece > ring_buffer_->frames()) piece = ring_buffer_->frames();
    while (ring_buffer_->FramesFree() < piece) {
      cond_var_->WaitWithTimeout(mutex_.get(), wait_ms);
      if (!running_ || cancel_.load()) return kTtsReceiverStop;
    }
    ring_buffer_->Write(samples + static_cast<size_t>(done) * output_channels,
                        piece);
    done += piece;
  }
  return kTtsReceiverContinue;
}

int TtsService::Done() { return 0; }

// The audio thread.

bool TtsService::FillAudioBuffer(short* buffer, int num_frames,
                                 int num_channels) {
  if (buffer == nullptr || num_frames <= 0 || num_channels <= 0) return true;
  AudioRingBuffer* ring = ring_buffer_.get();
  if (ring == nullptr || num_channels != ring->channels()) {
    for (int i = 0; i < num_frames * num_channels; ++i) buffer[i] = 0;
    return true;
  }
  ExpiredMarkers expired;
  const int taken = ring->Read(buffer, num_frames, &expired);
  for (int i = taken * num_channels; i < num_frames * num_channels; ++i) {
    buffer[i] = 0;
  }
  // Wakes a worker that waits for room. Without the service lock (the audio
  // thread never waits for it); a wake-up that comes too early only leaves
  // the worker to its timed wait.
  if (taken > 0) cond_var_->Signal();
  expired.RunAll();
  EarconManager* earcons = earcons_.get();
  if (earcons != nullptr) earcons->Mix(buffer, num_frames, num_channels);
  return true;
}

}  // namespace speech_client_synthesis_service
