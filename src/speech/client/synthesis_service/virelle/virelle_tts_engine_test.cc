// The engine wrapper over the tone voice of the tests in the in-memory file
// table.

#include "speech/client/synthesis_service/virelle/virelle_tts_engine.h"

#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/client/synthesis_service/tts_request.h"
#include "speech/client/synthesis_service/virelle/virelle_test_voice.h"
#include "speech/client/synthesis_service/virelle/virelle_text_pieces.h"
#include "speech/tavo/brivo_norix/norix_memory_file_resource.h"
#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"
#include "speech/tavo/public/tavo.pb.h"

namespace speech_client_synthesis_service {
namespace {

using speech::tavo::NorixMemoryFileResource;
using speech::tavo::SynthesisOutput;
using speech::tavo::SynthesisState;
using speech::tavo::testing_util::ToneSynthesizerForTest;
using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The tone synthesizer with one fault: a streaming step that fails after
// the first chunk, a chunk count larger than the buffer, or timing info
// that cannot be made.
template <int kFault>
class FaultyToneSynthesizer : public ToneSynthesizerForTest {
 public:
  // The template argument fixes one fault per class, and these values are the 0, 1 and 2
  // registered in SetUpTestSuite.
  enum { kFailsMidway = 0, kOverlongChunk = 1, kNoTimingInfo = 2 };
  // Runs the real tone step first, so the buffer holds genuine samples before the state or the
  // count is corrupted.
  int UnitsToWaveStreamed(SynthesisOutput* output, short* buffer,
                          unsigned int size,
                          SynthesisState* state) const override {
    const int count = ToneSynthesizerForTest::UnitsToWaveStreamed(
        output, buffer, size, state);
    // calls_ counts steps on this synthesizer instance. The first step is left alone, and the
    // second and later ones are marked failed, so one chunk can reach the receiver before the
    // failure.
    if (kFault == kFailsMidway && ++calls_ > 1) {
      state->status = SynthesisState::kFailed;
    }
    // Claims one frame more than the buffer holds, for example 513 for the 512-frame buffer. The
    // engine must catch this instead of reading past the end.
    return kFault == kOverlongChunk ? static_cast<int>(size) + 1 : count;
  }
  bool GenerateOutputInfo(
      const SynthesisOutput* output,
      speech::tavo::output_info::Utterance* info) const override {
    // The check short-circuits, so the base timing generation never runs for the kNoTimingInfo
    // fault.
    return kFault != kNoTimingInfo &&
           ToneSynthesizerForTest::GenerateOutputInfo(output, info);
  }

 private:
  // This is mutable because the overridden streaming step is const.
  mutable int calls_ = 0;
};

// Records what the engine delivers; answers each Receive with the next of
// `answers` (then 1) and Done with `done_result`.
class RecordingReceiver : public TtsGenericDataReceiver<short> {
 public:
  // Every argument is recorded on each call, so tests can check rate, channel count and chunk
  // boundaries as well as the joined audio.
  int Receive(int sample_rate, int num_channels, const short* data,
              int num_frames) override {
    rates.push_back(sample_rate);
    channels.push_back(num_channels);
    chunks.emplace_back(data, data + num_frames);
    samples.insert(samples.end(), data, data + num_frames);
    // This is the zero-based index of this call. The first Receive answers answers[0], and once
    // answers runs out the receiver keeps asking to continue. For example, {kTtsReceiverStop}
    // stops after one chunk.
    const size_t call = chunks.size() - 1;
    return call < answers.size() ? answers[call] : kTtsReceiverContinue;
  }
  int Done() override {
    ++done_calls;
    return done_result;
  }

  // Replies to Receive are used in order. An empty vector means always continue.
  std::vector<int> answers;
  // A nonzero value such as 5 turns an otherwise complete request into a failure.
  int done_result = 0;
  std::vector<int> rates, channels;
  // Each delivered chunk is kept apart, while samples holds the same frames joined.
  std::vector<std::vector<short>> chunks;
  std::vector<short> samples;
  int done_calls = 0;
};

// Records like RecordingReceiver and sets the request's flag on the first
// chunk, as a stop would.
class StoppingReceiver : public RecordingReceiver {
 public:
  explicit StoppingReceiver(std::atomic<bool>* flag) : flag_(flag) {}
  int Receive(int sample_rate, int num_channels, const short* data,
              int num_frames) override {
    // The flag is set before the chunk is recorded and accepted, so the engine sees the stop only
    // after this first chunk.
    flag_->store(true);
    return RecordingReceiver::Receive(sample_rate, num_channels, data,
                                      num_frames);
  }

