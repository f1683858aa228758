// All-pole lattice filters 1/A(z) whose reflection coefficients move linearly
// from one set to another across a block (sign convention in artool.h), and a
// vector copy.
//
// The state s[0 ... p-1] is kept by the caller between blocks so that
// successive blocks join without a seam: s[m] holds the backward prediction
// error of stage p-1-m of the previous sample (s[p-1] is the previous output).
// A fresh state is all zeros. Sample i of a block uses
// k_start + i (k_end - k_start) / (samples - 1), advanced by repeated
// addition.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_LATTICE_FILTER_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_LATTICE_FILTER_H_

#include <vector>

namespace speech {
namespace tavo {
namespace sigmod {

// Filters x[0 ... n-1] into y[0 ... n-1] (y may be x) with `order`
// coefficients per set and `order` state values; unchecked, the caller
// guarantees the sizes. Does nothing for n < 1; order < 1 copies x. Returns
// true after filtering.
template <typename T, typename C>
bool AutoRegressiveVariableLatticeFilter(const T* x, int n, const C* k_start,
                                         const C* k_end, int order, T* state,
                                         T* y);

// Filters x[start ... end] (inclusive) into the same samples of *y (y may be
// x), each input scaled by a gain moving linearly from gain_start (first
// sample) to gain_end (last sample). The order is the size of k_start; *state
// is resized to it, keeping its leading values. Logs an Error and returns
// false, changing nothing, when k_start and k_end differ in size, or when
// start < 0, end < start or end lies past x or y.
template <typename T, typename C>
bool AutoRegressiveVariableLatticeFilter(const std::vector<T>& x, int start,
                                         int end, C gain_start, C gain_end,
                                         const std::vector<C>& k_start,
                                         const std::vector<C>& k_end,
                                         std::vector<T>* state,
                                         std::vector<T>* y);

// *to becomes a copy of from.
void Copy(const std::vector<float>& from, std::vector<float>* to);

extern template bool AutoRegressiveVariableLatticeFilter<double, double>(
    const double*, int, const double*, const double*, int, double*, double*);
extern template bool AutoRegressiveVariableLatticeFilter<float, float>(
    const std::vector<float>&, int, int, float, float,
    const std::vector<float>&, const std::vector<float>&, std::vector<float>*,
    std::vector<float>*);

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_LATTICE_FILTER_H_
