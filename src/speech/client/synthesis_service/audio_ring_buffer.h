// The ring of interleaved samples between the worker thread (which writes
// each chunk of an utterance) and the host's audio thread (which takes
// fixed-size blocks), with the completion markers of utterances whose audio
// is still in the ring.
//
// A marker counts the frames that were in the ring when its utterance's
// synthesis ended; every block taken counts it down by the frames taken.
// When it reaches 0 the utterance's last sample has been handed to the
// host and the marker expires.
//
// Blocks are taken whole. A partly filled ring is read only while it is
// draining, from the end of an utterance until the next write, so that the
// last audio of an utterance is played without waiting for more; and when
// the ring is full, so that a block larger than the ring can still be
// served.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_AUDIO_RING_BUFFER_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_AUDIO_RING_BUFFER_H_

#include <forward_list>
#include <memory>

#include "speech/client/synthesis_service/threading.h"

namespace speech_client_synthesis_service {

struct CompletionMarker {
  std::unique_ptr<Runnable> callback;
  int frames_left;
};

// Markers that have expired. RunAll runs them oldest first (in the order of
// their utterances) and destroys them; destroying the list without running
// them discards the callbacks.
class ExpiredMarkers {
 public:
  void RunAll();
  bool empty() const { return markers_.empty(); }

 private:
  friend class AudioRingBuffer;
  std::forward_list<CompletionMarker> markers_;
};

class AudioRingBuffer {
 public:
  // A ring of `frames` frames of `channels` samples; its lock is made by
  // `threading`.
  AudioRingBuffer(Threading* threading, int frames, int channels);

  AudioRingBuffer(const AudioRingBuffer&) = delete;
  AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

  int frames() const { return frames_; }
  int channels() const { return channels_; }

  int FramesBuffered();
  int FramesFree();

  // Appends `frames` frames; the caller has checked that they fit. Ends
  // the draining.
  void Write(const short* samples, int frames);

  // Copies a block of `frames` frames into `out` when that many are
  // buffered (or fewer, when draining or full); returns the frames copied.
  // Counts every marker down by them and moves the expired ones to
  // *expired.
  int Read(short* out, int frames, ExpiredMarkers* expired);

  // The end of an utterance: a marker for the frames buffered now, and
  // the ring drains.
  void AddMarker(std::unique_ptr<Runnable> callback);

  // Empties the ring and moves every marker to *expired: the audio they
  // were waiting for will not be played.
  void Clear(ExpiredMarkers* expired);

  bool draining();
  int marker_count();

 private:
  int SamplesBufferedLocked() const;

  const std::unique_ptr<Mutex> mutex_;
  const int frames_;
  const int channels_;
  const int capacity_;  // samples
  std::unique_ptr<short[]> data_;
  std::forward_list<CompletionMarker> markers_;  // newest first
  int read_ = -1;  // oldest unread sample; -1 while empty
  int write_ = 0;  // where the next sample goes
  bool draining_ = false;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_AUDIO_RING_BUFFER_H_
