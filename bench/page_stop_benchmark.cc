// The page protocol with the default voice (scripts/build-voice.sh;
// build/voices/en-us or $TAVO_VOICE_DIR) on the in-process host, as a page
// drives it:
//   BM_Stop/TEXT/STAGE   "stop" of a long request (3,000 digits, 8 KB of
//                        sentences) sent 200 ms or 1.5 s after its "speak",
//                        or once its first audio has played: "stop_ms"
//                        (from "stop" until "status" says idle) and
//                        "stop_share" (that time as a share of the whole
//                        request spoken to its end in the same run).
//   BM_StopServiceAndHostGone  "stopService" 300 ms into the 8 KB request
//                        ("stop_service_ms", the main thread held) and the
//                        instance destroyed 300 ms into another
//                        ("host_gone_ms"), each as a share of the whole
//                        request ("..._share").
//   BM_Soak              1,000 utterances of mixed length through one
//                        instance: resident memory after all of them as a
//                        ratio to that after the first 100 ("rss_ratio")
//                        and to that after 500 ("rss_ratio_500_to_1000"),
//                        that of the process's own pages alone
//                        ("anon_rss_ratio", without mapped files), and the
//                        same for the heap in use ("heap_ratio",
//                        "heap_ratio_500_to_1000"): growth of the heap is
//                        memory kept, growth of the resident memory alone
//                        is the allocator's; "trim_ms" is what giving the
//                        allocator's free memory back costs at the end and
//                        "rss_trimmed_ratio" the resident memory after it.
// Without the voice it prints why and measures nothing.

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/brivo_norix/page_session_for_test.h"

namespace {

using speech_tavo_brivo_norix::testing_util::LoadCommands;
using speech_tavo_brivo_norix::testing_util::PageSession;
using speech_tavo_brivo_norix::testing_util::ReadFile;
using Clock = std::chrono::steady_clock;

std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
}

const char* const kSentences[] = {
    "The quick brown fox jumps over the lazy dog.",
    "It cost $1,234.50 on 3/14/2025.",
    "The blorfing zintaks arrived early.",
    "Would you like to come with us tomorrow?",
    "Every morning the small village woke to the sound of the river. "
    "Farmers walked slowly to their fields, and the old baker opened his "
    "shop before the sun was high.",
};
constexpr int kSentenceCount = sizeof(kSentences) / sizeof(kSentences[0]);

std::string LongText(int which) {
  std::string text;
  if (which == 0) {
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
      x = x * 1103515245u + 12345u;
      text += static_cast<char>('0' + (x >> 16) % 10);
    }
    return text;
  }
  for (int i = 0; text.size() < 8192; ++i) {
    text += kSentences[i % kSentenceCount];
    text += ' ';
  }
  return text.substr(0, 8192);
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

// A started session, or null after SkipWithError.
std::unique_ptr<PageSession> StartSession(benchmark::State& state) {
  const std::string page = ReadFile(VoiceDir() + "/speak.page");
  if (page.empty()) {
    state.SkipWithError("the default voice is not built");
    return nullptr;
  }
  std::unique_ptr<PageSession> session(
      new PageSession(VoiceDir(), LoadCommands(page)));
  if (!session->Start()) {
    state.SkipWithError("the voice did not load");
    return nullptr;
  }
  return session;
}

// Milliseconds the whole request takes, to its end event.
double WholeRequestMs(PageSession* session, int id, const std::string& text) {
  const auto start = Clock::now();
  session->Forget();
  session->Post(PageSession::SpeakCommand(id, text, text));
  session->WaitFor("end:" + std::to_string(id));
  return MsSince(start);
}

// Runs until "status" says idle; false when it never does.
bool WaitIdle(PageSession* session) {
  for (int k = 0; k < 100000; ++k) {
    if (session->Status() == "idle") return true;
    session->RunFor(1);
  }
  return false;
}

