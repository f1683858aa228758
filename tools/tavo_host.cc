// Drives the plug-in module from a terminal, as a web page would.
//
//   tavo_host [options] [SCRIPT]
//
// Reads page commands, one per line, from SCRIPT (or the standard input when
// it is absent or "-"), sends each to one instance of the module running in
// an in-process host, and prints every reply and event the page would get.
// Lines sent are shown as "> command", replies and events as "< reply"; the
// module's own progress lines appear between them.
//
// Script lines:
//   # comment                   ignored, as are empty lines
//   @wait [TEXT]                waits for the next reply or event, or for one
//                               that is TEXT or starts with "TEXT:"
//   @wait_end [ID]              waits for "end:ID" (ID: the latest "speak")
//   @timeout SECONDS            time allowed to each later wait (default 30,
//                               at most a day)
//   @sleep MILLISECONDS         lets the module run for a while (at most a
//                               day)
//   anything else               a page command ("startService", "speak:...")
// A wait that times out, or that gets "error" while it waits for something
// else, ends the script.
//
// Options:
//   --cache DIR    the directory that stands in for the host's file system
//                  (default: tavo_host_cache in the temporary directory)
//   --data DIR     the directory or "file:" URL that relative URLs of data
//                  files are fetched from (default: the script's directory)
//   --wav FILE     writes the audio played to a WAV file (44100 Hz stereo)
//   --raw          writes the audio as raw 16-bit stereo PCM at 44100 Hz to
//                  the standard output; every text line goes to the standard
//                  error instead
//   --quiet        shows only commands, replies and events
//   --log FILE     like --quiet, but the module's own lines (and every log
//                  line of the engine, the service and the finite-state
//                  code) are written to FILE
//
// Exit status: 0 when the script ran to its end, 1 when a wait failed or the
// script cannot be read, 2 for a usage error.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "qx/in_process_host.h"
#include "qx/var.h"
#include "speech/tavo/brivo_norix/norix_tts_instance.h"
#include "speech/tavo/brivo_norix/page_message.h"

namespace {

// The longest wait or sleep a script may ask for (a day): longer ones would
// overflow the clock's arithmetic.
constexpr double kMaxScriptSeconds = 86400;

struct Options {
  std::string cache_dir;
  std::string data_base;
  std::string wav_path;
  std::string log_path;
  bool raw = false;
  bool quiet = false;
  bool help = false;
  std::string script = "-";
};

void Usage(const char* program, FILE* out) {
  fprintf(out,
          "usage: %s [--cache DIR] [--data DIR|URL] [--wav FILE | --raw] "
          "[--quiet | --log FILE] [SCRIPT]\n"
          "Runs page commands from SCRIPT (or the standard input) in the "
          "module and\nprints the replies. Directives: @wait [TEXT], "
          "@wait_end [ID], @timeout SECONDS,\n@sleep MILLISECONDS.\n",
          program);
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (arg == "--cache") {
      if (!value(&options->cache_dir)) return false;
    } else if (arg == "--data") {
      if (!value(&options->data_base)) return false;
    } else if (arg == "--wav") {
      if (!value(&options->wav_path)) return false;
    } else if (arg == "--log") {
      if (!value(&options->log_path)) return false;
    } else if (arg == "--raw") {
      options->raw = true;
    } else if (arg == "--quiet") {
      options->quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      fprintf(stderr, "unknown option %s\n", arg.c_str());
      return false;
    } else if (i == argc - 1) {
      options->script = arg;
    } else {
      return false;
    }
  }
  if (options->quiet && !options->log_path.empty()) {
    fprintf(stderr, "--quiet and --log cannot be used together\n");
    return false;
  }
  if (options->raw && !options->wav_path.empty()) {
    fprintf(stderr, "--raw and --wav cannot be used together\n");
    return false;
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DefaultCacheDir() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  return dir + "/tavo_host_cache";
}

// Runs one instance of the module and talks to it.
class Driver {
 public:
  Driver(qx::InProcessHost* host, QX_Instance instance, FILE* out, int pcm_fd)
      : host_(host), instance_(instance), out_(out), pcm_fd_(pcm_fd) {}

