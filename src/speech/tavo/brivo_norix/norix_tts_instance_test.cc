// The page protocol end to end: an instance of the module in the in-process
// host, voice files fetched from a directory and cached in another, and a
// tone engine (a test double) in place of the synthesis engine.

#include "speech/tavo/brivo_norix/norix_tts_instance.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "qx/in_process_host.h"
#include "qx/var.h"
#include "speech/client/synthesis_service/testing/tone_engine.h"
#include "speech/client/synthesis_service/virelle/virelle_test_voice.h"
#include "speech/tavo/brivo_norix/engine_factory.h"
#include "speech/tavo/brivo_norix/norix_memory_file_resource.h"
#include "speech/tavo/brivo_norix/page_message.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"

namespace speech_tavo_brivo_norix {
namespace {

using speech::tavo::FileResource;
using speech::tavo::NorixMemoryFileResource;
using speech::tavo::Utf8CaseConverterImpBrivoNorix;
using speech_client_synthesis_service::TtsEngine;
using speech_client_synthesis_service::TtsGenericDataReceiver;
using speech_client_synthesis_service::TtsRequest;
using speech_client_synthesis_service::tts_testing::ToneEngine;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_util::Bytes;
using testing_util::Md5Hex;
using testing_util::ScratchDir;

// The tone engine, reporting a timing point before and after each request.
class TimedToneEngine : public ToneEngine {
 public:
  TimedToneEngine() : ToneEngine(44100) {}
  int Synthesize(const TtsRequest& request,
                 TtsGenericDataReceiver<short>* receiver, short* buffer,
                 int buffer_frames, int* frames_out) override {
    if (request.timepoint_listener() != nullptr) {
      request.timepoint_listener()->ExpectTimepoint(0.0f, 0);
    }
    const int result = ToneEngine::Synthesize(request, receiver, buffer,
                                              buffer_frames, frames_out);
    if (request.timepoint_listener() != nullptr) {
      request.timepoint_listener()->ExpectTimepoint(1.5f, 3);
    }
    return result;
  }
};

struct File {
  int kind;
  std::string path;
  std::string bytes;
};

class NorixTtsInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineFactory(
        [this](const std::string& project_file,
               const std::string& prefix) -> std::unique_ptr<TtsEngine> {
          ++engines_made_;
          project_file_ = project_file;
          prefix_ = prefix;
          engine_ = new TimedToneEngine;
          engine_->chunk_delay_ms = chunk_delay_ms_;
          return std::unique_ptr<TtsEngine>(engine_);
        });
    testing::internal::CaptureStdout();
    StartHost();
  }