void BM_Stop(benchmark::State& state) {
  std::unique_ptr<PageSession> session = StartSession(state);
  if (session == nullptr) return;
  const std::string text = LongText(static_cast<int>(state.range(0)));
  const int64_t after_ms = state.range(1);
  int id = 1;
  const double whole = WholeRequestMs(session.get(), id++, text);
  double total = 0;
  for (auto _ : state) {
    session->Forget();
    session->PlayedFrames();
    session->Post(PageSession::SpeakCommand(id, text, text));
    if (after_ms >= 0) {
      session->RunFor(after_ms);
    } else {
      while (session->PlayedFrames() == 0) session->RunFor(1);
    }
    const auto start = Clock::now();
    session->Post("stop");
    if (!WaitIdle(session.get())) state.SkipWithError("never idle");
    total += MsSince(start);
    ++id;
  }
  const double stop_ms = total / static_cast<double>(state.iterations());
  state.counters["stop_ms"] = stop_ms;
  state.counters["stop_share"] = stop_ms / whole;
}
BENCHMARK(BM_Stop)
    ->ArgNames({"text", "after_ms"})
    ->ArgsProduct({{0, 1}, {200, 1500, -1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_StopServiceAndHostGone(benchmark::State& state) {
  const std::string text = LongText(1);
  double whole = 0, stop_service = 0, gone = 0;
  for (auto _ : state) {
    {
      std::unique_ptr<PageSession> session = StartSession(state);
      if (session == nullptr) return;
      whole = WholeRequestMs(session.get(), 1, text);
      session->Post(PageSession::SpeakCommand(2, text, text));
      session->RunFor(300);
      stop_service = session->Post("stopService");
      session->WaitFor("end:2");
    }
    std::unique_ptr<PageSession> session = StartSession(state);
    if (session == nullptr) return;
    session->Post(PageSession::SpeakCommand(1, text, text));
    session->RunFor(300);
    gone = static_cast<double>(session->Destroy());
  }
  state.counters["stop_service_ms"] = stop_service;
  state.counters["stop_service_share"] = stop_service / whole;
  state.counters["host_gone_ms"] = gone;
  state.counters["host_gone_share"] = gone / whole;
}
BENCHMARK(BM_StopServiceAndHostGone)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The resident memory of the process's own (anonymous) pages in bytes, from
// "RssAnon:" of /proc/self/status: without the pages of mapped files, which
// the system drops and reads back as it likes.
double AnonymousResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kb = 0;
  while (status >> key) {
    if (key == "RssAnon:") {
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

// Resident memory in bytes.
double ResidentBytes() {
  long pages = 0, resident = 0;  // NOLINT
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return static_cast<double>(resident) * sysconf(_SC_PAGESIZE);
}

// Bytes the allocator has handed out and not had back: what the process
// really holds, whatever the allocator keeps for reuse.
double HeapInUseBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
#else
  return 0;
#endif
}

// Gives the allocator's free memory back to the system; false where that
// cannot be asked for.
bool TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
  return true;
#else
  return false;
#endif
}

void BM_Soak(benchmark::State& state) {
  std::unique_ptr<PageSession> session = StartSession(state);
  if (session == nullptr) return;
  double after_100 = 0, after_500 = 0, after_all = 0;
  double heap_100 = 0, heap_500 = 0, heap_all = 0;
  double anon_100 = 0, anon_all = 0;
  int id = 1;
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) {
      // Mixed lengths: the sentences in turn, every tenth two paragraphs.
      std::string text = kSentences[k % kSentenceCount];
      if (k % 10 == 9) text = text + " " + kSentences[kSentenceCount - 1];
      session->Speak(id++, text);
      if (k == 99) {
        after_100 = ResidentBytes();
        heap_100 = HeapInUseBytes();
        anon_100 = AnonymousResidentBytes();
      }
      if (k == 499) {
        after_500 = ResidentBytes();
        heap_500 = HeapInUseBytes();
      }
    }
    after_all = ResidentBytes();
    heap_all = HeapInUseBytes();
    anon_all = AnonymousResidentBytes();
  }
  // What the allocator kept, given back, and what that costs.
  const auto start = Clock::now();
  const bool trimmed = TrimHeap();
  const double trim_ms = MsSince(start);
  if (trimmed) {
    state.counters["trim_ms"] = trim_ms;
    state.counters["rss_trimmed_ratio"] = ResidentBytes() / after_100;
  }
  state.counters["rss_after_100_mb"] = after_100 / 1048576;
  state.counters["rss_ratio"] = after_all / after_100;
  // Growth that stops is warm-up; growth that goes on is a leak.
  state.counters["rss_ratio_500_to_1000"] = after_all / after_500;
  if (anon_100 > 0) state.counters["anon_rss_ratio"] = anon_all / anon_100;
  // The heap in use tells growth that is kept (a leak, a cache) from memory
  // the allocator holds on to.
  if (heap_100 > 0) {
    state.counters["heap_after_100_mb"] = heap_100 / 1048576;
    state.counters["heap_ratio"] = heap_all / heap_100;
    state.counters["heap_ratio_500_to_1000"] = heap_all / heap_500;
  }
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