  void Send(const std::string& command) {
    fprintf(out_, "> %s\n", command.c_str());
    fflush(out_);
    const speech_tavo_brivo_norix::PageMessage parsed =
        speech_tavo_brivo_norix::SplitPageMessage(command);
    if (parsed.command == "speak" && parsed.args.size() >= 4) {
      last_speak_id_ = parsed.args[3];
    }
    host_->SendMessageToInstance(instance_, qx::Var(command));
    // Runs what the command set going for as long as there is something to
    // run at once (at most a second), printing replies as they come.
    host_->RunUntil(
        [this] {
          Drain();
          return host_->main_loop()->pending_tasks() == 0;
        },
        1000);
    Drain();
  }

  // Waits for a reply or event that matches `want` (any, when empty).
  bool Wait(const std::string& want, double timeout_seconds) {
    bool matched = false, failed = false;
    auto done = [&] {
      Drain();
      while (!pending_.empty()) {
        const std::string reply = pending_.front();
        pending_.pop_front();
        if (want.empty() || reply == want ||
            reply.compare(0, want.size() + 1, want + ":") == 0) {
          matched = true;
          return true;
        }
        if (reply == "error") {
          failed = true;
          return true;
        }
      }
      return false;
    };
    host_->RunUntil(done, static_cast<int64_t>(timeout_seconds * 1000));
    if (matched) return true;
    const std::string what = want.empty() ? "a reply" : "\"" + want + "\"";
    if (failed) {
      fprintf(out_, "# the module answered \"error\" while waiting for %s\n",
              what.c_str());
    } else {
      fprintf(out_, "# no %s within %g seconds\n", what.c_str(),
              timeout_seconds);
    }
    fflush(out_);
    return false;
  }

  void RunFor(int64_t ms) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    host_->RunUntil(
        [&] {
          Drain();
          return std::chrono::steady_clock::now() >= end;
        },
        ms);
    Drain();
  }

