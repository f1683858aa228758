#include "speech/tavo/engine/hmm/math/lloyd_max.h"

#include <cmath>
#include <limits>
#include <vector>

namespace speech {
namespace tavo {
namespace scalar_quant {
namespace {

// The level nearest to `value` and its distance; index 0 when no distance
// is below the largest float.
unsigned int Nearest(const std::vector<float>& levels, float value,
                     float* distance) {
  float best = std::numeric_limits<float>::max();
  unsigned int index = 0;
  for (unsigned int i = 0; i < levels.size(); ++i) {
    const float d = std::fabs(value - levels[i]);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  *distance = best;
  return index;
}

}  // namespace

unsigned int NearestLevel(const std::vector<float>& levels, float value) {
  float distance;
  return Nearest(levels, value, &distance);
}

void lloyd_max(const std::vector<float>& data, unsigned int num_levels,
               unsigned int max_iterations, float tolerance,
               std::vector<float>* codebook, bool /*flag*/) {
  codebook->assign(num_levels, 0.0f);
  const size_t n = data.size();
  if (n == 0 || num_levels == 0) return;
  const unsigned int step = static_cast<unsigned int>(
      std::floor(static_cast<float>(n) / static_cast<float>(num_levels)));
  for (unsigned int i = 0; i < num_levels; ++i) {
    (*codebook)[i] = data[static_cast<size_t>(i) * step];
  }
  std::vector<unsigned int> assignment(n, 0);
  std::vector<unsigned int> counts(num_levels, 0);
  std::vector<float> sums(num_levels, 0.0f);
  float previous = std::numeric_limits<float>::max();
  for (unsigned int pass = 0;; ++pass) {
    counts.assign(num_levels, 0);
    sums.assign(num_levels, 0.0f);
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
      float distance;
      assignment[i] = Nearest(*codebook, data[i], &distance);
      total += distance;
      ++counts[assignment[i]];
    }
    const float distortion = total / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) sums[assignment[i]] += data[i];
    for (unsigned int l = 0; l < num_levels; ++l) {
      if (counts[l] > 0) sums[l] /= static_cast<float>(counts[l]);
    }
    // With a distortion of 0 the change is infinite or NaN and never below
    // the tolerance, so only the pass limit stops.
    if (std::fabs((previous - distortion) / distortion) < tolerance) return;
    if (pass > max_iterations) return;
    *codebook = sums;
    previous = distortion;
  }
}

}  // namespace scalar_quant
}  // namespace tavo
}  // namespace speech
