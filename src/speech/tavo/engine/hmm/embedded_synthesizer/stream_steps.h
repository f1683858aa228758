// How the frame-by-frame vocoder steps a streaming parameter stream over
// its per-frame input list: a stream runs D + Wr inputs ahead of the frame
// it outputs (its delay plus its windows' widest right reach); priming takes
// D + Wr + 1 steps, each later step feeds input k = c + D + Wr, and past the
// end of the list the input is cleared.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_STREAM_STEPS_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_STREAM_STEPS_H_

#include <cstddef>
#include <vector>

#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {

class BitVector;

namespace hmm {
namespace embedded {

using FrameInputs = std::vector<std::vector<OneDimPdf>>;

// How many inputs `stream` runs ahead of its output.
inline int Lead(const RlsMlParameterStream& stream) {
  return stream.num_delays() +
         (stream.windows() != nullptr ? stream.windows()->max_right_bound : 0);
}

// Feeds input `k` of `inputs` to `stream`, or clears its input past the end.
inline void Feed(const FrameInputs& inputs, size_t k,
                 RlsMlParameterStream* stream) {
  if (k < inputs.size()) {
    if (!inputs[k].empty()) stream->UpdateInput(inputs[k]);
  } else {
    stream->ClearInput();
  }
}

// The GV choices of one stream's steps.
struct StepOptions {
  bool use_gv = false;
  bool gv_on_first = false;
  const BitVector* mask = nullptr;  // By input number.
};

// Feeds input `k` and takes one step; false when the stream refuses.
inline bool StepAt(const FrameInputs& inputs, size_t k,
                   const StepOptions& options, RlsMlParameterStream* stream) {
  Feed(inputs, k, stream);
  return RlsMlParameterGenerator().GenerateOneFrame(
      stream, options.use_gv, options.gv_on_first, options.mask);
}

// The D + Wr + 1 priming steps; the output is then frame 0's.
inline bool Prime(const FrameInputs& inputs, const StepOptions& options,
                  RlsMlParameterStream* stream) {
  const int lead = Lead(*stream);
  for (int i = 0; i <= lead; ++i) {
    if (!StepAt(inputs, static_cast<size_t>(i), options, stream)) return false;
  }
  return true;
}

// The step whose output is frame `c` (c >= 1, after priming).
inline bool StepTo(const FrameInputs& inputs, size_t c,
                   const StepOptions& options, RlsMlParameterStream* stream) {
  return StepAt(inputs, c + static_cast<size_t>(Lead(*stream)), options,
                stream);
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_STREAM_STEPS_H_