 private:
  // The flag is not owned and must outlive the receiver.
  std::atomic<bool>* const flag_;
};

class RecordingListener : public TtsTimepointListener {
 public:
  // Points are kept in arrival order. The tests read the value as the text offset where a token
  // ends.
  void ExpectTimepoint(float seconds, int value) override {
    points.emplace_back(seconds, value);
  }
  std::vector<std::pair<float, int>> points;
};

// Lines the service log wrote to the standard error stream (warnings and
// errors) while it lives; shown when the test has failed.
class ServiceLogCapture {
 public:
  // Capture starts on construction and is ended by GetCapturedStderr in the destructor.
  ServiceLogCapture() { testing::internal::CaptureStderr(); }
  ~ServiceLogCapture() {
    const std::string err = testing::internal::GetCapturedStderr();
    // Passing tests stay quiet, and the captured lines are replayed only when the test has failed.
    if (::testing::Test::HasFailure()) std::cerr << err;
  }
  // What was written since the last call; the capture goes on.
  std::string Take() {
    // GetCapturedStderr ends the capture, so the capture is restarted at once. Without the
    // restart, the destructor would have no capture to end.
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    return err;
  }
};

class VirelleTtsEngineTest : public ::testing::Test {
 protected:
  // The failure cases depend on this size. For example, 513 is 512 + 1, and 10 * 800 / 512 + 1 is
  // the chunk count for ten tones.
  static constexpr int kBufferFrames = 512;

  // stdout is captured for the fixture's whole life and replayed only on failure, as
  // ServiceLogCapture does for stderr.
  VirelleTtsEngineTest() { testing::internal::CaptureStdout(); }
  ~VirelleTtsEngineTest() override {
    const std::string out = testing::internal::GetCapturedStdout();
    if (HasFailure()) std::cout << out;
  }

  // Runs once for the suite. The three faulty synthesizers are selected per test through a
  // synthesis_method line appended to engine.params.
  static void SetUpTestSuite() {
    testing_util::RegisterToneVoiceClasses();
    speech::tavo::SynthesizerFactory::Register(
        "tone_fails_midway",
        &speech::tavo::SynthesizerFactoryFn<FaultyToneSynthesizer<0>>);
    speech::tavo::SynthesizerFactory::Register(
        "tone_overlong_chunk",
        &speech::tavo::SynthesizerFactoryFn<FaultyToneSynthesizer<1>>);
    speech::tavo::SynthesizerFactory::Register(
        "tone_no_timing_info",
        &speech::tavo::SynthesizerFactoryFn<FaultyToneSynthesizer<2>>);
  }

  // Looping tests call this again before each case, to start from an unedited copy of the voice
  // files.
  void SetUp() override {
    files_ = testing_util::ToneVoiceFiles();
    ASSERT_FALSE(files_.empty());
  }

  // The engine is released first, while the files it was built from are still registered.
  void TearDown() override {
    engine_.reset();
    RemoveFiles();
  }

  // The standard output (info lines of the service log, the engine's prints)
  // since the last call; the capture goes on.
  std::string TakeStdout() {
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    return out;
  }

  // Appends a line to a file of the voice (a later definition wins).
  void Append(const std::string& name, const std::string& line) {
    // operator[] creates a missing file as empty before the line is added.
    files_[name] += line + "\n";
  }
  // Drops every line of the file that starts with `key`.
  void DropKey(const std::string& name, const std::string& key) {
    // Comparing key.size() + 1 characters against key + " " matches only the whole key followed by
    // a space. For example, "ServerName" does not drop a line "ServerNameX ...", and a shorter
    // line never matches.
    std::istringstream in(files_[name]);
    std::string kept, line;
    while (std::getline(in, line)) {
      if (line.compare(0, key.size() + 1, key + " ") != 0) kept += line + "\n";
    }
    files_[name] = kept;
  }

  void EnterFiles() {
    // Files from an earlier call are removed first, so the engine sees the current contents of
    // files_.
    RemoveFiles();
    for (const auto& file : files_) {
      // A copy goes into entered_, and its bytes are what get registered. RemoveFiles later passes
      // the same name and pointer.
      entered_.push_back(file);
      const std::string& bytes = entered_.back().second;
      // The "en/" prefix matches the project path "en/voice.project" given to the engine.
      ASSERT_TRUE(NorixMemoryFileResource::AddFile(
          "en/" + file.first, reinterpret_cast<const uint8_t*>(bytes.data()),
          static_cast<int64_t>(bytes.size())));
    }
  }
  void RemoveFiles() {
    for (const auto& file : entered_) {
      NorixMemoryFileResource::RemoveFile(
          "en/" + file.first,
          reinterpret_cast<const uint8_t*>(file.second.data()));
    }
    entered_.clear();
  }

