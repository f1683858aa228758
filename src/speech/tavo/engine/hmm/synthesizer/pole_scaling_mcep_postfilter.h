// Spreads per-model, per-state pole-scaling coefficients from a scale file
// over the frames of an utterance: the per-frame scale list of the generated
// mel-cepstral stream, read by the vocoder's PoleScalingPostfilter.
//
// Scale file, one entry a line: a line starting with "{" and longer than 7
// characters holds, from its 8th character, the model key up to the first
// " -", one character not read, the state number up to "}", and after the
// next "}=" a comma-separated list of numbers up to a space or the line's end.
// Other lines are skipped.

#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_POLE_SCALING_MCEP_POSTFILTER_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_POLE_SCALING_MCEP_POSTFILTER_H_

#include <string>
#include <unordered_map>
#include <vector>

namespace speech {
namespace tavo {
namespace hmm {

class MlParameterStream;
class UtteranceHmm;

class PoleScalingMcepPostfilterPreProcessor {
 public:
  // States above this number are refused (a line holding one is skipped
  // with an Error), so a file cannot make the lists grow without bound.
  static constexpr long kMaxState = 1000;

  // Adds the entries of the scale file at `path` (earlier entries stay).
  // False, with an Error, only when the file cannot be opened.
  bool Initialise(const std::string& path);

  // Fills stream->frame_lists with one scale value a frame: the first value
  // of the model's state, 0 for pauses ("sil" centre phone) and, with an
  // Error, for models or states the file does not give.
  void Compute(const UtteranceHmm& utt, MlParameterStream* stream) const;

  // The values read for a model key, indexed by state.
  const std::vector<std::vector<float>>* Find(const std::string& key) const;

 private:
  void ReadLine(const std::string& line);

  std::unordered_map<std::string, std::vector<std::vector<float>>> scales_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_POLE_SCALING_MCEP_POSTFILTER_H_
