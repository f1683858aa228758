// A page session for the end-to-end tests and benchmarks of the module: one
// instance on an in-process host that loads a voice through its page
// commands and speaks through the page protocol, as a page would drive it,
// with the audio the host plays captured.

#ifndef SPEECH_TAVO_BRIVO_NORIX_PAGE_SESSION_FOR_TEST_H_
#define SPEECH_TAVO_BRIVO_NORIX_PAGE_SESSION_FOR_TEST_H_

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qx/in_process_host.h"
#include "qx/var.h"
#include "speech/tavo/brivo_norix/norix_tts_instance.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"
#include "speech/tavo/brivo_norix/speech_checks_for_test.h"

namespace speech_tavo_brivo_norix {
namespace testing_util {

constexpr int kHostRate = 44100;
// Loading and speaking run under the sanitizers: generous time-outs.
constexpr int64_t kTimeoutMs = 300000;

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The page commands of the voice's page script that come before
// "startService": the project and every data file with its MD5 and size.
std::vector<std::string> LoadCommands(const std::string& page);

// A page-message field with its backslashes and colons escaped.
std::string EscapeField(const std::string& text);

struct Spoken {
  bool ended = false;
  std::vector<std::string> errors;  // "error" replies
  std::vector<std::string> events;  // "event:ID:..." of this utterance
  std::vector<int16_t> samples;     // left channel, host padding trimmed
  double seconds() const {
    return static_cast<double>(samples.size()) / kHostRate;
  }
};

// One module instance on an in-process host, loaded from `data_dir` with
// the given page commands.
class PageSession {
 public:
  PageSession(const std::string& data_dir,
              const std::vector<std::string>& load_commands)
      : data_dir_(data_dir), load_commands_(load_commands) {}

  ~PageSession() {
    if (host_ == nullptr) return;
    if (instance_ != 0) host_->DestroyInstance(instance_);
    host_->RunUntilIdle();
  }

  // Sends the load commands and "startService"; true once "idle" came.
  bool Start() {
    qx::InProcessHost::Options options;
    options.file_system_root = cache_.path();
    options.url_base = data_dir_;
    options.audio_mode = qx::AudioMode::kCapture;
    host_.reset(new qx::InProcessHost(options));
    if (!host_->LoadModule(&CreateNorixTtsModule)) return false;
    instance_ = host_->CreateInstance();
    if (instance_ == 0) return false;
    for (const std::string& command : load_commands_) Send(command);
    Send("startService");
    bool idle = false, failed = false;
    host_->RunUntil(
        [&] {
          for (const std::string& m : Take()) {
            idle |= m == "idle";
            failed |= m == "error";
          }
          return idle || failed;
        },
        kTimeoutMs);
    return idle && !failed;
  }

  Spoken Speak(int id, const std::string& text) {
    host_->TakeCapturedAudio();  // whatever an earlier utterance left
    Post(SpeakCommand(id, text, AsciiLower(text)));
    return Collect(id);
  }

  // "speak" with the page's lower-case copy of the text.
  static std::string SpeakCommand(int id, const std::string& text,
                                  const std::string& lower) {
    return "speak:1:1:1:" + std::to_string(id) + ":" + EscapeField(text) + ":" +
           EscapeField(lower);
  }

  static std::string AsciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(c));
    return text;
  }

  // Sends a command and runs what it started at once; returns the
  // milliseconds that took (the time the page's main thread was held).
  int64_t Post(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    Send(command);
    return MillisecondsSince(start);
  }

  // Lets the module run for a while, keeping what the page gets.
  void RunFor(int64_t ms) {
    host_->RunUntil(
        [&] {
          Keep();
          return false;
        },
        ms);
  }

  // Runs until a message equal to `message` came (kept since the last
  // Forget); false after `timeout_ms`.
  bool WaitFor(const std::string& message, int64_t timeout_ms = kTimeoutMs) {
    return host_->RunUntil(
        [&] {
          Keep();
          return std::find(kept_.begin(), kept_.end(), message) != kept_.end();
        },
        timeout_ms);
  }

  // The reply to "status".
  std::string Status() {
    Keep();
    const size_t before = kept_.size();
    Send("status");
    Keep();
    for (size_t i = before; i < kept_.size(); ++i) {
      const std::string m = kept_[i];
      if (m == "idle" || m == "busy" || m == "error") {
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
        return m;
      }
    }
    return "(none)";
  }

  // Frames of audio the host has played since the last call.
  size_t PlayedFrames() { return host_->TakeCapturedAudio().size() / 2; }

  // The kept messages, and forgetting them.
  const std::vector<std::string>& kept() const { return kept_; }
  void Forget() {
    Keep();
    kept_.clear();
  }

  // Destroys the instance (its service goes with it); the milliseconds it
  // took.
  int64_t Destroy() {
    const auto start = std::chrono::steady_clock::now();
    host_->DestroyInstance(instance_);
    instance_ = 0;
    return MillisecondsSince(start);
  }

  // Collects what utterance `id` (already sent) gives until its end.
  Spoken Collect(int id) {
    Spoken spoken;
    const std::string end = "end:" + std::to_string(id);
    const std::string event = "event:" + std::to_string(id) + ":";
    std::vector<int16_t> stereo;
    host_->RunUntil(
        [&] {
          const std::vector<int16_t> block = host_->TakeCapturedAudio();
          stereo.insert(stereo.end(), block.begin(), block.end());
          for (const std::string& m : TakeKept()) {
            if (m == "error") spoken.errors.push_back(m);
            if (m.compare(0, event.size(), event) == 0) {
              spoken.events.push_back(m);
            }
            if (m == end) spoken.ended = true;
          }
          return spoken.ended;
        },
        kTimeoutMs);
    // The block holding the last samples may reach the sink just after the
    // end event was posted.
    host_->RunFor(100);
    const std::vector<int16_t> rest = host_->TakeCapturedAudio();
    stereo.insert(stereo.end(), rest.begin(), rest.end());
    spoken.samples = TrimZeros(LeftChannel(stereo));
    return spoken;
  }

 private:
  void Send(const std::string& command) {
    host_->SendMessageToInstance(instance_, qx::Var(command));
    host_->RunUntil([this] { return host_->main_loop()->pending_tasks() == 0; },
                    kTimeoutMs);
  }

  std::vector<std::string> Take() {
    std::vector<std::string> messages;
    for (const auto& message : host_->TakeMessagesToPage()) {
      if (message.message.is_string()) {
        messages.push_back(message.message.AsString());
      }
    }
    return messages;
  }

  void Keep() {
    for (const std::string& m : Take()) kept_.push_back(m);
  }

  // The kept messages and the new ones, forgotten.
  std::vector<std::string> TakeKept() {
    Keep();
    std::vector<std::string> messages;
    messages.swap(kept_);
    return messages;
  }

  static int64_t MillisecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - t)
        .count();
  }

  const std::string data_dir_;
  const std::vector<std::string> load_commands_;
  ScratchDir cache_;
  std::unique_ptr<qx::InProcessHost> host_;
  QX_Instance instance_ = 0;
  std::vector<std::string> kept_;
};

}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_PAGE_SESSION_FOR_TEST_H_
