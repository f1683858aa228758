// A test double of the engine: speaks a sine tone (or a constant value)
// instead of text, and records what it was asked.
//
// The text of a request says how much to produce: "<frames>" speaks that
// many samples of the tone, "<frames>:<value>" that many samples of the
// value. Any other text speaks `default_frames` of the tone.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_TESTING_TONE_ENGINE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_TESTING_TONE_ENGINE_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech/client/synthesis_service/tts_engine.h"
#include "speech/client/synthesis_service/tts_request.h"

namespace speech_client_synthesis_service {
namespace tts_testing {

class ToneEngine : public TtsEngine {
 public:
  // A copy of one request's fields as Synthesize saw them; listener is the request's pointer, not
  // owned.
  struct Recorded {
    std::string text;
    float rate;
    float pitch;
    float volume;
    int voice_index;
    TtsTimepointListener* listener;
    std::string lowercase_text;
  };

  // One voice whose rate is sample_rate; the tone is amplitude * sin(2 pi frequency n /
  // sample_rate).
  explicit ToneEngine(int sample_rate = 22050, double frequency = 440.0,
                      int amplitude = 8000)
      : frequency_(frequency), amplitude_(amplitude) {
    info_.name = "tone";
    info_.engine_name = "Tone";
    info_.sample_rate = sample_rate;
  }

  // The tone's sample n.
  short ToneSample(int64_t n) const {
    const double kPi = 3.14159265358979323846;
    // At 22050 Hz and 440 Hz, a cycle spans about 50.1 samples; the sample index carries across
    // chunks, so the phase is continuous.
    return static_cast<short>(std::lround(
        amplitude_ * std::sin(2 * kPi * frequency_ * static_cast<double>(n) /
                              info_.sample_rate)));
  }

  int Init() override {
    ++init_calls;
    // Tests set init_result to make Init fail.
    return init_result;
  }
  int Shutdown() override { return kTtsSuccess; }
  int Stop() override {
    ++stop_calls;
    return kTtsSuccess;
  }
  int GetVoiceCount() const override { return 1; }
  const TtsVoiceInfo* GetVoiceInfo(int voice) const override {
    return voice == 0 ? &info_ : nullptr;
  }
  int GetProperty(int, const char*, const char**) const override {
    return kTtsUnsupportedProperty;
  }
  int GetSampleRate(int) const override { return info_.sample_rate; }

  int Synthesize(const TtsRequest& request,
                 TtsGenericDataReceiver<short>* receiver, short* buffer,
                 int buffer_frames, int* frames_out) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded under mutex_ because requests() may be read from another thread while synthesis
      // runs.
      requests_.push_back({request.text(), request.rate(), request.pitch(),
                           request.volume(), request.voice_index(),
                           request.timepoint_listener(),
                           request.lowercase_text()});
    }
    ++synthesize_calls;
    int64_t total = default_frames;
    bool constant = false;
    int value = 0;
    char* end = nullptr;
    // Parses the leading digits: "300:7" speaks 300 samples of value 7, "hello" leaves end at the
    // start and speaks default_frames, and a negative count speaks nothing.
    long frames = strtol(request.text().c_str(), &end, 10);  // NOLINT
    if (end != request.text().c_str()) {
      total = frames;
      if (*end == ':') {
        constant = true;
        value = atoi(end + 1);
      }
    }
    *frames_out = 0;
    if (!FrontEnd(request)) {
      ++synthesize_returns;
      // A cancelled request returns before any Receive and without calling Done.
      return kTtsFailure;
    }
    int status = kTtsReceiverContinue;
    // Stops after the first chunk that the receiver answers with anything other than continue.
    for (int64_t n = 0; n < total && status == kTtsReceiverContinue;) {
      int count = static_cast<int>(std::min<int64_t>(buffer_frames, total - n));
      for (int i = 0; i < count; ++i) {
        buffer[i] = constant ? static_cast<short>(value) : ToneSample(n + i);
      }
      n += count;
      *frames_out += count;
      ++chunks_delivered;
      status = receiver->Receive(info_.sample_rate, 1, buffer, count);
      if (chunk_delay_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(chunk_delay_ms));
      }
    }
    // Called even when the receiver stopped early.
    int done = receiver->Done();
    ++synthesize_returns;
    // Stop from the receiver counts as success; Error or a non-zero Done makes the request fail.
    return status == kTtsReceiverError || done != 0 ? kTtsFailure : kTtsSuccess;
  }

  // Spends front_end_ms before the first chunk as a front end would,
  // polling the request's cancellation flag every millisecond; false when
  // the flag was set. A cancelled request waits while hold_after_cancel.
  bool FrontEnd(const TtsRequest& request) {
    const std::atomic<bool>* flag = request.cancellation_flag();
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(front_end_ms);
    in_front_end = true;
    bool cancelled = false;
    // With front_end_ms 0, the loop never runs, so the request is never seen as cancelled; a null
    // flag also never cancels.
    while (!cancelled && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      cancelled = flag != nullptr && flag->load();
    }
    // Holds until the test clears hold_after_cancel, so it can act while in_front_end is true.
    while (cancelled && hold_after_cancel) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    in_front_end = false;
    return !cancelled;
  }

  std::vector<Recorded> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  int init_result = kTtsSuccess;
  // One second of tone at the default rate.
  int64_t default_frames = 22050;
  int chunk_delay_ms = 0;
  int front_end_ms = 0;
  std::atomic<bool> hold_after_cancel{false};
  std::atomic<bool> in_front_end{false};
  std::atomic<int> init_calls{0};
  std::atomic<int> stop_calls{0};
  std::atomic<int> synthesize_calls{0};
  std::atomic<int> synthesize_returns{0};
  std::atomic<int> chunks_delivered{0};

 private:
  const double frequency_;
  const int amplitude_;
  TtsVoiceInfo info_;
  mutable std::mutex mutex_;
  std::vector<Recorded> requests_;
};

}  // namespace tts_testing
}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_TESTING_TONE_ENGINE_H_