  // Enters the files and runs Init; its result.
  int Init() {
    EnterFiles();
    engine_.reset(new VirelleTtsEngine(
        "en/voice.project", "en",
        std::unique_ptr<speech::tavo::FileResourceFactoryBase>(
            new speech::tavo::FileResourceFactory<NorixMemoryFileResource>)));
    return engine_->Init();
  }

  int Synthesize(const TtsRequest& request, RecordingReceiver* receiver,
                 int* frames = nullptr) {
    int frames_out = -7;
    const int result = engine_->Synthesize(request, receiver, buffer_,
                                           kBufferFrames, &frames_out);
    // The frame count is copied out only when the caller passed somewhere to put it.
    if (frames != nullptr) *frames = frames_out;
    return result;
  }

  static TtsRequest Text(const std::string& text) {
    TtsRequest request;
    request.SetText(text.c_str());
    return request;
  }

  // Voice files by name, edited by tests before Init.
  std::map<std::string, std::string> files_;
  std::vector<std::pair<std::string, std::string>> entered_;
  std::unique_ptr<VirelleTtsEngine> engine_;
  // The output buffer is passed to every Synthesize call, and its size bounds each delivered
  // chunk.
  short buffer_[kBufferFrames];
};

// Init succeeds even though it warns on stderr about the unknown 'tone_for_test' method, and it
// reports the voice's name and description on stdout.
TEST_F(VirelleTtsEngineTest, InitDescribesTheVoice) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  const std::string out = TakeStdout();
  const std::string err = log.Take();
  EXPECT_THAT(out, AllOf(HasSubstr("Initializing with path "
                                   "'en/voice.project'"),
                         HasSubstr("VirelleTtsEngine::Init succeeded for "
                                   "Name: tone-voice\n"),
                         HasSubstr("VirelleTtsEngine::Init succeeded for "
                                   "Description: A tone for every phone\n")));
  // The test method is none the engine knows.
  EXPECT_THAT(err, HasSubstr("Couldn't parse 'synthesis_method' field of "
                             "config file; got 'tone_for_test'"));
  EXPECT_EQ(engine_->GetVoiceCount(), 1);
  const TtsVoiceInfo* info = engine_->GetVoiceInfo(0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "tone-voice");
  EXPECT_EQ(info->engine_name, "Virelle");
  EXPECT_EQ(info->language, "en-GB");
  EXPECT_EQ(info->accent, "GB");  // "RP" in the voice
  EXPECT_EQ(info->sample_rate, 16000);
  EXPECT_EQ(info->gender, kTtsGenderFemale);
  EXPECT_EQ(info->synthesis_type, kTtsSynthesisUnspecified);
  // Only index 0 exists, because the engine loads a single voice.
  EXPECT_EQ(engine_->GetVoiceInfo(1), nullptr);
  // Any voice index gives 16000 here, 7 included.
  EXPECT_EQ(engine_->GetSampleRate(7), 16000);
  const char* value = "untouched";
  EXPECT_EQ(engine_->GetProperty(0, "x", &value), kTtsUnsupportedProperty);
  // An unsupported property leaves the output pointer untouched.
  EXPECT_STREQ(value, "untouched");

