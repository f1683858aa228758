// The default English voice end to end: the voice scripts/build-voice.sh
// builds (build/voices/en-us, or $TAVO_VOICE_DIR) is loaded through its own
// page script into the module on the in-process host and speaks through the
// page protocol, as a page would drive it. Without the voice the tests skip
// with a message, except under CI (CI=true), where a missing voice fails.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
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
#include "speech/tavo/brivo_norix/page_session_for_test.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"
#include "speech/tavo/brivo_norix/speech_checks_for_test.h"

namespace speech_tavo_brivo_norix {
namespace {

using testing_util::kHostRate;
using testing_util::LeftChannel;
using testing_util::LoadCommands;
using testing_util::LongestClippedRun;
using testing_util::Md5Hex;
using testing_util::MedianPitchHz;
using testing_util::PageSession;
using testing_util::ReadFile;
using testing_util::Rms;
using testing_util::ScratchDir;
using testing_util::Spoken;
using testing_util::TrimZeros;

// -35 dBFS.
constexpr double kNearSilentRms = 32768 * 0.0178;
// -50 dBFS.
constexpr double kSilentRms = 32768 * 0.00316;

std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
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

// The long requests: 3,000 digits and 8 KB of sentences.
std::string ThreeThousandDigits() {
  std::string digits;
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    digits += static_cast<char>('0' + (x >> 16) % 10);
  }
  return digits;
}

std::string EightKilobytes() {
  std::string text;
  for (size_t i = 0; text.size() < 8192; ++i) {
    text += kSentences[i % (sizeof(kSentences) / sizeof(kSentences[0]))].text;
    text += ' ';
  }
  return text.substr(0, 8192);
}

// The bound of the tests on how long a stop may take: an order of magnitude
// above what is wanted (100 ms), for the sanitizers and a busy machine. The
// benchmark measures the real figures.
constexpr int64_t kPromptMs = 1000;

// "stop" ends a request wherever it is: at once, in the front end, in the
// labels and model set-up of a long request, and once audio flows. Until
// the worker has let go, "status" says busy; afterwards the next request
// speaks.
TEST_F(DefaultVoiceTest, StopEndsARequestPromptlyWhereverItIs) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  const struct {
    const char* what;
    std::string text;
    // Milliseconds after the "speak"; -1: once the first audio has been
    // played (the paragraph: the long ones take long to get there under
    // the sanitizers).
    std::vector<int64_t> after_ms;
  } kTexts[] = {{"3,000 digits", ThreeThousandDigits(), {0, 200, 1500}},
                {"8 KB", EightKilobytes(), {0, 200, 1500}},
                {"a paragraph", kSentences[4].text, {-1}}};
  int id = 1;
  for (const auto& text : kTexts) {
    for (int64_t after_ms : text.after_ms) {
      SCOPED_TRACE(std::string(text.what) + ", stopped after " +
                   std::to_string(after_ms) + " ms");
      session.Forget();
      session.PlayedFrames();
      session.Post(PageSession::SpeakCommand(
          id, text.text, PageSession::AsciiLower(text.text)));
      if (after_ms >= 0) {
        session.RunFor(after_ms);
        EXPECT_EQ(session.Status(), "busy");
      } else {
        for (int k = 0; k < 6000 && session.PlayedFrames() == 0; ++k) {
          session.RunFor(10);
        }
      }
      // Busy until the worker has let go of the request: that is the time
      // the stop takes.
      const auto start = std::chrono::steady_clock::now();
      session.Post("stop");
      std::string status = session.Status();
      for (int k = 0; k < 3000 && status == "busy"; ++k) {
        session.RunFor(5);
        status = session.Status();
      }
      const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
      EXPECT_EQ(status, "idle");
      EXPECT_LT(ms, kPromptMs);
      printf("%-12s stopped after %5lld ms: idle %lld ms after the stop\n",
             text.what, static_cast<long long>(after_ms),
             static_cast<long long>(ms));
      // A request the worker had taken ends with its end event (one still
      // queued is dropped without one).
      const std::string end = "end:" + std::to_string(id);
      if (after_ms != 0) {
        EXPECT_TRUE(session.WaitFor(end, kPromptMs)) << "no end after the stop";
      }
      for (const std::string& m : session.kept()) {
        EXPECT_NE(m, "error") << "a stop is no failure";
      }
      ++id;
    }
  }
  ExpectSoundSpeech(session.Speak(id, kSentences[0].text), kSentences[0].words);
}

