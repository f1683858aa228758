// The global-variance model of one stream: per static dimension, the mean
// and the variance of the utterance-level variance of that dimension.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_GV_MODEL_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_GV_MODEL_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {
namespace gv {

struct Model {
  std::vector<double> mean;
  std::vector<double> variance;  // Variances (sigma squared).
  uint32_t dimension = 0;

  // Reads D and the two arrays of D doubles. D must fit the bytes left and
  // stay below 65536. Logs and fails on a short or oversized block.
  bool Load(FileResource* file);
  // Writes D and the two arrays; logs and fails on a short write.
  bool Save(FileResource* file) const;
  // Compares every coefficient within `tolerance`, logging each difference;
  // false when any differed.
  bool CoefficientsMatch(const Model& other, float tolerance) const;
};

}  // namespace gv
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_GV_MODEL_H_