  void TearDown() override {
    StopHost();
    SetEngineFactory(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    if (HasFailure()) std::cout << out;
    EXPECT_EQ(NorixMemoryFileResource::file_count(), 0);
  }

  void StartHost() {
    qx::InProcessHost::Options options;
    options.file_system_root = cache_.path();
    options.url_base = source_.path();
    options.audio_mode = qx::AudioMode::kCapture;
    host_.reset(new qx::InProcessHost(options));
    ASSERT_TRUE(host_->LoadModule(&CreateNorixTtsModule));
    NewInstance();
  }

  void StopHost() {
    if (host_ == nullptr) return;
    if (instance_ != 0) host_->DestroyInstance(instance_);
    instance_ = 0;
    host_->RunUntilIdle();
    host_.reset();
  }

  void NewInstance() {
    if (instance_ != 0) host_->DestroyInstance(instance_);
    host_->RunUntilIdle();
    host_->TakeMessagesToPage();
    instance_ = host_->CreateInstance();
    ASSERT_NE(instance_, 0);
  }

  NorixTtsInstance* instance() {
    return static_cast<NorixTtsInstance*>(host_->GetInstance(instance_));
  }
  NorixTtsPlugin* plugin() { return instance()->plugin(); }

  static bool IsEvent(const std::string& message) {
    return message.compare(0, 8, "percent:") == 0 ||
           message.compare(0, 6, "event:") == 0 ||
           message.compare(0, 4, "end:") == 0;
  }

  // Sends one message and returns the replies (not the events) it got at
  // once: runs the host until a reply came or nothing is left to run now
  // (so a load that the message starts is not run to its end).
  std::vector<std::string> Send(const std::string& text) {
    host_->SendMessageToInstance(instance_, qx::Var(text));
    std::vector<std::string> replies;
    host_->RunUntil(
        [&] {
          for (const std::string& message : Replies()) {
            if (!IsEvent(message)) replies.push_back(message);
          }
          return !replies.empty() || host_->main_loop()->pending_tasks() == 0;
        },
        10000);
    return replies;
  }

  // The events the page got so far whose text starts with `prefix`.
  std::vector<std::string> Events(const std::string& prefix) {
    Replies();
    std::vector<std::string> events;
    for (const std::string& message : all_) {
      if (message.compare(0, prefix.size(), prefix) == 0) {
        events.push_back(message);
      }
    }
    return events;
  }

  // The replies and events the page got since the last call.
  std::vector<std::string> Replies() {
    std::vector<std::string> replies;
    for (const auto& message : host_->TakeMessagesToPage()) {
      replies.push_back(message.message.AsString());
    }
    all_.insert(all_.end(), replies.begin(), replies.end());
    return replies;
  }

  // Runs the host until a reply equal to `last` arrives; returns everything
  // the page got meanwhile, `last` included.
  std::vector<std::string> RunUntilReply(const std::string& last,
                                         int64_t timeout_ms = 10000) {
    std::vector<std::string> got;
    host_->RunUntil(
        [&] {
          for (const std::string& reply : Replies()) got.push_back(reply);
          return std::find(got.begin(), got.end(), last) != got.end();
        },
        timeout_ms);
    EXPECT_THAT(got, ::testing::Contains(last));
    if (got.empty()) got.push_back("(nothing)");
    return got;
  }

  // Runs the host until the page has got `event` (at any time, also while an
  // earlier Send ran the host), then expects it exactly once.
  void WaitForEvent(const std::string& event, int64_t timeout_ms = 10000) {
    host_->RunUntil([&] { return !Events(event).empty(); }, timeout_ms);
    EXPECT_THAT(Events(event), ElementsAre(event));
  }

  void Queue(const std::vector<File>& files) {
    for (const File& file : files) {
      source_.Write("src/" + file.path, file.bytes);
      const char* command = file.kind == TtsDataFileInfo::kMemoryFile
                                ? "addMemoryFile"
                                : "addDataFile";
      EXPECT_THAT(Send(std::string(command) + ":src/" + file.path + ":" +
                       file.path + ":" + Md5Hex(file.bytes) + ":" +
                       std::to_string(file.bytes.size())),
                  ElementsAre());
    }
  }

  // Queues the files, starts the service and waits for "idle".
  void LoadAndStart(const std::vector<File>& files) {
    Queue(files);
    EXPECT_THAT(Send("setProjectFileAndPrefix:en/voice.project:en"),
                ElementsAre());
    EXPECT_THAT(Send("startService"), ElementsAre("loading"));
    RunUntilReply("idle");
  }

  std::vector<File> VoiceFiles() const {
    return {{TtsDataFileInfo::kDataFile, "en/voice.project", Bytes(100, 1)},
            {TtsDataFileInfo::kDataFile, "en/params", Bytes(300, 2)},
            {TtsDataFileInfo::kDataFile, "en/data/voice.dat", Bytes(5000, 3)},
            {TtsDataFileInfo::kMemoryFile, "en/memory.dat", Bytes(200, 4)}};
  }

  ScratchDir cache_, source_;
  std::unique_ptr<qx::InProcessHost> host_;
  QX_Instance instance_ = 0;
  std::vector<std::string> all_;  // every reply so far
  std::atomic<int> engines_made_{0};
  TimedToneEngine* engine_ = nullptr;  // owned by the controller
  int chunk_delay_ms_ = 0;
  std::string project_file_, prefix_;
};

TEST_F(NorixTtsInstanceTest, RefusesBadCommandsWithError) {
  const std::string md5 = Md5Hex("x");
  const char* const bad[] = {
      "noSuchCommand",           "Status",
      "addDataFile:u:p:c",       "addDataFile:u:p:c:1:extra",
      "addMemoryFile:u",         "removeDataFile",
      "removeDataFile:a:b",      "setProjectFileAndPrefix:only",
      "speak:1:1:1:1:text:text", "status",
  };
  for (const char* message : bad) {
    EXPECT_THAT(Send(message), ElementsAre("error")) << message;
  }
  const std::string bad_files[] = {
      "addDataFile:u:../evil.dat:" + md5 + ":1",
      "addDataFile:u:/etc/passwd:" + md5 + ":1",
      "addDataFile:u:a/../../b:" + md5 + ":1",
      "addMemoryFile:u:a//b:" + md5 + ":1",
      "removeDataFile:../evil.dat",
      "removeDataFile:/tmp/x",
      "addDataFile:u:p:" + md5 + ":abc",
      "addDataFile:u:p:" + md5 + ":-1",
      "addDataFile:u:p:" + md5 + ":99999999999",
      "addDataFile:u:p:" + md5 + ":",
      "addDataFile:u:p:ABCDEF:1",
  };
  for (const std::string& message : bad_files) {
    EXPECT_THAT(Send(message), ElementsAre("error")) << message;
  }
  EXPECT_TRUE(plugin()->loader()->files().empty());
  // No answer is due for these while nothing runs.
  for (const char* message : {"stop", "stopService", "closeAudioChannel"}) {
    EXPECT_THAT(Send(message), ElementsAre()) << message;
  }
  host_->SendMessageToInstance(instance_, qx::Var(5));
  host_->RunUntilIdle();
  EXPECT_THAT(Replies(), ElementsAre());
  // Leading empty fields are dropped; an empty argument is still one.
  EXPECT_THAT(Send("::status"), ElementsAre("error"));
  EXPECT_THAT(Send("setProjectFileAndPrefix:p:"), ElementsAre());
  EXPECT_EQ(plugin()->prefix(), "");

  // At most 20 data and memory files.
  for (int i = 0; i < 20; ++i) {
    EXPECT_THAT(
        Send("addMemoryFile:u:f" + std::to_string(i) + ":" + md5 + ":1"),
        ElementsAre());
  }
  EXPECT_THAT(Send("addDataFile:u:f20:" + md5 + ":1"), ElementsAre("error"));
}

TEST_F(NorixTtsInstanceTest, ChunkSizeBeforeTheBuild) {
  struct Case {
    const char* message;
    int chunk;
  };
  const Case cases[] = {
      {"startService:63", 4096},      {"startService:64", 64},
      {"startService:65535", 65535},  {"startService:65536", 65535},
      {"startService:1000:2", 65535}, {"startService:12x", 65535},
      {"startService", 65535},
  };
  for (const Case& c : cases) {
    // Nothing is queued, so every start waits for files.
    EXPECT_THAT(Send(c.message), ElementsAre("loading")) << c.message;
    EXPECT_EQ(plugin()->chunk_size(), c.chunk) << c.message;
  }
  host_->RunFor(20);
  EXPECT_THAT(Replies(), ElementsAre());
}

TEST_F(NorixTtsInstanceTest, LoadsCachesAndServesTheLoadersBytes) {
  const std::vector<File> files = VoiceFiles();
  Queue(files);
  EXPECT_THAT(Send("setProjectFileAndPrefix:en/voice.project:en"),
              ElementsAre());
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  const std::vector<std::string> got = RunUntilReply("idle");
  // Rising progress, then exactly one more reply.
  ASSERT_GE(got.size(), 2u);
  int last = 0;
  for (size_t i = 0; i + 1 < got.size(); ++i) {
    ASSERT_EQ(got[i].compare(0, 8, "percent:"), 0) << got[i];
    const int percent = std::stoi(got[i].substr(8));
    EXPECT_GT(percent, last);
    last = percent;
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(engines_made_, 1);
  EXPECT_EQ(project_file_, "en/voice.project");
  EXPECT_EQ(prefix_, "en");
  EXPECT_EQ(engine_->init_calls, 1);

  // The engine reads the loader's bytes where they lie.
  TtsDataFileLoader* loader = plugin()->loader();
  ASSERT_EQ(loader->file_count(), 4);
  for (int k = 0; k < loader->file_count(); ++k) {
    NorixMemoryFileResource resource;
    ASSERT_TRUE(resource.Get(loader->file_path(k), FileResource::kRead,
                             FileResource::kNoHint));
    EXPECT_EQ(resource.BufferPtr(), loader->file_data(k));
    EXPECT_EQ(resource.length(), static_cast<int64_t>(files[k].bytes.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource.BufferPtr()),
                          resource.length()),
              files[k].bytes);
  }
  EXPECT_EQ(cache_.Read("en/data/voice.dat"), files[2].bytes);
  EXPECT_FALSE(cache_.Exists("en/memory.dat"));

  // A second "startService" builds nothing new.
  EXPECT_THAT(Send("startService"), ElementsAre("idle"));
  EXPECT_EQ(engines_made_, 1);
  EXPECT_EQ(engine_->init_calls, 1);

  // A new instance (a reload of the page) reads the data files from the
  // cache: without their sources, and without progress.
  for (const File& file : files) {
    if (file.kind == TtsDataFileInfo::kDataFile) {
      source_.Remove("src/" + file.path);
    }
  }
  NewInstance();
  EXPECT_EQ(NorixMemoryFileResource::file_count(), 0);
  Queue({files[0], files[1], files[2]});
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_THAT(RunUntilReply("idle"), ElementsAre("idle"));
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_THAT(out, Not(HasSubstr("LoadFromNetwork")));
  EXPECT_THAT(out, HasSubstr("Finished all 3 files!"));
}

TEST_F(NorixTtsInstanceTest, TwoStartsDuringLoadingGetOneAnswer) {
  Queue(VoiceFiles());
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  RunUntilReply("idle");
  host_->RunFor(20);
  Replies();
  EXPECT_EQ(std::count(all_.begin(), all_.end(), "idle"), 1);
  EXPECT_EQ(engines_made_, 1);
}

TEST_F(NorixTtsInstanceTest, FailedLoadAnswersErrorAndCanBeRetried) {
  const std::string good = Bytes(1000, 5);
  std::string bad = good;
  bad[999] ^= 0x55;
  source_.Write("src/a.dat", bad);
  EXPECT_THAT(Send("addDataFile:src/a.dat:a.dat:" + Md5Hex(good) + ":1000"),
              ElementsAre());
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_EQ(RunUntilReply("error").back(), "error");
  EXPECT_FALSE(plugin()->initialized());
  EXPECT_THAT(Send("speak:1:1:1:1:t:t"), ElementsAre("error"));
  EXPECT_FALSE(cache_.Exists("a.dat"));

  source_.Write("src/a.dat", good);
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_EQ(RunUntilReply("idle").back(), "idle");
  EXPECT_EQ(cache_.Read("a.dat"), good);
}

// The page queues a good copy of a file that failed (another URL, the right
// digest): it takes the failed record's place, and the start succeeds in
// the same process.
TEST_F(NorixTtsInstanceTest, AFailedFileIsReplacedByQueuingAGoodOne) {
  const std::string good = Bytes(1000, 5);
  source_.Write("src/b.dat", Bytes(10, 6));
  source_.Write("src/a.dat", good);
  EXPECT_THAT(
      Send("addDataFile:src/missing.dat:a.dat:" + Md5Hex(good) + ":1000"),
      ElementsAre());
  EXPECT_THAT(
      Send("addDataFile:src/b.dat:b.dat:" + Md5Hex(Bytes(10, 6)) + ":10"),
      ElementsAre());
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_EQ(RunUntilReply("error").back(), "error");
  ASSERT_EQ(plugin()->loader()->files().size(), 2u);

  EXPECT_THAT(Send("addDataFile:src/a.dat:a.dat:" + Md5Hex(good) + ":1000"),
              ElementsAre());
  ASSERT_EQ(plugin()->loader()->files().size(), 2u) << "replaced, not added";
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_EQ(RunUntilReply("idle").back(), "idle");
  EXPECT_EQ(cache_.Read("a.dat"), good);
  // A loaded file is not replaced: a second copy of it is queued.
  EXPECT_THAT(
      Send("addDataFile:src/b.dat:b.dat:" + Md5Hex(Bytes(10, 6)) + ":10"),
      ElementsAre());
  EXPECT_EQ(plugin()->loader()->files().size(), 3u);
}

TEST_F(NorixTtsInstanceTest, TheEngineWrapperFailsTheStartOnABadVoice) {
  SetEngineFactory(nullptr);  // the module's own engine
  Queue(VoiceFiles());
  EXPECT_THAT(Send("setProjectFileAndPrefix:en/voice.project:en"),
              ElementsAre());
  EXPECT_THAT(Send("startService"), ElementsAre("loading"));
  EXPECT_EQ(RunUntilReply("error").back(), "error");
  EXPECT_THAT(Send("speak:1:1:1:1:t:t"), ElementsAre("error"));
  // Another try loads nothing again and fails the same way.
  EXPECT_THAT(Send("startService"), ElementsAre("error"));
  const std::string out = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  // The project file is not a parameter map.
  EXPECT_THAT(out, HasSubstr("Initializing with path 'en/voice.project'"));
  EXPECT_THAT(out, HasSubstr("Failed to load qel file"));
}

// The tone voice of the engine wrapper's tests, served by the page.
class NorixToneVoiceTest : public NorixTtsInstanceTest {
 protected:
  static void SetUpTestSuite() {
    speech_client_synthesis_service::testing_util::RegisterToneVoiceClasses();
  }

