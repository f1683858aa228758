/*
 * Explicitly instantiates the two filter templates for the type pairs the header declares extern:
 * the double pointer form and the float vector form. It also defines Copy.
 */
#include "speech/tavo/engine/dsp/core/lattice_filter.h"

#include "speech/tavo/engine/dsp/core/lattice_filter-inl.h"

namespace speech {
namespace tavo {
namespace sigmod {

template bool AutoRegressiveVariableLatticeFilter<double, double>(
    const double*, int, const double*, const double*, int, double*, double*);
template bool AutoRegressiveVariableLatticeFilter<float, float>(
    const std::vector<float>&, int, int, float, float,
    const std::vector<float>&, const std::vector<float>&, std::vector<float>*,
    std::vector<float>*);

void Copy(const std::vector<float>& from, std::vector<float>* to) {
  // Copying a vector onto itself returns at once. Otherwise assign replaces both the size and the
  // contents of *to.
  if (to == &from) return;
  to->assign(from.begin(), from.end());
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
