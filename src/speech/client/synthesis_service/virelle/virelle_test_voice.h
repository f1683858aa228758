// The tone voice of the engine wrapper's tests (testdata/virelle with the
// phone set and voice file of testdata/synthesizer): the tone synthesizer of
// the tests, BrutalTokensToWords with the test module that links words to
// their tokens, and a combined lexicon made from its text form.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TEST_VOICE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TEST_VOICE_H_

#include <map>
#include <string>

namespace speech_client_synthesis_service {
namespace testing_util {

// Registers the voice's test synthesizer and test module (once is enough;
// more calls change nothing).
void RegisterToneVoiceClasses();

// The voice's files by name as "voice.project" names them, the project
// included; empty when a fixture file cannot be read.
std::map<std::string, std::string> ToneVoiceFiles();

}  // namespace testing_util
}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_VIRELLE_VIRELLE_TEST_VOICE_H_