  // A second Init builds everything again; Shutdown releases it.
  EXPECT_EQ(engine_->Init(), kTtsSuccess);
  // After Shutdown the engine has no voice, and it refuses requests without calling Done.
  EXPECT_EQ(engine_->Shutdown(), kTtsSuccess);
  EXPECT_EQ(engine_->GetVoiceCount(), 0);
  RecordingReceiver receiver;
  EXPECT_EQ(Synthesize(Text("hello"), &receiver), kTtsFailure);
  EXPECT_EQ(receiver.done_calls, 0);
}

// The name is taken from ServerVoiceName, then ServerName, then VoiceDescription, and Init fails
// when all three are missing. Gender is case sensitive: "Male" gives a warning and gender 0, yet
// Init still succeeds.
TEST_F(VirelleTtsEngineTest, VoiceNameGenderAndMethod) {
  struct Case {
    std::string project_lines;  // replacing the name keys
    std::string engine_lines;   // appended to engine.params
    std::string name;           // empty: Init fails
    std::string warning;
    int gender, type;
  };
  const std::string description = "VoiceDescription \"described\" ;";
  const Case cases[] = {
      {"ServerVoiceName \"a\" ; ServerName \"b\" ; " + description, "", "a", "",
       kTtsGenderFemale, 0},
      {"ServerName \"b\" ; " + description, "", "b", "", kTtsGenderFemale, 0},
      {description, "", "described",
       "ServerName and ServerVoiceName not found in project, using "
       "VoiceDescription",
       kTtsGenderFemale, 0},
      {"", "", "",
       "Neither ServerVoiceName, ServerName, or VoiceDescription found in "
       "project",
       0, 0},
      {"ServerName \"b\" ;", "gender \"Male\" ;", "b",
       "Couldn't parse 'gender' field of config file: got 'Male'", 0, 0},
      {"ServerName \"b\" ;", "gender \"male\" ;", "b", "", kTtsGenderMale, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project_lines + " / " + c.engine_lines);
    // Each case starts from unedited voice files.
    SetUp();
    // All three name keys are dropped, so only the case's own lines decide the name.
    for (const char* key :
         {"ServerVoiceName", "ServerName", "VoiceDescription"}) {
      DropKey("voice.project", key);
    }
    Append("voice.project", c.project_lines);
    Append("engine.params", c.engine_lines);
    ServiceLogCapture log;
    const int result = Init();
    const std::string err = log.Take();
    EXPECT_EQ(result, c.name.empty() ? kTtsFailure : kTtsSuccess);
    if (!c.warning.empty()) EXPECT_THAT(err, HasSubstr(c.warning));
    if (c.name.empty()) {
      EXPECT_EQ(engine_->GetVoiceCount(), 0);
      continue;
    }
    EXPECT_EQ(engine_->GetVoiceInfo(0)->name, c.name);
    EXPECT_EQ(engine_->GetVoiceInfo(0)->gender, c.gender);
  }
  // The engine's own methods give their synthesis type (the tone plays
  // the voice).
  for (const auto& method : std::vector<std::pair<std::string, int>>{
           {"hmm", kTtsSynthesisParametric},
           {"embedded_hmm", kTtsSynthesisParametric},
           {"unit_selection", kTtsSynthesisUnitSelection}}) {
    SCOPED_TRACE(method.first);
    // Where the engine's own class is built, the tone cannot stand in.
    if (speech::tavo::SynthesizerFactory::Find(method.first) != nullptr &&
        speech::tavo::SynthesizerFactory::Find(method.first) !=
            &speech::tavo::SynthesizerFactoryFn<ToneSynthesizerForTest>) {
      continue;
    }
    SetUp();
    // Registering the tone under the engine's own method name isolates the mapping from method to
    // synthesis type.
    speech::tavo::SynthesizerFactory::Register(
        method.first,
        &speech::tavo::SynthesizerFactoryFn<ToneSynthesizerForTest>);
    Append("engine.params", "synthesis_method \"" + method.first + "\" ;");
    ASSERT_EQ(Init(), kTtsSuccess);
    EXPECT_EQ(engine_->GetVoiceInfo(0)->synthesis_type, method.second);
  }
}

// Each case breaks one piece of the voice and checks that Init fails, leaves no voice, and names
// the cause in the service log.
TEST_F(VirelleTtsEngineTest, InitFailuresNameTheirCause) {
  struct Case {
    const char* what;
    std::string file, drop_key, append;
    std::string line;  // in the service log
  };
  const Case cases[] = {
      {"no project", "voice.project", "", "", ""},
      {"unparsable project", "voice.project", "", "\"unclosed", ""},
      {"unregistered method", "engine.params", "",
       "synthesis_method \"no_such_method\" ;",
       "Failed to manufature a synthesizer called \"no_such_method\"!"},
      {"unbuilt module", "text_norm.params", "",
       "text_norm.modules { \"Tarsel2\" } ;",
       "Fatal error in loading text normalizer data"},
      {"no language_code", "engine.params", "language_code", "",
       "Failed to find language_code in the configuration data"},
      {"no accent", "engine.params", "accent", "",
       "Failed to find accent in the configuration data"},
      {"no rate", "engine.params", "engine_sample_rate", "",
       "Failed to find engine_sample_rate in the configuration data"},
      {"rate 0", "engine.params", "", "engine_sample_rate 0 ;",
       "engine_sample_rate 0 in the configuration data is not a rate"},
      {"rate as text", "engine.params", "", "engine_sample_rate \"16000\" ;",
       "Failed to find engine_sample_rate in the configuration data"},
      {"no text norm params", "voice.project", "TextNormParamsFile", "",
       "Fatal error in loading text normalizer data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (!c.drop_key.empty()) DropKey(c.file, c.drop_key);
    if (!c.append.empty()) Append(c.file, c.append);
    ServiceLogCapture log;
    // The project file is erased after the edits, so Init finds nothing at the project path.
    if (std::string(c.what) == "no project") files_.erase("voice.project");
    EXPECT_EQ(Init(), kTtsFailure);
    const std::string stdout_text = TakeStdout();
    const std::string err = log.Take();
    EXPECT_EQ(engine_->GetVoiceCount(), 0);
    if (std::string(c.what) == "no project") {
      EXPECT_THAT(err, HasSubstr("Failed to open qel file "
                                 "\"en/voice.project\""));
    } else if (std::string(c.what) == "unparsable project") {
      // A project that cannot be parsed is reported on both streams.
      EXPECT_THAT(stdout_text, HasSubstr("Failed to load qel file"));
      EXPECT_THAT(err, HasSubstr("Failed to load qel file"));
    } else {
      EXPECT_THAT(err, HasSubstr(c.line));
    }
    // A failed start leaves an engine that refuses requests cleanly.
    RecordingReceiver receiver;
    // A failed Init must leave synthesis returning failure with no chunks delivered.
    EXPECT_EQ(Synthesize(Text("hello"), &receiver), kTtsFailure);
    EXPECT_TRUE(receiver.chunks.empty());
  }
}

TEST_F(VirelleTtsEngineTest, AudioTimingAndVolume) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  RecordingReceiver plain;
  int frames = 0;
  ASSERT_EQ(Synthesize(Text("hello world"), &plain, &frames), kTtsSuccess);
  EXPECT_EQ(plain.done_calls, 1);
  // sil h @ l o w e l d sil: ten tones of 800 samples.
  EXPECT_EQ(frames, 10 * ToneSynthesizerForTest::kToneSamples);
  // frames must equal the number of samples the receiver got, so no audio is withheld or counted
  // twice.
  EXPECT_EQ(plain.samples.size(), static_cast<size_t>(frames));
  EXPECT_THAT(plain.rates, Each(16000));
  EXPECT_THAT(plain.channels, Each(1));
  for (const auto& chunk : plain.chunks) {
    // No chunk may exceed the engine buffer.
    EXPECT_LE(chunk.size(), static_cast<size_t>(kBufferFrames));
  }

  struct Case {
    float volume;
    double gain;
  };
  for (const Case& c : std::vector<Case>{
           {1.0f, 1.0}, {0.0f, 0.0}, {0.8f, 0.31622776601683794}}) {
    SCOPED_TRACE(c.volume);
    TtsRequest request = Text("hello world");
    ASSERT_EQ(request.SetVolume(c.volume), kTtsSuccess);
    RecordingReceiver receiver;
    ASSERT_EQ(Synthesize(request, &receiver), kTtsSuccess);
    ASSERT_EQ(receiver.samples.size(), plain.samples.size());
    for (size_t i = 0; i < plain.samples.size(); ++i) {
      // The cast truncates toward zero, as ApplyVolume does, so the comparison is exact for every
      // sample.
      ASSERT_EQ(receiver.samples[i],
                static_cast<short>(c.gain * plain.samples[i]))
          << i;
    }
  }

  // Timing: the opening point, then one rising point per token.
  RecordingListener listener;
  TtsRequest timed = Text("hello world");
  timed.SetTimepointListener(&listener);
  RecordingReceiver receiver;
  ASSERT_EQ(Synthesize(timed, &receiver), kTtsSuccess);
  // Three points: the opening one at time 0 and one for each of the two words.
  ASSERT_EQ(listener.points.size(), 3u);
  EXPECT_EQ(listener.points[0], std::make_pair(0.0f, 0));
  // 5 is where "hello" ends in "hello world", and 11 is where "world" ends.
  EXPECT_EQ(listener.points[1].second, 5);
  EXPECT_EQ(listener.points[2].second, 11);
  EXPECT_LT(listener.points[1].first, listener.points[2].first);
}

// Scaling truncates toward zero: at 0.8, 10000 becomes 3162 and 3 becomes 0. Products beyond the
// short range are clamped, as 30000 * 7 gives 32767. A negative volume silences the samples.
TEST_F(VirelleTtsEngineTest, ApplyVolumeScalesClampsAndTruncates) {
  short samples[] = {10000, -10000, 32767, -32768, 3, 0};
  ApplyVolume(0.8f, samples, 6);
  EXPECT_THAT(samples, ElementsAre(3162, -3162, 10361, -10362, 0, 0));
  short loud[] = {30000, -30000};
  ApplyVolume(7.0f, loud, 2);  // unchecked volumes stay in range
  EXPECT_THAT(loud, ElementsAre(32767, -32768));
  short quiet[] = {30000, -30000};
  ApplyVolume(-1.0f, quiet, 2);
  EXPECT_THAT(quiet, ElementsAre(0, 0));
}

TEST_F(VirelleTtsEngineTest, RequestsThatEndEarly) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  {
    // A setter's refusal comes before any work.
    TtsRequest request = Text("hello");
    request.SetProperty("speed", "fast");
    RecordingReceiver receiver;
    int frames = -1;
    // The refusal reports 0 frames and never reaches the receiver, not even Done.
    EXPECT_EQ(Synthesize(request, &receiver, &frames), kTtsUnsupportedSetting);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(receiver.done_calls, 0);
  }
  {
    // The receiver stops after its first chunk: success, Done once.
    RecordingReceiver receiver;
    // A stop asked for by the receiver still counts as success.
    receiver.answers = {kTtsReceiverStop};
    EXPECT_EQ(Synthesize(Text("hello world"), &receiver), kTtsSuccess);
    EXPECT_EQ(receiver.chunks.size(), 1u);
    EXPECT_EQ(receiver.done_calls, 1);
  }
  {
    // The receiver fails: the request fails, Done still comes.
    RecordingReceiver receiver;
    // Here the second Receive answers with an error, after one chunk that asked to continue.
    receiver.answers = {kTtsReceiverContinue, kTtsReceiverError};
    EXPECT_EQ(Synthesize(Text("hello world"), &receiver), kTtsFailure);
    EXPECT_EQ(receiver.chunks.size(), 2u);
    EXPECT_EQ(receiver.done_calls, 1);
  }
  {
    RecordingReceiver receiver;
    receiver.done_result = 5;
    // A nonzero Done result fails a request whose audio was otherwise delivered in full.
    EXPECT_EQ(Synthesize(Text("hello"), &receiver), kTtsFailure);
  }
  {
    // An unknown word fails the request before any audio.
    RecordingReceiver receiver;
    // Drains earlier lines, so err holds only this request's log.
    log.Take();
    EXPECT_EQ(Synthesize(Text("hello zebra"), &receiver), kTtsFailure);
    const std::string err = log.Take();
    EXPECT_THAT(err,
                HasSubstr("Failed to convert wordids to units (main synthesis "
                          "step) for input \"say {\n  text: \"hello "
                          "zebra\"\n}\n\"\n"));
    EXPECT_TRUE(receiver.chunks.empty());
    EXPECT_EQ(receiver.done_calls, 0);
  }
}

