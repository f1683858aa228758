// SynthesisState: the per-request state of streamed synthesis. Each back end
// derives its own; the caller only reads `status`.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIS_STATE_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIS_STATE_H_

namespace speech {
namespace tavo {

class SynthesisState {
 public:
  // Values of `status`.
  enum Status {
    kNew = 0,       // Just made.
    kRunning = 1,   // More audio follows.
    kFailed = 2,    // Give the request up.
    kFinished = 3,  // All audio delivered.
  };

  SynthesisState() = default;
  SynthesisState(const SynthesisState&) = delete;
  SynthesisState& operator=(const SynthesisState&) = delete;
  virtual ~SynthesisState() = default;

  int status = kNew;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIS_STATE_H_
