// Links a tone engine (a test double) into a test build of tavo_host, so that
// the host's speaking path can be tested before a synthesis engine exists.
// The text of a "speak" is the number of samples to speak at 22050 Hz.

#include <memory>
#include <string>

#include "speech/client/synthesis_service/testing/tone_engine.h"
#include "speech/tavo/brivo_norix/engine_factory.h"

namespace {

const bool kRegistered = [] {
  speech_tavo_brivo_norix::SetEngineFactory([](const std::string&,
                                               const std::string&) {
    return std::unique_ptr<speech_client_synthesis_service::TtsEngine>(
        new speech_client_synthesis_service::tts_testing::ToneEngine(22050));
  });
  return true;
}();

}  // namespace
