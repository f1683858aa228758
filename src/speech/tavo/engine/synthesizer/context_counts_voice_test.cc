// The context features of the default English voice's utterances (label
// "voice"; build/voices/en-us or $TAVO_VOICE_DIR, skipped when not built and
// failed under CI) with phrase counts in force against the walked
// reference: the sentences the voice test speaks, a long sentence without
// punctuation and a run of digits.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes_test_util.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"

namespace speech {
namespace tavo {
namespace {

// The variable counts only when set and non-empty; otherwise the build-time TAVO_DEFAULT_VOICE_DIR
// is used.
std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
}

// Builds 120 words with no punctuation. Because 5 and 9 share no factor, (i * 5) % 9 visits all
// nine words before repeating: i = 0, 1, 2, 3 give indices 0, 5, 1, 6 ("the lighthouse keeper
// climbed"). 120 words are 13 full cycles plus three words.
std::string LongSentence() {
  const char* const kWords[] = {"the",        "keeper",  "of",  "an",   "old",
                                "lighthouse", "climbed", "its", "steps"};
  std::string text;
  for (int i = 0; i < 120; ++i) {
    if (i > 0) text += ' ';
    text += kWords[(i * 5) % 9];
  }
  return text;
}

TEST(ContextCountsVoiceTest, DefaultVoiceUtterancesGiveTheWalkedValues) {
  // The project file stands for the whole voice. When CI is exactly "true", a missing voice fails
  // the test; anywhere else it only skips.
  if (!std::ifstream(VoiceDir() + "/voice.project").good()) {
    const char* ci = getenv("CI");
    const std::string why = "the default voice is not built in " + VoiceDir();
    if (ci != nullptr && std::string(ci) == "true") FAIL() << why;
    GTEST_SKIP() << why;
  }
  FLAGS_fst_error_fatal = false;
  ProjectFile project;
  {
    // The file is held only inside this block, so it is closed once its tree map has been loaded.
    std::unique_ptr<SimpleFileResource> file(SimpleFileResource::Open(
        VoiceDir() + "/voice.project", FileResource::kRead));
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(project.tree_map().Load(file.get()));
  }
  project.set_prefix(VoiceDir() + "/");
  // One mmap factory serves as both factory arguments of Synthesizer::Create and
  // TextNormalizer::Init.
  FileResourceFactory<MmapFileResource> files;
  ProjectResourceHolder holder;
  std::unique_ptr<Synthesizer> synthesizer(
      Synthesizer::Create(project, true, &holder, &files, &files));
  ASSERT_NE(synthesizer, nullptr);
  ASSERT_NE(synthesizer->linguistic_attributes(), nullptr);
  TextNormalizer normalizer;
  ASSERT_TRUE(normalizer.Init(project, &holder, &files, &files));

  // The texts cover plain prose, currency and a date, unknown words, a question, several
  // sentences, one long unpunctuated sentence and a 50-digit run.
  const std::string kTexts[] = {
      "The quick brown fox jumps over the lazy dog.",
      "It cost $1,234.50 on 3/14/2025.",
      "The blorfing zintaks arrived early.",
      "Would you like to come with us tomorrow?",
      "Every morning the small village woke to the sound of the river. "
      "Farmers walked slowly to their fields, children ran along the narrow "
      "roads, and the old baker opened his shop before the sun was high. "
      "Nobody hurried, because the day was long and the work would wait. In "
      "the evening they gathered by the water and talked about the weather.",
      LongSentence(),
      "31415926535897932384626433832795028841971693993751",
  };
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    // Lowercasing goes byte by byte with ASCII tolower. The pair is registered for this exact text
    // before normalization reads it.
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(tolower(c));
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(text, lower);
    markup::Sentence sentence;
    sentence.add_say()->set_text(text);
    // The order matters: the normalizer tokenizes and its controller builds the utterance, then
    // WordIdsToUnits adds the units. Features are compared only after both steps.
    std::unique_ptr<SynthesisOutput> output(
        normalizer.TokenizeAndSettings(&sentence, nullptr));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(normalizer.controller()->Run(output.get()));
    ASSERT_TRUE(synthesizer->WordIdsToUnits(output.get()));
    // An empty string means every feature matched the walked reference; any other string describes
    // the differences.
    EXPECT_EQ(testing_util::CompareFeaturesWithCounts(
                  *synthesizer->linguistic_attributes(), *output->utterance_),
              "");
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
