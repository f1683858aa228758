// Converts an utterance's mono audio from the voice's sample rate to the
// output's on its way to the next receiver, with libresample. One Resampler
// serves one utterance: its filter state carries from chunk to chunk, and
// Done emits the tail.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_RESAMPLER_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_RESAMPLER_H_

#include <memory>

#include "speech/client/synthesis_service/tts_data_receiver.h"

namespace speech_client_synthesis_service {

class Resampler : public TtsGenericDataReceiver<short> {
 public:
  // Forwards to `receiver` (not owned) in pieces of at most
  // `buffer_frames` samples. Rates that are not positive, or whose ratio
  // lies outside [1/256, 256], leave the resampler unusable: every Receive
  // then fails with kTtsReceiverError.
  Resampler(TtsGenericDataReceiver<short>* receiver, int input_rate,
            int output_rate, int buffer_frames);
  ~Resampler() override;

  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Converts and forwards one chunk; returns the receiver's status, or
  // kTtsReceiverError when the conversion fails. The channel count must be
  // 1 and the rate the input rate.
  int Receive(int sample_rate, int num_channels, const short* data,
              int num_frames) override;
  // Forwards what the filter still holds, then the receiver's Done.
  int Done() override;

  // One library call on the current input block from *consumed on (of
  // `num_samples` in all), and one forward of its output; adds the input
  // used to *consumed and returns the receiver's status.
  int ProcessInFloats(int num_samples, bool final_padding, int* consumed);

  bool usable() const { return handle_ != nullptr; }
  double factor() const { return factor_; }

  // A converted value as a sample: truncated toward zero, then limited to
  // the 16-bit range (NaN gives 0).
  static short FloatToSample(float value);

 private:
  TtsGenericDataReceiver<short>* const receiver_;
  const int input_rate_;
  const int output_rate_;
  const double factor_;
  const int buffer_frames_;
  void* handle_ = nullptr;
  std::unique_ptr<float[]> input_floats_;
  std::unique_ptr<float[]> output_floats_;
  std::unique_ptr<short[]> output_samples_;
  // Samples the last library call gave.
  int last_output_count_ = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_RESAMPLER_H_