// The next request, taken at once after a stop while the stopped one's
// utterance is still being freed, sounds exactly as it does alone.
TEST_F(DefaultVoiceTest, TheRequestRightAfterAStopSoundsAsAlone) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  const Spoken alone = session.Speak(1, kSentences[0].text);
  ExpectSoundSpeech(alone, kSentences[0].words);
  const std::string digits = ThreeThousandDigits();
  int id = 2;
  for (int64_t after_ms : {200, 1500}) {
    SCOPED_TRACE(after_ms);
    session.Post(PageSession::SpeakCommand(id++, digits, digits));
    session.RunFor(after_ms);
    session.Post("stop");
    const Spoken next = session.Speak(id++, kSentences[0].text);
    EXPECT_TRUE(next.ended);
    EXPECT_TRUE(next.errors.empty());
    EXPECT_EQ(next.samples, alone.samples);
  }
}

// "stopService" during a long request gives the main thread back at once;
// the request ends, and destroying the instance (the host going away) is
// prompt too.
TEST_F(DefaultVoiceTest, StopServiceAndTheHostGoingAwayArePrompt) {
  REQUIRE_DEFAULT_VOICE();
  for (const std::string& text : {ThreeThousandDigits(), EightKilobytes()}) {
    {
      PageSession session(VoiceDir(), LoadCommands(page_));
      ASSERT_TRUE(session.Start()) << "the voice did not load";
      session.Post(PageSession::SpeakCommand(1, text, text));
      session.RunFor(300);
      EXPECT_LT(session.Post("stopService"), kPromptMs);
      EXPECT_TRUE(session.WaitFor("end:1", kPromptMs));
      EXPECT_EQ(session.Status(), "error") << "the service is stopped";
    }
    // Again, with the request still in hand when the instance goes.
    PageSession gone(VoiceDir(), LoadCommands(page_));
    ASSERT_TRUE(gone.Start()) << "the voice did not load";
    gone.Post(PageSession::SpeakCommand(1, text, text));
    gone.RunFor(300);
    EXPECT_LT(gone.Destroy(), kPromptMs);
  }
}

// "closeAudioChannel" while an utterance plays: it ends with its end event
// (never "error"), and the next "speak" is heard.
TEST_F(DefaultVoiceTest, ClosingTheAudioChannelEndsTheUtterance) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  const std::string paragraph = kSentences[4].text;
  session.PlayedFrames();
  session.Post(PageSession::SpeakCommand(1, paragraph,
                                         PageSession::AsciiLower(paragraph)));
  for (int k = 0; k < 6000 && session.PlayedFrames() == 0; ++k) {
    session.RunFor(10);
  }
  session.Post("closeAudioChannel");
  EXPECT_TRUE(session.WaitFor("end:1", 30000)) << "the utterance never ended";
  ExpectSoundSpeech(session.Speak(2, kSentences[0].text), kSentences[0].words);
}

