// What speaking costs as the text grows, with the default English voice
// (scripts/build-voice.sh; build/voices/en-us or $TAVO_VOICE_DIR): texts of
// 10, 100, 1,000 and 10,000 words through the engine wrapper as the service
// drives it (with a timepoint listener), for four kinds of text:
//   prose         sentences of ordinary words
//   unpunctuated  the same words without a single punctuation mark
//   digits        one run of digits (a word per digit)
//   long_word     one word of that many letters
// Each case runs in a child process so that its peak memory is its own. Per
// case it prints the seconds per word, the time to the first audio, the
// peak resident memory above the loaded voice and its bytes per word; per
// kind the ratio of the seconds per word at 10,000 words to that at 10 (near
// 1 when the cost is linear) and of the memory per word at 10,000 to that at
// 1,000. Arguments: the largest size (default 10000) and kinds to run.
// Without the voice it prints why and measures nothing.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nlp/fst/lib/flags.h"
#include "speech/client/synthesis_service/tts_data_receiver.h"
#include "speech/client/synthesis_service/tts_request.h"
#include "speech/client/synthesis_service/tts_timepoint_listener.h"
#include "speech/client/synthesis_service/virelle/virelle_tts_engine.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"

namespace {

using speech::tavo::FileResourceFactory;
using speech::tavo::MmapFileResource;
using Clock = std::chrono::steady_clock;

const char* const kProseWords[] = {
    "the",     "old",     "lighthouse", "stood",   "at",     "edge",
    "of",      "a",       "cliff",      "for",     "nearly", "two",
    "hundred", "years",   "on",         "stormy",  "nights", "its",
    "keeper",  "climbed", "steps",      "to",      "light",  "lamp",
    "ships",   "found",   "harbour",    "without", "him",    "morning"};
constexpr int kProseCount = sizeof(kProseWords) / sizeof(kProseWords[0]);

std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
}

void Quiet(speech::tavo::LogLevel, const char*, const char*) {}

// `words` words of the given kind.
std::string MakeText(const std::string& kind, int words) {
  std::string text;
  if (kind == "digits") {
    for (int i = 0; i < words; ++i)
      text += static_cast<char>('0' + (i * 7) % 10);
  } else if (kind == "long_word") {
    const char kLetters[] = "tavolinemorasique";
    for (int i = 0; i < words; ++i)
      text += kLetters[i % (sizeof(kLetters) - 1)];
  } else {
    const bool punctuated = kind == "prose";
    for (int i = 0; i < words; ++i) {
      if (i > 0) text += ' ';
      text += kProseWords[(i * 11) % kProseCount];
      if (punctuated && i % 12 == 11) text += i % 36 == 35 ? "?" : ",";
      if (punctuated && i % 24 == 23) text += '.';
    }
    if (punctuated) text += '.';
  }
  return text;
}

class Receiver
    : public speech_client_synthesis_service::TtsGenericDataReceiver<short> {
 public:
  int Receive(int, int, const short*, int frames) override {
    if (frames > 0 && samples == 0) first = Clock::now();
    samples += frames;
    return 1;
  }
  int Done() override { return 0; }
  Clock::time_point first;
  int64_t samples = 0;
};

class Listener : public speech_client_synthesis_service::TtsTimepointListener {
 public:
  void ExpectTimepoint(float, int) override { ++points; }
  int points = 0;
};

long MaxRssKb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Result {
  double seconds = -1;
  double first_seconds = 0;
  double peak_mb = 0;
  int64_t samples = 0;
};

// Speaks one text in this (child) process.
Result SpeakOnce(const std::string& text) {
  Result result;
  speech_client_synthesis_service::VirelleTtsEngine engine(
      VoiceDir() + "/voice.project", VoiceDir(),
      std::unique_ptr<speech::tavo::FileResourceFactoryBase>(
          new FileResourceFactory<MmapFileResource>));
  if (engine.Init() != 0) return result;
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(tolower(c));
  speech::tavo::Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(text, lower);
  speech_client_synthesis_service::TtsRequest request;
  request.SetText(text.c_str());
  Listener listener;
  request.SetTimepointListener(&listener);
  std::vector<short> buffer(4096);
  Receiver receiver;
  int frames = 0;
  const long base_kb = MaxRssKb();
  const Clock::time_point start = Clock::now();
  const int status =
      engine.Synthesize(request, &receiver, buffer.data(),
                        static_cast<int>(buffer.size()), &frames);
  const Clock::time_point end = Clock::now();
  if (status != 0 || receiver.samples == 0) return result;
  result.seconds = std::chrono::duration<double>(end - start).count();
  result.first_seconds =
      std::chrono::duration<double>(receiver.first - start).count();
  result.peak_mb = (MaxRssKb() - base_kb) / 1024.0;
  result.samples = receiver.samples;
  return result;
}

// Runs SpeakOnce in a child so that the peak memory is the case's own.
Result SpeakInChild(const std::string& text) {
  int fds[2];
  Result result;
  if (pipe(fds) != 0) return result;
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The service's info lines (the whole text among them) go nowhere.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO);
    const Result child = SpeakOnce(text);
    const ssize_t wrote = write(fds[1], &child, sizeof(child));
    _exit(wrote == sizeof(child) ? 0 : 1);
  }
  close(fds[1]);
  if (pid > 0) {
    if (read(fds[0], &result, sizeof(result)) != sizeof(result))
      result = Result();
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::ifstream(VoiceDir() + "/voice.project").good()) {
    printf(
        "long_text_benchmark: the default voice is not built in %s "
        "(run scripts/build-voice.sh); nothing measured.\n",
        VoiceDir().c_str());
    return 0;
  }
  FLAGS_fst_error_fatal = false;
  speech::tavo::Logger::Instance().SetCallback(&Quiet);
  const int largest = argc > 1 ? atoi(argv[1]) : 10000;
  std::vector<std::string> kinds;
  for (int i = 2; i < argc; ++i) kinds.push_back(argv[i]);
  if (kinds.empty()) kinds = {"prose", "unpunctuated", "digits", "long_word"};
  printf("%-13s %6s %10s %10s %9s %10s %9s\n", "kind", "words", "s/word",
         "first_s", "audio_s", "peak_mb", "kb/word");
  for (const std::string& kind : kinds) {
    double per_word_10 = 0, per_word_top = 0, kb_1000 = 0, kb_top = 0;
    int top = 0;
    for (int words = 10; words <= largest; words *= 10) {
      const Result r = SpeakInChild(MakeText(kind, words));
      if (r.seconds < 0) {
        printf("%-13s %6d not spoken\n", kind.c_str(), words);
        continue;
      }
      const double per_word = r.seconds / words;
      const double kb_per_word = r.peak_mb * 1024 / words;
      printf("%-13s %6d %10.6f %10.3f %9.1f %10.1f %9.2f\n", kind.c_str(),
             words, per_word, r.first_seconds, r.samples / 16000.0, r.peak_mb,
             kb_per_word);
      if (words == 10) per_word_10 = per_word;
      if (words == 1000) kb_1000 = kb_per_word;
      per_word_top = per_word;
      kb_top = kb_per_word;
      top = words;
    }
    if (per_word_10 > 0 && top > 10) {
      printf("%-13s time per word %d/10: %.2f", kind.c_str(), top,
             per_word_top / per_word_10);
      if (kb_1000 > 0 && top > 1000) {
        printf("; memory per word %d/1000: %.2f", top, kb_top / kb_1000);
      }
      printf("\n");
    }
  }
  return 0;
}