  // Prints the messages the page got and writes the audio captured.
  void Drain() {
    for (const qx::InProcessHost::PageMessage& message :
         host_->TakeMessagesToPage()) {
      const std::string text = message.message.is_string()
                                   ? message.message.AsString()
                                   : message.message.DebugString();
      fprintf(out_, "< %s\n", text.c_str());
      pending_.push_back(text);
    }
    fflush(out_);
    const std::vector<int16_t> samples = host_->TakeCapturedAudio();
    if (pcm_fd_ >= 0 && !samples.empty()) {
      const char* bytes = reinterpret_cast<const char*>(samples.data());
      size_t left = samples.size() * sizeof(int16_t);
      while (left > 0) {
        const ssize_t n = write(pcm_fd_, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes += n;
        left -= n;
      }
    }
  }

  const std::string& last_speak_id() const { return last_speak_id_; }

 private:
  qx::InProcessHost* const host_;
  const QX_Instance instance_;
  FILE* const out_;
  const int pcm_fd_;
  std::deque<std::string> pending_;
  std::string last_speak_id_;
};

// Runs the script; false when a wait failed.
bool RunScript(std::istream& script, Driver* driver, FILE* out) {
  double timeout_seconds = 30;
  std::string line;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '@') {
      driver->Send(line);
      continue;
    }
    const size_t space = line.find(' ');
    const std::string directive = line.substr(0, space);
    const std::string arg =
        space == std::string::npos ? "" : line.substr(space + 1);
    if (directive == "@wait") {
      if (!driver->Wait(arg, timeout_seconds)) return false;
    } else if (directive == "@wait_end") {
      const std::string id = arg.empty() ? driver->last_speak_id() : arg;
      if (!driver->Wait("end:" + id, timeout_seconds)) return false;
    } else if (directive == "@timeout") {
      double seconds;
      if (!speech_tavo_brivo_norix::ParseFiniteDouble(arg, &seconds) ||
          seconds <= 0 || seconds > kMaxScriptSeconds) {
        fprintf(out, "# bad time-out '%s'\n", arg.c_str());
        return false;
      }
      timeout_seconds = seconds;
    } else if (directive == "@sleep") {
      int64_t ms;
      if (!speech_tavo_brivo_norix::ParseInt64(arg, &ms) || ms < 0 ||
          ms > static_cast<int64_t>(kMaxScriptSeconds * 1000)) {
        fprintf(out, "# bad sleep '%s'\n", arg.c_str());
        return false;
      }
      driver->RunFor(ms);
    } else {
      fprintf(out, "# unknown directive %s\n", directive.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    Usage(argv[0], stderr);
    return 2;
  }
  if (options.help) {
    Usage(argv[0], stdout);
    return 0;
  }
  std::ifstream file;
  std::istream* script = &std::cin;
  if (options.script != "-") {
    file.open(options.script);
    if (!file) {
      fprintf(stderr, "cannot read %s\n", options.script.c_str());
      return 1;
    }
    script = &file;
  }
  if (options.cache_dir.empty()) options.cache_dir = DefaultCacheDir();
  if (options.data_base.empty()) {
    options.data_base =
        options.script == "-" ? "." : DirectoryOf(options.script);
  }

  // The module prints its own lines on the standard output. With --raw that
  // stream carries the audio, so the lines go to the standard error; with
  // --quiet they go nowhere. The driver's lines always stay readable.
  fflush(stdout);
  int pcm_fd = -1;
  FILE* out = stdout;
  if (options.raw) {
    pcm_fd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
  }
  FILE* err = stderr;
  if (options.quiet || !options.log_path.empty()) {
    int sink = -1;
    if (options.quiet) {
      sink = open("/dev/null", O_WRONLY);
    } else {
      sink = open(options.log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (sink < 0) {
        fprintf(stderr, "cannot write the log %s: %s\n",
                options.log_path.c_str(), strerror(errno));
        return 1;
      }
    }
    const int visible = dup(options.raw ? STDERR_FILENO : STDOUT_FILENO);
    FILE* visible_out = visible >= 0 ? fdopen(visible, "w") : nullptr;
    if (visible_out == nullptr) {
      fprintf(stderr, "cannot keep the output visible with --quiet\n");
      return 1;
    }
    out = visible_out;
    if (sink >= 0) {
      dup2(sink, STDOUT_FILENO);
      if (!options.log_path.empty()) {
        // The host's own complaints stay visible; every log line goes to
        // the file, in the order written.
        const int visible_err = dup(STDERR_FILENO);
        FILE* err_out = visible_err >= 0 ? fdopen(visible_err, "w") : nullptr;
        if (err_out != nullptr) err = err_out;
        dup2(sink, STDERR_FILENO);
        setvbuf(stdout, nullptr, _IOLBF, 0);
      }
      close(sink);
    }
  }

  qx::InProcessHost::Options host_options;
  host_options.file_system_root = options.cache_dir;
  host_options.url_base = options.data_base;
  host_options.audio_mode = qx::AudioMode::kCapture;
  host_options.wav_path = options.wav_path;
  bool ok;
  {
    qx::InProcessHost host(host_options);
    if (!host.LoadModule(&speech_tavo_brivo_norix::CreateNorixTtsModule)) {
      fprintf(err, "the module could not be loaded\n");
      return 1;
    }
    const QX_Instance instance = host.CreateInstance();
    if (instance == 0) {
      fprintf(err, "the module refused its instance\n");
      return 1;
    }
    Driver driver(&host, instance, out, pcm_fd);
    ok = RunScript(*script, &driver, out);
    driver.Drain();
    // Destroying the instance stops its service; what it still posts is
    // shown before the host goes.
    host.DestroyInstance(instance);
    host.RunUntilIdle();
    driver.Drain();
    if (!options.wav_path.empty() && !host.FinishAudioCapture()) {
      fprintf(out, "# the WAV file %s could not be written\n",
              options.wav_path.c_str());
    }
  }
  fflush(out);
  if (pcm_fd >= 0) close(pcm_fd);
  return ok ? 0 : 1;
}
