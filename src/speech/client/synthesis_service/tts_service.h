// The synthesis service: a queue of utterances, one worker thread that
// synthesises them in turn through the engine (with a resampler when the
// voice's rate differs from the output's), and a ring buffer from which the
// host's audio thread takes blocks of interleaved samples.
//
// Threads: the main thread builds, starts and stops the service and runs
// the page's operations (Speak, Stop, Status, CloseAudioChannel); the
// worker runs Run and, through the engine, Receive and Done; the host's
// audio thread runs FillAudioBuffer. Locks: `mutex_` guards the queue and
// the running and busy flags; the ring has its own lock, always taken after
// `mutex_` when both are held. Completion callbacks run with neither held.
//
// Every utterance the worker takes gets its completion run exactly once:
// when its last sample has been handed to the host, or, when a stop drops
// its audio, at the stop. Utterances dropped from the queue before their
// synthesis began are destroyed without running their completions.
//
// A stop reaches the engine through the request's cancellation flag, which
// the engine polls while it works, so the synthesis in progress ends soon
// wherever it is; the service counts as busy until it has. StopService does
// not wait for the worker: the worker is told to stop and ends on its own;
// a later StartService, or the destructor, waits for it first.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_SERVICE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_SERVICE_H_

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "speech/client/synthesis_service/audio_output.h"
#include "speech/client/synthesis_service/audio_ring_buffer.h"
#include "speech/client/synthesis_service/earcon_manager.h"
#include "speech/client/synthesis_service/resampler.h"
#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_data_receiver.h"
#include "speech/client/synthesis_service/tts_engine.h"
#include "speech/client/synthesis_service/tts_timepoint_listener.h"
#include "speech/client/synthesis_service/utterance.h"

namespace speech_client_synthesis_service {

enum class ServiceStatus {
  kStopped,  // not started, or stopped
  kIdle,     // nothing queued or being synthesised
  kBusy,
};

class TtsService : public AudioProvider,
                   public Runnable,
                   public TtsGenericDataReceiver<short> {
 public:
  // None of the three is owned; all outlive the service.
  TtsService(TtsEngine* engine, AudioOutput* audio_output,
             Threading* threading);
  // Stops the service first if it is running.
  ~TtsService() override;

  TtsService(const TtsService&) = delete;
  TtsService& operator=(const TtsService&) = delete;

  // Opens the audio output, builds the ring (the output's total buffer
  // size) and the chunk buffer (its chunk size), initialises the engine,
  // starts playback and the worker. False when the output or the engine
  // cannot start. A running service is left as it is (true).
  bool StartService();
  // Stops playback and tells the worker to stop, without waiting for it;
  // the audio still in the ring is dropped and the completions waiting for
  // it run.
  void StopService();

  // The listener of timing points; set before StartService.
  void set_timepoint_listener(TtsTimepointListener* listener);

  // The page's operations (main thread).

  // Queues the utterance and wakes the worker, starting playback first if
  // it is stopped. False when the service is not running; the utterance is
  // then dropped.
  bool Speak(std::unique_ptr<Utterance> utterance);
  // Drops the queue and the audio in the ring and cancels the synthesis in
  // progress. Nothing when not running.
  void Stop();
  // Busy while anything is queued or the worker is still on an utterance
  // (a stopped one included, until the worker has let go of it).
  ServiceStatus Status();
  // Stops playback when nothing is queued. The utterance being synthesised
  // or played cannot be heard any more: it is cancelled and its audio
  // dropped, so that its completion runs. Nothing when not running.
  void CloseAudioChannel();

  bool running();

  // AudioProvider (audio thread).
  bool FillAudioBuffer(short* buffer, int num_frames,
                       int num_channels) override;
  // Runnable: the worker's loop.
  void Run() override;
  // TtsGenericDataReceiver (worker thread).
  int Receive(int sample_rate, int num_channels, const short* data,
              int num_frames) override;
  int Done() override;

 private:
  void ProcessUtterance(std::unique_ptr<Utterance> utterance);
  // Drops the ring's audio; the markers waiting for it go to *expired.
  void ClearRingLocked(ExpiredMarkers* expired);
  // Cancels the utterance the worker is on, if any; the ring's audio and
  // markers go as in ClearRingLocked.
  void CancelCurrentLocked(ExpiredMarkers* expired);
  // Waits for a worker that StopService told to stop (main thread).
  void JoinStoppedWorker();

  TtsEngine* const engine_;
  AudioOutput* const audio_output_;
  Threading* const threading_;

  // Replaced only while playback is stopped.
  std::unique_ptr<AudioRingBuffer> ring_buffer_;
  std::unique_ptr<Thread> thread_;
  std::unique_ptr<short[]> chunk_buffer_;
  std::unique_ptr<EarconManager> earcons_;
  int chunk_frames_ = 0;
  bool audio_playing_ = false;  // main thread only

  const std::unique_ptr<Mutex> mutex_;
  const std::unique_ptr<CondVar> cond_var_;
  // Guarded by mutex_.
  std::deque<std::unique_ptr<Utterance>> queue_;
  bool running_ = false;
  bool busy_ = false;  // the worker is on an utterance
  // Set (under mutex_) when the utterance the worker is on must stop; the
  // engine reads it without the lock. Cleared when the worker takes the
  // next utterance.
  std::atomic<bool> cancel_{false};
  TtsTimepointListener* timepoint_listener_ = nullptr;

  // The worker's own.
  std::vector<short> converted_;  // a chunk repeated over the channels
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_SERVICE_H_