  void SetUp() override {
    NorixTtsInstanceTest::SetUp();
    SetEngineFactory(nullptr);  // the module's own engine
    const auto voice =
        speech_client_synthesis_service::testing_util::ToneVoiceFiles();
    ASSERT_FALSE(voice.empty());
    for (const auto& file : voice) {
      // The lexicon is served from memory, the others from the cache.
      files_.push_back({file.first == "voice.lex" ? TtsDataFileInfo::kMemoryFile
                                                  : TtsDataFileInfo::kDataFile,
                        "en/" + file.first, file.second});
    }
  }

  std::vector<File> files_;
};

TEST_F(NorixToneVoiceTest, SpeakReachesTheSynthesizer) {
  LoadAndStart(files_);
  EXPECT_THAT(Send("status"), ElementsAre("idle"));
  EXPECT_THAT(Send("speak:1:1:1:7:hello world:hello world"),
              ElementsAre("busy"));
  WaitForEvent("end:7");
  // The opening point, then one rising point per word.
  const std::vector<std::string> events = Events("event:");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "event:7:0.000000:0");
  EXPECT_THAT(events[1], ::testing::StartsWith("event:7:"));
  EXPECT_THAT(events[1], ::testing::EndsWith(":5"));
  EXPECT_THAT(events[2], ::testing::EndsWith(":11"));
  EXPECT_THAT(Replies(), Not(::testing::Contains("error")));