// A request whose cancellation flag is set ends before any audio, failed
// but without error lines: a stop is no error.
TEST_F(VirelleTtsEngineTest, ACancelledRequestEndsWithoutAudioOrErrors) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  // The flag is already set before the call starts.
  std::atomic<bool> cancelled{true};
  TtsRequest request = Text("hello world");
  request.SetCancellationFlag(&cancelled);
  RecordingReceiver receiver;
  log.Take();
  EXPECT_EQ(Synthesize(request, &receiver), kTtsFailure);
  EXPECT_TRUE(receiver.chunks.empty());
  // " E: " marks error lines in the service log, as EngineLinesReachTheServiceLog checks.
  EXPECT_THAT(log.Take(), Not(HasSubstr(" E: ")));
  // The flag of one request does not outlive it.
  RecordingReceiver next;
  EXPECT_EQ(Synthesize(Text("hello world"), &next), kTtsSuccess);
  EXPECT_FALSE(next.chunks.empty());
}

// A request stopped while its audio flows (the stop comes from another
// thread in the service; here from the receiver) gives up at once; what it
// built is freed off the caller, and neither the next request nor a new
// Init and the engine's end are disturbed by that.
TEST_F(VirelleTtsEngineTest, AStopWhileStreamingLeavesTheEngineReady) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  RecordingReceiver whole;
  // A full run of the same text gives the reference audio. It needs more than one chunk, so that a
  // stop after the first one falls mid-stream.
  ASSERT_EQ(Synthesize(Text("hello world hello world"), &whole), kTtsSuccess);
  ASSERT_GT(whole.chunks.size(), 1u);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> cancelled{false};
    TtsRequest request = Text("hello world hello world");
    request.SetCancellationFlag(&cancelled);
    StoppingReceiver receiver(&cancelled);
    log.Take();
    EXPECT_EQ(Synthesize(request, &receiver), kTtsFailure);
    // Only one chunk arrives, because the receiver raises the flag while taking the first.
    EXPECT_EQ(receiver.chunks.size(), 1u);
    EXPECT_THAT(log.Take(), Not(HasSubstr(" E: ")));
    RecordingReceiver next;
    EXPECT_EQ(Synthesize(Text("hello world hello world"), &next), kTtsSuccess);
    // The same audio as the reference shows that the stopped request left nothing behind.
    EXPECT_EQ(next.samples, whole.samples);
    // In round 1 the engine is set up again between a stop and the next round.
    if (round == 1) ASSERT_EQ(engine_->Init(), kTtsSuccess);
  }
  // Destroying the engine after stopped requests is part of what this test checks.
  engine_.reset();
}

