// One feature stream of whole-utterance parameter generation: the per-frame
// means and precisions of the static and dynamic features, the band of the
// normal equations and the generated static trajectory, all laid into one
// buffer that the caller provides.
#ifndef SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_STREAM_H_
#define SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/math/matrix_proxy.h"

namespace speech {
namespace tavo {
namespace hmm {

struct DynamicWindow;
namespace gv {
struct Model;
}  // namespace gv

class MlParameterStream {
 public:
  MlParameterStream() = default;
  MlParameterStream(const MlParameterStream&) = delete;
  MlParameterStream& operator=(const MlParameterStream&) = delete;

  // Floats Initialize lays into the buffer for the sizes set.
  size_t BufferFloats(bool with_gv) const;

  // Lays the matrices into `buffer` (BufferFloats(gv != nullptr) floats,
  // owned by the caller, outliving the stream): means, precisions, normal
  // matrix, g, right-hand side and output, then with a GV model the GV
  // work, means and variances, filled from the model. Zeroes the buffer.
  // The sizes and windows must be set before. False, after an error line,
  // when the sizes disagree with the windows or the GV model, or T < 1.
  bool Initialize(float* buffer, const gv::Model* gv);

  bool has_gv() const { return gv_mean != nullptr; }

  // Sizes, set by the user before Initialize.
  int32_t dim = 0;         // N = W * M input values per frame.
  int32_t static_dim = 0;  // M.
  int32_t band_width = 0;  // B, main diagonal included.
  int32_t num_frames = 0;  // T.
  const DynamicWindow* windows = nullptr;

  // Views into the buffer; row t of means and precisions holds window d,
  // dimension m at d * M + m.
  MatrixProxy<float> means;       // T x N.
  MatrixProxy<float> precisions;  // T x N; 0 means no information.
  MatrixProxy<float> wuw;         // T x B: row t holds (t, t + k).
  float* g = nullptr;             // T.
  float* wum = nullptr;           // T: right-hand side.
  MatrixProxy<float> output;      // T x M.
  float* gv_work = nullptr;       // T.
  float* gv_mean = nullptr;       // M: target variance per dimension.
  float* gv_variance = nullptr;   // M: variance of that variance.
  float gv_weight = 1.0f;
  int32_t gv_max_steps = 0;

  // Per-frame data of the stream's user.
  std::vector<std::vector<float>> frame_lists;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_STREAM_H_