  // The tone, resampled to the host's 44100 Hz and copied to both channels:
  // ten tones of 50 ms (the host may still be taking the last buffer).
  host_->RunUntil([this] { return host_->captured_frames() >= 22000; }, 5000);
  const std::vector<int16_t> audio = host_->TakeCapturedAudio();
  ASSERT_GE(audio.size(), 2u * 22000);
  EXPECT_LE(audio.size(), 2u * 22100 + 2u * 4096);
  int16_t loudest = 0;
  for (size_t i = 0; i + 1 < audio.size(); i += 2) {
    ASSERT_EQ(audio[i], audio[i + 1]) << i;
    loudest = std::max<int16_t>(loudest, audio[i]);
  }
  EXPECT_GT(loudest, 3000);
  EXPECT_LE(loudest, 4400);
  EXPECT_EQ(host_->posts_off_main_thread(), 0);
}

TEST_F(NorixToneVoiceTest, AFailedRequestAnswersErrorThenEnd) {
  LoadAndStart(files_);
  // A word the voice does not know.
  EXPECT_THAT(Send("speak:1:1:1:3:hello zebra:hello zebra"),
              ::testing::Contains("busy"));
  WaitForEvent("end:3");
  std::vector<std::string> order;
  for (const std::string& message : all_) {
    if (message == "error" || message == "end:3") order.push_back(message);
  }
  EXPECT_THAT(order, ElementsAre("error", "end:3"));
  // The service goes on.
  EXPECT_THAT(Send("speak:1:1:1:4:cat:cat"), ElementsAre("busy"));
  WaitForEvent("end:4");
  EXPECT_EQ(host_->posts_off_main_thread(), 0);
}