TEST_F(VirelleTtsEngineTest, FailingSynthesizers) {
  struct Case {
    const char* method;
    bool with_listener;
    size_t chunks;  // delivered before the failure
    int done_calls;
    const char* line;
  };
  // Ten tones make 8000 samples, which is 15 full chunks of 512 plus one of 320, so 10 * 800 / 512
  // + 1 is 16 chunks. All of them arrive before the timing failure. The midway fault lets only the
  // first chunk through, and Done never comes.
  const Case cases[] = {
      {"tone_fails_midway", false, 1, 0,
       "Failed to generate waveform for input"},
      {"tone_overlong_chunk", false, 0, 0,
       "The synthesizer produced 513 samples for a buffer of 512"},
      {"tone_no_timing_info", true, 10 * 800 / 512 + 1, 1,
       "Error generating timepoint info: GenerateOutputInfo failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    SetUp();
    Append("engine.params",
           std::string("synthesis_method \"") + c.method + "\" ;");
    ServiceLogCapture log;
    ASSERT_EQ(Init(), kTtsSuccess);
    RecordingListener listener;
    TtsRequest request = Text("hello world");
    if (c.with_listener) request.SetTimepointListener(&listener);
    RecordingReceiver receiver;
    int frames = 0;
    EXPECT_EQ(Synthesize(request, &receiver, &frames), kTtsFailure);
    EXPECT_THAT(log.Take(), HasSubstr(c.line));
    EXPECT_EQ(receiver.chunks.size(), c.chunks);
    EXPECT_EQ(receiver.done_calls, c.done_calls);
    // Even on failure, the reported frame count equals what the receiver actually got.
    EXPECT_EQ(frames, static_cast<int>(receiver.samples.size()));
    if (c.with_listener) {
      // Only the opening timepoint is delivered before the timing failure.
      EXPECT_THAT(listener.points, ElementsAre(std::make_pair(0.0f, 0)));
    }
  }
}

TEST_F(VirelleTtsEngineTest, SentencesFromEngineSpecificRequests) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  speech::SynthesisEngineSpecificRequest markup;
  markup.MutableExtension(speech::tavo::tavo_request)
      ->mutable_sentence()
      ->add_say()
      ->set_text("cat");
  TtsRequest request = Text("hello world");
  request.SetEngineSpecific(&markup);
  RecordingReceiver receiver;
  int frames = 0;
  // The markup sentence takes the place of the request's text.
  EXPECT_EQ(Synthesize(request, &receiver, &frames), kTtsSuccess);
  // sil k a t sil, not the text.
  EXPECT_EQ(frames, 5 * ToneSynthesizerForTest::kToneSamples);

  speech::SynthesisEngineSpecificRequest missing;
  request.SetEngineSpecific(&missing);
  RecordingReceiver refused;
  // Without the tavo_request extension, synthesis fails before any audio.
  EXPECT_EQ(Synthesize(request, &refused), kTtsFailure);
  EXPECT_TRUE(refused.chunks.empty());

  // This front end reads first-generation markup only.
  speech::SynthesisEngineSpecificRequest tavo2;
  tavo2.MutableExtension(speech::tavo::tavo_request)->mutable_tavo2_sentence();
  request.SetEngineSpecific(&tavo2);
  // The same receiver is reused, so its empty chunks show neither refused call delivered audio.
  EXPECT_EQ(Synthesize(request, &refused), kTtsFailure);
  EXPECT_TRUE(refused.chunks.empty());
}

