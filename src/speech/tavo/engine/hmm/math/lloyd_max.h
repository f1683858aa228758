// Lloyd-Max training of a scalar quantizer's level table.
#ifndef SPEECH_TAVO_ENGINE_HMM_MATH_LLOYD_MAX_H_
#define SPEECH_TAVO_ENGINE_HMM_MATH_LLOYD_MAX_H_

#include <vector>

namespace speech {
namespace tavo {
namespace scalar_quant {

// Trains `num_levels` levels for `data` and stores them in `codebook`, in
// the order of their initial picks (data[i * floor(N / L)]), not sorted.
// Each pass assigns every value to its nearest level (ties to the lowest
// index) and moves each level to the mean of its values (0 when it got none);
// it stops when the mean absolute error changes by less than `tolerance`
// relative to itself, or after `max_iterations` + 2 passes. The table kept is
// the one the last pass used. No data or no levels give `num_levels` zeros.
// `flag` selects nothing; every caller passes the same value.
void lloyd_max(const std::vector<float>& data, unsigned int num_levels,
               unsigned int max_iterations, float tolerance,
               std::vector<float>* codebook, bool flag);

// The index of the level nearest to `value`, the lowest on ties.
unsigned int NearestLevel(const std::vector<float>& levels, float value);

}  // namespace scalar_quant
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_MATH_LLOYD_MAX_H_