TEST_F(NorixTtsInstanceTest, SpeakPassesTextAndSettings) {
  LoadAndStart(VoiceFiles());
  // Rate, pitch and volume as the page gives them; an escaped colon and a
  // doubled backslash in the text.
  EXPECT_THAT(Send("speak:0.5:1:1:3:500 a\\:b\\\\c:500 a\\:b\\\\c"),
              ElementsAre("busy"));
  WaitForEvent("end:3");
  std::vector<ToneEngine::Recorded> requests = engine_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].text, "500 a:b\\c");
  EXPECT_EQ(requests[0].rate, 0.25f);
  EXPECT_EQ(requests[0].pitch, 0.5f);
  EXPECT_EQ(requests[0].volume, 1.0f);
  EXPECT_THAT(Send("status"), ElementsAre("idle"));

  // The page's lower-case copy goes to the engine with its own request.
  EXPECT_THAT(Send("speak:1:1:1:4:10 \xC3\x89:10 \xC3\xA9"),
              ElementsAre("busy"));
  // Numbers that are not numbers are refused.
  for (const char* message :
       {"speak:x:1:1:5:t:t", "speak:1:1:1:1.5:t:t", "speak:1:nan:1:5:t:t",
        "speak:1:1:1:5:t", "speak:1:1:1:5:t:t:t"}) {
    EXPECT_THAT(Send(message), ElementsAre("error")) << message;
  }
  WaitForEvent("end:4");
  requests = engine_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].lowercase_text, "500 a:b\\c");
  EXPECT_EQ(requests[1].lowercase_text, "10 \xC3\xA9");
}