TEST_F(VirelleTtsEngineTest, OddTexts) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  // The texts are empty, 64 KiB long, invalid UTF-8, and mostly spaces. Each must end in success
  // or failure with Done at most once.
  for (const std::string& text :
       {std::string(), std::string(65536, 'a'), std::string("cat \xff\xfe"),
        std::string(20000, ' ') + "cat"}) {
    RecordingReceiver receiver;
    const int result = Synthesize(Text(text), &receiver);
    EXPECT_TRUE(result == kTtsSuccess || result == kTtsFailure);
    EXPECT_LE(receiver.done_calls, 1);
  }
}

// A text longer than a piece is spoken piece by piece: all its audio, one
// Done, and one rising timing point per word token, at the code point where
// the token ends in the whole text. A receiver that stops ends all pieces.
TEST_F(VirelleTtsEngineTest, LongTextsAreSpokenPieceByPiece) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  std::string text;
  std::vector<int> ends;
  // Groups of "hello cat world" are added until the text exceeds two pieces, so it spans at least
  // three.
  while (text.size() <= 2 * kMaxTextPieceBytes) {
    for (const char* word : {"hello", "cat", "world"}) {
      text += word;
      // Each entry is the byte offset right after a word. The text is ASCII, so this equals the
      // code point offset.
      ends.push_back(static_cast<int>(text.size()));
      text += ' ';
    }
    // The trailing space of each group becomes a newline.
    text.back() = '\n';
  }
  RecordingListener listener;
  TtsRequest request = Text(text);
  request.SetTimepointListener(&listener);
  RecordingReceiver receiver;
  int frames = 0;
  ASSERT_EQ(Synthesize(request, &receiver, &frames), kTtsSuccess);
  EXPECT_EQ(receiver.done_calls, 1);
  EXPECT_EQ(static_cast<size_t>(frames), receiver.samples.size());
  // One opening point plus one for each word, counted across all pieces.
  ASSERT_EQ(listener.points.size(), ends.size() + 1);
  for (size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(listener.points[i + 1].second, ends[i]) << i;
    EXPECT_GT(listener.points[i + 1].first, listener.points[i].first) << i;
  }
  // The last point, converted to samples at 16000 Hz, lies within the delivered audio.
  EXPECT_LE(listener.points.back().first * 16000, frames);

  RecordingReceiver stopping;
  // A stop on the second chunk ends the whole request, not just the piece in progress.
  stopping.answers = {kTtsReceiverContinue, kTtsReceiverStop};
  EXPECT_EQ(Synthesize(Text(text), &stopping), kTtsSuccess);
  EXPECT_EQ(stopping.chunks.size(), 2u);
  EXPECT_EQ(stopping.done_calls, 1);
}

