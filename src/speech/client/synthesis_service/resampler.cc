/*
 * Converts mono 16-bit audio between two sample rates with libresample and forwards the result to
 * a downstream receiver. The constructor checks the ratio and block size, opens one filter handle
 * and allocates three work buffers of buffer_frames_ each. Receive cuts each chunk into blocks
 * that fit those buffers and feeds each block through ProcessInFloats until the filter has taken
 * all of it. ProcessInFloats makes one library call, turns its floats into samples, forwards them
 * and records their count in last_output_count_. Done uses that count to drain held output, then
 * flushes the filter's tail before passing Done downstream.
 */
#include "speech/client/synthesis_service/resampler.h"

#include <libresample.h>

#include <cmath>
#include <cstdlib>

#include "speech/client/synthesis_service/logging.h"

namespace speech_client_synthesis_service {
namespace {

const char kLogFile[] = "speech/client/synthesis_service/resampler";

// The conversion ratios the filter is built for.
constexpr double kMinFactor = 1.0 / 256;
// A ratio outside [kMinFactor, kMaxFactor] leaves the resampler unusable; for example, 100 Hz to
// 44100 Hz gives 441.
constexpr double kMaxFactor = 256;

double FactorOf(int input_rate, int output_rate) {
  // A non-positive rate yields 0, which falls below kMinFactor and so leaves the resampler
  // unusable.
  if (input_rate <= 0 || output_rate <= 0) return 0;
  return static_cast<double>(output_rate) / input_rate;
}

}  // namespace

Resampler::Resampler(TtsGenericDataReceiver<short>* receiver, int input_rate,
                     int output_rate, int buffer_frames)
    : receiver_(receiver),
      input_rate_(input_rate),
      output_rate_(output_rate),
      factor_(FactorOf(input_rate, output_rate)),
      buffer_frames_(buffer_frames > 0 ? buffer_frames : 0) {
  if (factor_ >= kMinFactor && factor_ <= kMaxFactor && buffer_frames_ > 0 &&
      receiver_ != nullptr) {
    // The minimum and maximum factor are both factor_, because the ratio never changes for this
    // object.
    handle_ = resample_open(0, factor_, factor_);
  }
  if (handle_ == nullptr) {
    TTS_LOG(kError, kLogFile)
        << "Cannot resample from " << input_rate << " Hz to " << output_rate
        << " Hz in blocks of " << buffer_frames;
    return;
  }
  // The buffers exist only for a usable resampler, and each holds one block, so a block caps both
  // the input per call and the output per forwarded piece.
  input_floats_.reset(new float[buffer_frames_]);
  output_floats_.reset(new float[buffer_frames_]);
  output_samples_.reset(new short[buffer_frames_]);
}

Resampler::~Resampler() {
  if (handle_ != nullptr) resample_close(handle_);
}

short Resampler::FloatToSample(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  // Truncates toward zero, so -12.9 gives -12; infinity was already caught by the clamp above.
  return static_cast<short>(static_cast<int>(value));
}

int Resampler::Receive(int sample_rate, int num_channels, const short* data,
                       int num_frames) {
  if (num_channels != 1) {
    TTS_LOG(kError, kLogFile) << "Unsupported num_channels " << num_channels;
    // Exits the process with code 255 instead of returning, so no multi-channel data ever reaches
    // the mono filter.
    exit(-1);
  }
  if (sample_rate != input_rate_) {
    TTS_LOG(kError, kLogFile)
        << "Got input rate of " << sample_rate << " expected " << input_rate_;
    exit(-1);
  }
  if (handle_ == nullptr) return kTtsReceiverError;
  if (num_frames < 0 || (num_frames > 0 && data == nullptr)) {
    TTS_LOG(kError, kLogFile) << "Bad chunk of " << num_frames << " frames";
    return kTtsReceiverError;
  }
  // Blocks of at most buffer_frames_ samples, because input_floats_ holds no more; 1000 frames
  // with a buffer of 64 make 15 full blocks and one block of 40.
  for (int start = 0; start < num_frames; start += buffer_frames_) {
    const int length = num_frames - start < buffer_frames_ ? num_frames - start
                                                           : buffer_frames_;
    for (int i = 0; i < length; ++i) input_floats_[i] = data[start + i];
    int consumed = 0;
    // One call can stop early when the output buffer fills; at factor 2, a 4096-sample block
    // yields about 8192 samples, so it needs at least two calls.
    while (consumed < length) {
      const int before = consumed;
      int status = ProcessInFloats(length, false, &consumed);
      if (status != kTtsReceiverContinue) return status;
      if (consumed == before && last_output_count_ == 0) {
        // Neither input taken nor output given: the filter is stuck.
        TTS_LOG(kError, kLogFile) << "The resampler made no progress";
        return kTtsReceiverError;
      }
    }
  }
  return kTtsReceiverContinue;
}

int Resampler::ProcessInFloats(int num_samples, bool final_padding,
                               int* consumed) {
  // Padding only ends the input, so it may carry no new samples.
  if (final_padding && num_samples != 0) {
    TTS_LOG(kError, kLogFile)
        << "final_padding is true but num_samples == " << num_samples << "!= 0";
    exit(-1);
  }
  if (handle_ == nullptr) return kTtsReceiverError;
  int used = 0;
  // Resumes from *consumed, so a block split over several calls is fed in order.
  int count =
      resample_process(handle_, factor_, input_floats_.get() + *consumed,
                       num_samples - *consumed, final_padding ? 1 : 0, &used,
                       output_floats_.get(), buffer_frames_);
  if (count < 0 || count > buffer_frames_) {
    TTS_LOG(kError, kLogFile) << "The resampler failed with " << count;
    last_output_count_ = 0;
    return kTtsReceiverError;
  }
  for (int i = 0; i < count; ++i) {
    output_samples_[i] = FloatToSample(output_floats_[i]);
  }
  last_output_count_ = count;
  // Forwards even when count is 0; *consumed then advances whatever status the receiver returned.
  int status =
      receiver_->Receive(output_rate_, 1, output_samples_.get(), count);
  *consumed += used;
  return status;
}

int Resampler::Done() {
  // An unusable resampler has nothing to flush, so Done goes straight downstream, or returns -1
  // when there is no receiver.
  if (handle_ == nullptr) return receiver_ != nullptr ? receiver_->Done() : -1;
  int consumed = 0;
  int status = kTtsReceiverContinue;
  // Output the filter held back for lack of room in the last call.
  do {
    status = ProcessInFloats(0, false, &consumed);
  } while (status == kTtsReceiverContinue &&
           last_output_count_ == buffer_frames_);
  // The end of the input: the filter pads it with zeros and emits its tail,
  // in as many pieces as it needs.
  if (status == kTtsReceiverContinue) {
    status = ProcessInFloats(0, true, &consumed);
    while (status == kTtsReceiverContinue &&
           last_output_count_ == buffer_frames_) {
      status = ProcessInFloats(0, false, &consumed);
    }
  }
  // A Stop or Error from downstream during the flush is returned as is, and the receiver's Done is
  // skipped.
  if (status != kTtsReceiverContinue) return status;
  return receiver_->Done();
}

}  // namespace speech_client_synthesis_service