TEST_F(NorixTtsInstanceTest, EventsCarryTheIdOfTheUtteranceBeingSpoken) {
  chunk_delay_ms_ = 5;
  LoadAndStart(VoiceFiles());
  EXPECT_THAT(Send("speak:1:1:1:1:100000:100000"), ElementsAre("busy"));
  host_->RunUntil([this] { return engine_->synthesize_calls >= 1; }, 5000);
  EXPECT_THAT(Send("speak:1:1:1:2:1000:1000"), ElementsAre("busy"));
  EXPECT_EQ(plugin()->utterance_id(), 2);
  WaitForEvent("end:2");
  host_->RunFor(20);
  // The first utterance's last timing point came after the second "speak".
  EXPECT_THAT(Events("event:"),
              ElementsAre("event:1:0.000000:0", "event:1:1.500000:3",
                          "event:2:0.000000:0", "event:2:1.500000:3"));
  EXPECT_THAT(Events("end:"), ElementsAre("end:1", "end:2"));
  // Every event reached the page from the main thread.
  EXPECT_EQ(host_->posts_off_main_thread(), 0);
}

TEST_F(NorixTtsInstanceTest, SpeakAfterStopServiceIsRefused) {
  LoadAndStart(VoiceFiles());
  EXPECT_THAT(Send("stopService"), ElementsAre());
  EXPECT_THAT(Send("speak:1:1:1:1:t:t"), ElementsAre("error"));
  EXPECT_THAT(Send("status"), ElementsAre("error"));
  EXPECT_THAT(Send("stop"), ElementsAre());
  // Starting again reuses the engine and its worker comes back.
  EXPECT_THAT(Send("startService"), ElementsAre("idle"));
  EXPECT_EQ(engines_made_, 1);
  EXPECT_THAT(Send("speak:1:1:1:9:100:100"), ElementsAre("busy"));
  WaitForEvent("end:9");
}

TEST_F(NorixTtsInstanceTest, StopDropsTheQueue) {
  chunk_delay_ms_ = 5;
  LoadAndStart(VoiceFiles());
  EXPECT_THAT(Send("speak:1:1:1:1:1000000:1000000"), ElementsAre("busy"));
  EXPECT_THAT(Send("speak:1:1:1:2:100:100"), ElementsAre("busy"));
  host_->RunUntil([this] { return engine_->synthesize_calls >= 1; }, 5000);
  EXPECT_THAT(Send("status"), ElementsAre("busy"));
  EXPECT_THAT(Send("stop"), ElementsAre());
  host_->RunUntil([this] { return engine_->synthesize_returns >= 1; }, 5000);
  // Busy until the worker has let go of the stopped utterance, then idle.
  host_->RunUntil(
      [this] {
        return plugin()->service()->Status() !=
               speech_client_synthesis_service::ServiceStatus::kBusy;
      },
      5000);
  EXPECT_THAT(Send("status"), ElementsAre("idle"));
  host_->RunFor(50);
  Replies();
  // The queued utterance was never spoken.
  EXPECT_EQ(engine_->synthesize_calls, 1);
  EXPECT_THAT(all_, Not(::testing::Contains("end:2")));
  EXPECT_THAT(Send("closeAudioChannel"), ElementsAre());
}

