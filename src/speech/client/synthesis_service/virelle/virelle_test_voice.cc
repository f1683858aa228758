/*
 * Builds the tone test voice for tests: registers the test synthesizer and word-links module with
 * the engine, then reads the voice's fixture files under TAVO_TESTDATA_DIR into a map keyed by the
 * names the project file uses. The lexicon is read as text and converted to its combined binary
 * form under "voice.lex". Any unreadable file or failed conversion yields an empty map.
 */
#include "speech/client/synthesis_service/virelle/virelle_test_voice.h"

#include <fstream>
#include <sstream>

#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"
#include "speech/tavo/engine/testing/word_links_module_for_test.h"

namespace speech_client_synthesis_service {
namespace testing_util {
namespace {

// Reads the whole file as raw bytes; false only when it cannot be opened, and then *bytes is left
// as it was.
bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  *bytes = content.str();
  return true;
}

}  // namespace

void RegisterToneVoiceClasses() {
  speech::tavo::testing_util::RegisterToneSynthesizerForTest();
  speech::tavo::testing_util::RegisterWordLinksModuleForTest();
}

std::map<std::string, std::string> ToneVoiceFiles() {
  const std::string data = std::string(TAVO_TESTDATA_DIR) + "/";
  const std::map<std::string, std::string> sources = {
      {"voice.project", "virelle/voice.project"},
      {"engine.params", "virelle/engine.params"},
      {"data.params", "virelle/data.params"},
      {"text_norm.params", "virelle/text_norm.params"},
      {"phone_defs.params", "synthesizer/phone_defs.params"},
      {"voice.dat", "synthesizer/voice/voice.dat"},
  };
  std::map<std::string, std::string> files;
  for (const auto& source : sources) {
    // The map entry is created before the read, but on failure the partly filled map is dropped by
    // returning {}.
    if (!ReadFile(data + source.second, &files[source.first])) return {};
  }
  std::string lexicon_text;
  if (!ReadFile(data + "virelle/lexicon.txt", &lexicon_text) ||
      !speech::tavo::CombinedLexiconTextToBinary(lexicon_text,
                                                 &files["voice.lex"])) {
    return {};
  }
  return files;
}

}  // namespace testing_util
}  // namespace speech_client_synthesis_service