TEST_F(VirelleTtsEngineTest, EngineLinesReachTheServiceLog) {
  ServiceLogCapture log;
  ASSERT_EQ(Init(), kTtsSuccess);
  RecordingReceiver receiver;
  ASSERT_EQ(Synthesize(Text("cat"), &receiver), kTtsSuccess);
  // The last query appears in the text form of the request that was just synthesized.
  const std::string query = "say {\n  text: \"cat\"\n}\n";
  struct Case {
    speech::tavo::LogLevel level;
    const char* severity;  // empty: no line
  };
  // Info and Debug write nothing to stderr, while Warn and Error write a line marked " W: " or "
  // E: ".
  for (const Case& c :
       {Case{speech::tavo::Info, ""}, Case{speech::tavo::Debug, ""},
        Case{speech::tavo::Warn, " W: "}, Case{speech::tavo::Error, " E: "}}) {
    log.Take();
    VirelleTtsEngine::TavoLoggerCallback(c.level, "engine", "something odd");
    const std::string err = log.Take();
    if (*c.severity == '\0') {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_THAT(err, AllOf(HasSubstr(c.severity),
                           HasSubstr(": something odd: NOTE: last query was: " +
                                     query + "\n")));
    // One line after the time stamp.
    EXPECT_EQ(err.substr(err.find('\n') + 1).find(" W: ") == 0 ||
                  err.substr(err.find('\n') + 1).find(" E: ") == 0,
              true);
  }

  // A long query is noted by its start and length only.
  std::string text;
  while (text.size() < 5000) text += "cat ";
  ASSERT_EQ(Synthesize(Text(text), &receiver), kTtsSuccess);
  log.Take();
  VirelleTtsEngine::TavoLoggerCallback(speech::tavo::Warn, "engine", "odd");
  const std::string err = log.Take();
  const std::string long_query = "say {\n  text: \"" + text + "\"\n}\n";
  // A long query is shortened to its first 1000 bytes, then "...", then the full length in bytes.
  EXPECT_THAT(err, HasSubstr(": odd: NOTE: last query was: " +
                             long_query.substr(0, 1000) + "... (" +
                             std::to_string(long_query.size()) + " bytes)\n"));
}

}  // namespace
}  // namespace speech_client_synthesis_service