// Seeded random and hostile page messages: known and unknown commands with
// any argument count, empty, huge and escaped fields, numbers that are not
// numbers or are out of every range, interleaved starts, speaks, stops and
// deletions, and cached copies that are cut, emptied or replaced between
// messages. Every message that is owed an answer gets one from the
// documented set, nothing else is said but events, nothing hangs, and the
// instance can be destroyed in the middle of it all.
TEST_F(NorixTtsInstanceTest, SurvivesRandomAndHostileMessages) {
  const std::vector<File> files = VoiceFiles();
  for (const File& file : files) source_.Write("src/" + file.path, file.bytes);
  std::mt19937 rng(20261212);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const std::string huge(70000, 'x');
  const std::vector<std::string> numbers = {"",
                                            "0",
                                            "-0",
                                            "1",
                                            "0.5",
                                            "2",
                                            "-1",
                                            "nan",
                                            "NaN",
                                            "-nan",
                                            "inf",
                                            "-inf",
                                            "infinity",
                                            "1e308",
                                            "-1e308",
                                            "1e-320",
                                            "64",
                                            "63",
                                            "65535",
                                            "65536",
                                            "2147483647",
                                            "2147483648",
                                            "-2147483649",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "-9223372036854775809",
                                            "99999999999999999999999",
                                            "1073741824",
                                            "1073741825",
                                            "0x10",
                                            " 1",
                                            "1 ",
                                            "+1",
                                            "1.5",
                                            "abc"};
  std::vector<std::string> fields = {
      "",     "\\:",  "a\\",  "\\\\", "x\\:y",       "\xff\xfe",  "\xc3",
      "../x", "/abs", "a//b", ".",    "src/nothing", Md5Hex("x"), "ABCDEF"};
  for (const File& file : files) {
    fields.push_back(file.path);
    fields.push_back("src/" + file.path);
    fields.push_back(Md5Hex(file.bytes));
  }
  const char* const kCommands[] = {"startService",
                                   "speak",
                                   "stop",
                                   "status",
                                   "stopService",
                                   "addDataFile",
                                   "removeDataFile",
                                   "addMemoryFile",
                                   "setProjectFileAndPrefix",
                                   "closeAudioChannel",
                                   "noSuchCommand",
                                   "SPEAK"};
  const char* const kTexts[] = {"100",   "2000",    "hello",   "",
                                "0",     "-5",      "1000000", "\xc3\x28",
                                "a\\:b", "7:-32768"};
  auto any_field = [&]() -> std::string {
    switch (pick(3)) {
      case 0:
        return numbers[pick(numbers.size())];
      case 1:
        return fields[pick(fields.size())];
      default:
        return pick(40) == 0 ? huge : std::to_string(rng() % 3000);
    }
  };
  auto any_number = [&]() -> std::string {
    return pick(3) == 0 ? numbers[pick(numbers.size())] : "1";
  };
  auto make_message = [&]() -> std::string {
    switch (pick(12)) {
      case 0:
      case 1: {  // Any command, any fields.
        std::string text = kCommands[pick(12)];
        const size_t count = pick(8);
        for (size_t i = 0; i < count; ++i) text += ":" + any_field();
        return text;
      }
      case 2: {  // Bytes.
        std::string text;
        const size_t length = pick(40);
        for (size_t i = 0; i < length; ++i) {
          const char kBytes[] = ":\\a0\xff\n ";
          text += kBytes[pick(sizeof(kBytes) - 1)];
        }
        return text;
      }
      case 3:
      case 4: {  // One of the voice files, often spoiled.
        const File& file = files[pick(files.size())];
        std::string size = std::to_string(file.bytes.size());
        std::string md5 = Md5Hex(file.bytes);
        switch (pick(6)) {
          case 0:
            size = numbers[pick(numbers.size())];
            break;
          case 1:
            size = std::to_string(file.bytes.size() / 2);
            break;
          case 2:
            md5 = Md5Hex(file.bytes + "x");
            break;
        }
        return std::string(pick(2) == 0 ? "addDataFile" : "addMemoryFile") +
               ":src/" + file.path + ":" + file.path + ":" + md5 + ":" + size;
      }
      case 5:
      case 6:  // Speak with any numbers.
        return "speak:" + any_number() + ":" + any_number() + ":" +
               any_number() + ":" +
               (pick(4) == 0 ? numbers[pick(numbers.size())]
                             : std::to_string(pick(100))) +
               ":" + kTexts[pick(10)] + ":" + kTexts[pick(10)];
      case 7:
        return pick(3) == 0 ? "startService:" + any_field() : "startService";
      case 8:
        return "removeDataFile:" + files[pick(files.size())].path;
      case 9:
        return pick(2) == 0 ? "setProjectFileAndPrefix:en/voice.project:en"
                            : "status";
      default: {
        const char* const kPlain[] = {"stop", "stopService",
                                      "closeAudioChannel", "status"};
        return kPlain[pick(4)];
      }
    }
  };
  // Spoils a cached copy between messages.
  auto spoil_cache = [&]() {
    const File& file = files[pick(3)];
    if (!cache_.Exists(file.path)) return;
    switch (pick(4)) {
      case 0:
        cache_.Write(file.path, file.bytes.substr(0, file.bytes.size() / 2));
        break;
      case 1:
        cache_.Write(file.path, "");
        break;
      case 2:
        cache_.Write(file.path, Bytes(file.bytes.size(), 99));
        break;
      default:
        cache_.Write(file.path, file.bytes + file.bytes);
        break;
    }
  };

  const std::set<std::string> kStartReplies = {"loading", "idle", "error"};
  const std::set<std::string> kSpeakReplies = {"busy", "error"};
  const std::set<std::string> kStatusReplies = {"idle", "busy", "error"};
  const std::set<std::string> kFinalReplies = {"idle", "error"};
  const std::set<std::string> kErrorOnly = {"error"};
  std::map<std::string, int> seen;  // replies and event kinds over all rounds
  for (int round = 0; round < 4; ++round) {
    // The first round starts from nothing; the others from a running
    // service.
    if (round > 0) LoadAndStart(files);
    bool loading_open = false;  // a "loading" waits for its final answer
    for (int step = 0; step < 200; ++step) {
      if (pick(8) == 0) spoil_cache();
      const std::string text = make_message();
      const PageMessage parsed = SplitPageMessage(text);
      const std::string& command = parsed.command;
      // The queue's records: an accepted file adds one or replaces one.
      std::vector<const TtsDataFileInfo*> queued;
      for (const auto& info : plugin()->loader()->files()) {
        queued.push_back(info.get());
      }
      host_->SendMessageToInstance(instance_, qx::Var(text));
      std::vector<std::string> replies;
      const bool settled = host_->RunUntil(
          [&] {
            for (const std::string& message : Replies()) {
              ++seen[message.substr(0, message.find(':'))];
              if (IsEvent(message)) continue;
              replies.push_back(message);
            }
            return host_->main_loop()->pending_tasks() == 0;
          },
          5000);
      const std::string where = "round " + std::to_string(round) + " step " +
                                std::to_string(step) + ": " +
                                text.substr(0, 200);
      ASSERT_TRUE(settled) << where;
      // What this message is owed itself.
      const std::set<std::string>* own = nullptr;
      if (command == "startService") {
        own = &kStartReplies;
      } else if (command == "speak") {
        own = &kSpeakReplies;
      } else if (command == "status") {
        own = &kStatusReplies;
      } else if (command == "addDataFile" || command == "addMemoryFile" ||
                 command == "removeDataFile") {
        std::vector<const TtsDataFileInfo*> now;
        for (const auto& info : plugin()->loader()->files()) {
          now.push_back(info.get());
        }
        if (now == queued) own = &kErrorOnly;
      } else if (command == "setProjectFileAndPrefix") {
        if (parsed.args.size() != 2) own = &kErrorOnly;
      } else if (command != "stop" && command != "stopService" &&
                 command != "closeAudioChannel") {
        own = &kErrorOnly;
      }
      size_t first_final = 0;
      bool opened = false;
      if (own != nullptr) {
        ASSERT_FALSE(replies.empty()) << where;
        EXPECT_EQ(own->count(replies[0]), 1u) << where << " got " << replies[0];
        opened = command == "startService" && replies[0] == "loading";
        first_final = 1;
      }
      // At most one more: the final answer of a start that was loading.
      ASSERT_LE(replies.size(), first_final + (loading_open || opened ? 1 : 0))
          << where;
      if (replies.size() > first_final) {
        EXPECT_EQ(kFinalReplies.count(replies[first_final]), 1u) << where;
        loading_open = false;
      } else if (opened) {
        loading_open = true;
      }
    }
    // Every event the page got has its form.
    for (const std::string& message : all_) {
      if (!IsEvent(message)) continue;
      int id, value, percent;
      float seconds;
      char end;
      const bool ok =
          sscanf(message.c_str(), "end:%d%c", &id, &end) == 1 ||
          sscanf(message.c_str(), "percent:%d%c", &percent, &end) == 1 ||
          sscanf(message.c_str(), "event:%d:%f:%d%c", &id, &seconds, &value,
                 &end) == 3;
      EXPECT_TRUE(ok) << message;
    }
    all_.clear();
    // Gone in the middle of whatever runs.
    NewInstance();
  }
  // The messages reached every state: loading, speaking and its events.
  EXPECT_GT(seen["percent"], 0);
  EXPECT_GT(seen["busy"], 0);
  EXPECT_GT(seen["end"], 0);
  Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("", "");
}

}  // namespace
}  // namespace speech_tavo_brivo_norix