// Queued requests in capitals each keep their own lower-case copy: every
// one is spoken, as it is alone. A lower-case copy of the wrong length is
// replaced by the engine's own lower-casing, and the text is spoken as with
// the right copy.
TEST_F(DefaultVoiceTest, EachQueuedRequestKeepsItsOwnLowerCase) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  const std::string texts[] = {"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG.",
                               "WOULD YOU LIKE TO COME WITH US TOMORROW?",
                               "NOBODY HURRIED, BECAUSE THE DAY WAS LONG."};
  const int words[] = {9, 8, 7};
  std::vector<Spoken> alone;
  int id = 1;
  for (const std::string& text : texts)
    alone.push_back(session.Speak(id++, text));
  session.Forget();
  for (int k = 0; k < 3; ++k) {
    session.Post(PageSession::SpeakCommand(id + k, texts[k],
                                           PageSession::AsciiLower(texts[k])));
  }
  size_t queued_frames = 0;
  ASSERT_TRUE(session.WaitFor("end:" + std::to_string(id + 2)));
  queued_frames += session.PlayedFrames();
  for (const std::string& m : session.kept()) EXPECT_NE(m, "error");
  size_t alone_frames = 0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(texts[k]);
    ExpectSoundSpeech(alone[k], words[k]);
    alone_frames += alone[k].samples.size();
  }
  // The host pads between utterances; each utterance's speech is all there.
  EXPECT_GE(queued_frames, alone_frames);
  id += 3;

  std::string short_copy = PageSession::AsciiLower(texts[0]);
  short_copy.pop_back();
  session.Forget();
  session.PlayedFrames();
  session.Post(PageSession::SpeakCommand(id, texts[0], short_copy));
  const Spoken mismatched = session.Collect(id);
  ExpectSoundSpeech(mismatched, words[0]);
  EXPECT_TRUE(mismatched.samples == alone[0].samples)
      << "spoken as with the right copy";
}

// A zero byte in the text is handled like other control characters: the
// rest of the text is spoken.
TEST_F(DefaultVoiceTest, AZeroByteIsLikeAnyControlCharacter) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  const Spoken zero =
      session.Speak(1, std::string("Hello there.\0 How are you?", 26));
  const Spoken control = session.Speak(2, "Hello there.\x01 How are you?");
  const Spoken first = session.Speak(3, "Hello there.");
  ExpectSoundSpeech(zero, 5);
  EXPECT_TRUE(zero.samples == control.samples);
  EXPECT_GT(zero.seconds(), first.seconds() + 0.5) << "the rest was dropped";
}

// Invalid UTF-8 and control characters in long texts: a reply always
// comes, the module lives, and the next normal request speaks.
TEST_F(DefaultVoiceTest, BadBytesInLongTextsGetAnAnswerAndTheNextSpeaks) {
  REQUIRE_DEFAULT_VOICE();
  PageSession session(VoiceDir(), LoadCommands(page_));
  ASSERT_TRUE(session.Start()) << "the voice did not load";
  const std::string base = kSentences[4].text;
  std::string invalid, controls, mixed;
  for (size_t i = 0; i < base.size(); ++i) {
    invalid += base[i];
    controls += base[i];
    if (i % 7 == 3) invalid += i % 2 == 0 ? "\xff\xfe" : "\xc3";
    if (i % 5 == 2) controls += static_cast<char>(1 + i % 31);
    mixed += i % 3 == 0 ? static_cast<char>(0x80 + i % 64) : base[i];
  }
  int id = 1;
  for (const std::string& text : {invalid, controls, mixed}) {
    session.Forget();
    session.Post(PageSession::SpeakCommand(id, text, text));
    EXPECT_TRUE(session.WaitFor("end:" + std::to_string(id)))
        << "no end for utterance " << id;
    ++id;
  }
  // 8 KB of them: the front end goes through it all before the stop.
  std::string long_text;
  while (long_text.size() < 8192) long_text += invalid + controls + mixed;
  session.Forget();
  session.Post(PageSession::SpeakCommand(id, long_text, long_text));
  EXPECT_TRUE(session.WaitFor("busy", kPromptMs)) << "no reply";
  session.RunFor(1500);
  session.Post("stop");
  EXPECT_TRUE(session.WaitFor("end:" + std::to_string(id), kPromptMs));
  ++id;
  ExpectSoundSpeech(session.Speak(id, kSentences[0].text), kSentences[0].words);
}

}  // namespace
}  // namespace speech_tavo_brivo_norix
