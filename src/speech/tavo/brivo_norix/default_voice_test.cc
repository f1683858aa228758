// The default English voice end to end: the voice scripts/build-voice.sh
// builds (build/voices/en-us, or $TAVO_VOICE_DIR) is loaded through its own
// page script into the module on the in-process host and speaks through the
// page protocol, as a page would drive it. Without the voice the tests skip
// with a message, except under CI (CI=true), where a missing voice fails.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "qx/in_process_host.h"
#include "qx/var.h"
#include "speech/tavo/brivo_norix/norix_tts_instance.h"
#include "speech/tavo/brivo_norix/page_message.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"
#include "speech/tavo/brivo_norix/speech_checks_for_test.h"

namespace speech_tavo_brivo_norix {
namespace {

using testing_util::LeftChannel;
using testing_util::LongestClippedRun;
using testing_util::Md5Hex;
using testing_util::MedianPitchHz;
using testing_util::Rms;
using testing_util::ScratchDir;
using testing_util::TrimZeros;

constexpr int kHostRate = 44100;
// Loading and speaking run under the sanitizers: generous time-outs.
constexpr int64_t kTimeoutMs = 300000;
// -35 dBFS.
constexpr double kNearSilentRms = 32768 * 0.0178;
// -50 dBFS.
constexpr double kSilentRms = 32768 * 0.00316;

std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The page commands of the voice's page script that come before
// "startService": the project and every data file with its MD5 and size.
std::vector<std::string> LoadCommands(const std::string& page) {
  std::vector<std::string> commands;
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    if (line.compare(0, 12, "startService") == 0) break;
    commands.push_back(line);
  }
  return commands;
}

// The load commands for a copy of the voice in `data` whose voice.bin
// holds `voice`, with its MD5 and size.
std::vector<std::string> CopyWithFile(const std::vector<std::string>& commands,
                                      const std::string& dir,
                                      const std::string& replaced,
                                      const std::string& replacement,
                                      const ScratchDir& data) {
  std::vector<std::string> copied;
  for (const std::string& command : commands) {
    const PageMessage parsed = SplitPageMessage(command);
    if (parsed.command != "addDataFile" || parsed.args.size() != 4) {
      copied.push_back(command);
      continue;
    }
    const std::string& file = parsed.args[0];
    const std::string bytes =
        file == replaced ? replacement : ReadFile(dir + "/" + file);
    data.Write(file, bytes);
    copied.push_back("addDataFile:" + file + ":" + parsed.args[1] + ":" +
                     Md5Hex(bytes) + ":" + std::to_string(bytes.size()));
  }
  return copied;
}

// Skips the test (fails it under CI) when the voice is not built.
#define REQUIRE_DEFAULT_VOICE()                                             \
  do {                                                                      \
    if (ReadFile(VoiceDir() + "/speak.page").empty()) {                     \
      const char* ci = getenv("CI");                                        \
      const std::string why = "the default voice is not built in " +        \
                              VoiceDir() + " (run scripts/build-voice.sh)"; \
      if (ci != nullptr && std::string(ci) == "true") FAIL() << why;        \
      GTEST_SKIP() << why;                                                  \
    }                                                                       \
  } while (0)

std::string EscapeField(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ':') out += '\\';
    out += c;
  }
  return out;
}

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
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(tolower(c));
    Send("speak:1:1:1:" + std::to_string(id) + ":" + EscapeField(text) + ":" +
         EscapeField(lower));
    Spoken spoken;
    const std::string end = "end:" + std::to_string(id);
    const std::string event = "event:" + std::to_string(id) + ":";
    std::vector<int16_t> stereo;
    host_->RunUntil(
        [&] {
          const std::vector<int16_t> block = host_->TakeCapturedAudio();
          stereo.insert(stereo.end(), block.begin(), block.end());
          for (const std::string& m : Take()) {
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

  const std::string data_dir_;
  const std::vector<std::string> load_commands_;
  ScratchDir cache_;
  std::unique_ptr<qx::InProcessHost> host_;
  QX_Instance instance_ = 0;
};

// Timing points "event:ID:SECONDS:VALUE": after the opening point (0, 0) the
// values rise strictly and the times never fall.
void ExpectRisingEvents(const std::vector<std::string>& events) {
  ASSERT_GE(events.size(), 2u) << "the opening point and at least one word";
  double last_time = -1;
  long last_value = -1;
  for (size_t i = 0; i < events.size(); ++i) {
    const PageMessage parsed = SplitPageMessage(events[i]);
    ASSERT_EQ(parsed.args.size(), 3u) << events[i];
    const double time = atof(parsed.args[1].c_str());
    const long value = atol(parsed.args[2].c_str());
    if (i == 0) {
      EXPECT_EQ(time, 0) << events[i];
      EXPECT_EQ(value, 0) << events[i];
    } else {
      EXPECT_GT(value, last_value) << events[i];
      EXPECT_GE(time, last_time) << events[i];
    }
    last_time = time;
    last_value = value;
  }
}

// What every utterance of the voice must show.
void ExpectSoundSpeech(const Spoken& spoken, int words) {
  EXPECT_TRUE(spoken.ended) << "no end event";
  EXPECT_TRUE(spoken.errors.empty()) << "the module answered error";
  ASSERT_FALSE(spoken.samples.empty()) << "no audio";
  EXPECT_GE(spoken.seconds(), 0.15 * words);
  EXPECT_LE(spoken.seconds(), 0.8 * words);
  // The edge items are silence: near silent means below -35 dBFS over the
  // first and last 100 ms (speech is around -20 dBFS; a real phone drawn out
  // there would be far louder).
  const size_t edge = kHostRate / 10;
  const size_t size = spoken.samples.size();
  EXPECT_LT(Rms(spoken.samples, 0, edge), kNearSilentRms) << "a loud start";
  EXPECT_LT(Rms(spoken.samples, size - std::min(size, edge), size),
            kNearSilentRms)
      << "a loud end";
  // Nor is there a burst in them: every 10 ms of the first and last 50 ms
  // stays below -50 dBFS (a leading silence modelled on a pause after
  // speech began with 20-30 ms at -33 dBFS).
  const size_t window = kHostRate / 100;
  for (size_t k = 0; k < 5 && (k + 1) * window <= size; ++k) {
    EXPECT_LT(Rms(spoken.samples, k * window, (k + 1) * window), kSilentRms)
        << "a burst " << k * 10 << " ms after the start";
    EXPECT_LT(Rms(spoken.samples, size - (k + 1) * window, size - k * window),
              kSilentRms)
        << "a burst " << k * 10 << " ms before the end";
  }
  const double pitch = MedianPitchHz(spoken.samples, kHostRate);
  EXPECT_GE(pitch, 140);
  EXPECT_LE(pitch, 260);
  EXPECT_LE(LongestClippedRun(spoken.samples), 1u) << "clipped samples";
}

struct Sentence {
  const char* what;
  const char* text;
  int words;  // as spoken, numbers and money written out
};

const Sentence kSentences[] = {
    {"plain", "The quick brown fox jumps over the lazy dog.", 9},
    // it cost one thousand two hundred thirty four dollars and fifty cents
    // on march fourteenth twenty twenty five
    {"numbers and money", "It cost $1,234.50 on 3/14/2025.", 18},
    {"an unknown word", "The blorfing zintaks arrived early.", 5},
    {"a question", "Would you like to come with us tomorrow?", 8},
    {"a paragraph",
     "Every morning the small village woke to the sound of the river. "
     "Farmers walked slowly to their fields, children ran along the narrow "
     "roads, and the old baker opened his shop before the sun was high. "
     "Nobody hurried, because the day was long and the work would wait. In "
     "the evening they gathered by the water and talked about the weather.",
     60},
};

class DefaultVoiceTest : public testing::Test {
 protected:
  void SetUp() override { page_ = ReadFile(VoiceDir() + "/speak.page"); }
  std::string page_;
};

TEST_F(DefaultVoiceTest, SpeaksEverySentenceOfTheTable) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  int id = 1;
  for (const Sentence& sentence : kSentences) {
    SCOPED_TRACE(sentence.what);
    const Spoken spoken = session.Speak(id++, sentence.text);
    ExpectSoundSpeech(spoken, sentence.words);
    ExpectRisingEvents(spoken.events);
    const size_t size = spoken.samples.size();
    printf(
        "%-18s %2d words, %5.2f s, pitch %.0f Hz, RMS %.0f, first and last "
        "100 ms %.0f and %.0f\n",
        sentence.what, sentence.words, spoken.seconds(),
        MedianPitchHz(spoken.samples, kHostRate), Rms(spoken.samples, 0, size),
        Rms(spoken.samples, 0, kHostRate / 10),
        Rms(spoken.samples, size - std::min<size_t>(size, kHostRate / 10),
            size));
  }
  // The same text again gives the same samples.
  const Spoken first = session.Speak(id++, kSentences[0].text);
  const Spoken second = session.Speak(id++, kSentences[0].text);
  ASSERT_FALSE(first.samples.empty());
  EXPECT_TRUE(first.samples == second.samples)
      << first.samples.size() << " and " << second.samples.size() << " samples";
}

// The voice in each encoding: the page loads a copy of the voice whose
// "RunVoiceFile" holds that encoding.
TEST_F(DefaultVoiceTest, SpeaksInEveryEncodingAndLosslessEqualsFlexible) {
  REQUIRE_DEFAULT_VOICE();
  const std::string dir = VoiceDir();
  const std::vector<std::string> commands = LoadCommands(page_);
  ScratchDir work;
  std::vector<int16_t> flexible, lossless;
  for (const char* encoding : {"flexible", "lossless", "16bit", "8bit"}) {
    SCOPED_TRACE(encoding);
    const std::string name = std::string("voice.") + encoding;
    std::string voice;
    if (std::string(encoding) == "flexible") {
      voice = ReadFile(dir + "/voice.flexible");
    } else if (std::string(encoding) == "lossless") {
      voice = ReadFile(dir + "/voice.bin");
    } else {
      const std::string command = std::string(REENCODE_HMM_VOICE_PATH) + " " +
                                  encoding + " '" + dir + "/voice.flexible' '" +
                                  work.path() + "/" + name + "' >/dev/null";
      ASSERT_EQ(system(command.c_str()), 0) << command;
      voice = work.Read(name);
    }
    ASSERT_FALSE(voice.empty());
    ScratchDir data;
    const std::vector<std::string> variant =
        CopyWithFile(commands, dir, "voice.bin", voice, data);
    PageSession session(data.path(), variant);
    ASSERT_TRUE(session.Start()) << "the voice did not load";
    const Spoken spoken = session.Speak(1, kSentences[0].text);
    ExpectSoundSpeech(spoken, kSentences[0].words);
    if (std::string(encoding) == "flexible") flexible = spoken.samples;
    if (std::string(encoding) == "lossless") lossless = spoken.samples;
  }
  ASSERT_FALSE(flexible.empty());
  EXPECT_TRUE(flexible == lossless) << "lossless differs from flexible";
}

// A damaged voice file is refused at load: the page gets "error", not a
// crash.
TEST_F(DefaultVoiceTest, ADamagedVoiceFileFailsTheStart) {
  REQUIRE_DEFAULT_VOICE();
  const std::string dir = VoiceDir();
  std::string voice = ReadFile(dir + "/voice.bin");
  voice.resize(voice.size() / 2);
  ScratchDir data;
  const std::vector<std::string> variant =
      CopyWithFile(LoadCommands(page_), dir, "voice.bin", voice, data);
  PageSession session(data.path(), variant);
  EXPECT_FALSE(session.Start());
}

// A compressed lexicon with one bit flipped in the node structure of its
// first trie, declared with its own MD5 and size: the trie check at load
// refuses it, so the start fails instead of a look-up crashing later.
TEST_F(DefaultVoiceTest, ADamagedLexiconFailsTheStart) {
  REQUIRE_DEFAULT_VOICE();
  const std::string dir = VoiceDir();
  std::string lexicon = ReadFile(dir + "/lexicon.bin");
  // The two header lines, the block's total and trie sizes, the trie
  // header, the byte count of the trie's LOUDS words; then the first word.
  constexpr size_t kTrieHeader = 26 + 4 + 4;
  constexpr size_t kLoudsWord = kTrieHeader + 16 + 8;
  ASSERT_GT(lexicon.size(), kLoudsWord + 8);
  ASSERT_EQ(lexicon.compare(kTrieHeader, 15, "We love Marisa."), 0);
  lexicon[kLoudsWord + 1] ^= 0x10;
  ScratchDir data;
  const std::vector<std::string> variant =
      CopyWithFile(LoadCommands(page_), dir, "lexicon.bin", lexicon, data);
  PageSession session(data.path(), variant);
  EXPECT_FALSE(session.Start());
}

}  // namespace
}  // namespace speech_tavo_brivo_norix
