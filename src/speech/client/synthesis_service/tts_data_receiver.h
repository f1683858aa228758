// The audio sink of a synthesis: the engine hands its audio to a receiver
// chunk by chunk, then calls Done once.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_DATA_RECEIVER_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_DATA_RECEIVER_H_

namespace speech_client_synthesis_service {

// What Receive returns.
enum TtsReceiverStatus {
  kTtsReceiverStop = 0,      // the sink wants no more audio; not an error
  kTtsReceiverContinue = 1,  // go on
  kTtsReceiverError = 2,     // the request has failed
};

template <typename T>
class TtsGenericDataReceiver {
 public:
  virtual ~TtsGenericDataReceiver() = default;

  // One chunk of `num_frames` frames of `num_channels` interleaved samples
  // at `sample_rate` Hz; returns a TtsReceiverStatus.
  virtual int Receive(int sample_rate, int num_channels, const T* data,
                      int num_frames) = 0;
  // The end of the audio; 0 for success, anything else marks the request
  // failed.
  virtual int Done() = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_DATA_RECEIVER_H_
