// Page messages: each line of the input is one message to the module, sent
// to a fresh instance on the in-process host, which fetches the fixture's
// voice files from a source directory into a cache of its own. A tone engine
// stands in for the synthesizer, so that "speak" reaches a running service.
// The host runs for a bounded time after every message; the instance is
// destroyed in whatever state the messages left it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_util.h"
#include "fuzz/page_fixture.h"
#include "qx/in_process_host.h"
#include "qx/var.h"
#include "speech/client/synthesis_service/testing/tone_engine.h"
#include "speech/tavo/brivo_norix/engine_factory.h"
#include "speech/tavo/brivo_norix/norix_tts_instance.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"

namespace {

using speech_tavo_brivo_norix::testing_util::ScratchDir;

// Messages per input, and how long the host may run after each.
constexpr int kMaxMessages = 16;
constexpr int64_t kRunMs = 25;

const ScratchDir& Sources() {
  static const ScratchDir* const dir = [] {
    auto* made = new ScratchDir;
    for (const tavo_fuzz::PageFile& file : tavo_fuzz::PageFiles()) {
      made->Write(std::string("src/") + file.path, file.bytes);
    }
    speech_tavo_brivo_norix::SetEngineFactory([](const std::string&,
                                                 const std::string&) {
      return std::unique_ptr<speech_client_synthesis_service::TtsEngine>(
          new speech_client_synthesis_service::tts_testing::ToneEngine(22050));
    });
    return made;
  }();
  return *dir;
}

void RunBriefly(qx::InProcessHost* host) {
  host->RunUntil([host] { return host->main_loop()->pending_tasks() == 0; },
                 kRunMs);
  host->TakeMessagesToPage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  const ScratchDir& sources = Sources();
  const ScratchDir cache;
  qx::InProcessHost::Options options;
  options.file_system_root = cache.path();
  options.url_base = sources.path();
  options.audio_mode = qx::AudioMode::kCapture;
  qx::InProcessHost host(options);
  if (!host.LoadModule(&speech_tavo_brivo_norix::CreateNorixTtsModule)) {
    std::abort();
  }
  const QX_Instance instance = host.CreateInstance();
  if (instance == 0) std::abort();
  const std::string input = tavo_fuzz::Bytes(data, size);
  size_t begin = 0;
  for (int n = 0; n < kMaxMessages && begin <= input.size(); ++n) {
    size_t end = input.find('\n', begin);
    if (end == std::string::npos) end = input.size();
    host.SendMessageToInstance(instance,
                               qx::Var(input.substr(begin, end - begin)));
    RunBriefly(&host);
    begin = end + 1;
  }
  host.DestroyInstance(instance);
  RunBriefly(&host);
  return 0;
}
