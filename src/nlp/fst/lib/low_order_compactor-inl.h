// Template bodies of the low-order compactor (low_order_compactor.h).

#ifndef NLP_FST_LIB_LOW_ORDER_COMPACTOR_INL_H_
#define NLP_FST_LIB_LOW_ORDER_COMPACTOR_INL_H_

#include <cmath>

#include "codec/half_float.h"
#include "logging/decoder_logger.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/low_order_compactor.h"

namespace nlp_fst {
namespace internal {

// Warns, naming the arc from s to nextstate, when binary16 cannot hold the
// weight w: it is stored cut toward zero, or as infinity.
inline void WarnIfWeightCut(float w, int64_t s, int64_t nextstate) {
  // Zero, NaN and infinities are excluded because binary16 holds them exactly. A finite magnitude
  // below the smallest positive denormal or above the largest finite value (65504) draws the
  // warning; a weight of 70000, for example, is stored as infinity.
  const float magnitude = std::fabs(w);
  if (w != 0.0F && !std::isnan(w) && !std::isinf(w) &&
      (magnitude < speech::Binary16::kMinimumPositiveDenormalValue ||
       magnitude > speech::Binary16::kMaximumFiniteValue)) {
    LOG(WARNING) << "Problematic weight " << static_cast<double>(w)
                 << " on arc from state " << s << " to state " << nextstate;
  }
}

}  // namespace internal

// Visits every arc of every state. Final weights are not examined, so a final weight outside the
// binary16 range is cut without any warning.
template <class A, class CompactILabel, class CompactOLabel,
          class CompactWeight, class CompactStateId>
bool LowOrderCompactor<A, CompactILabel, CompactOLabel, CompactWeight,
                       CompactStateId>::Compatible(const Fst<A>& fst) const {
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const A& arc = aiter.Value();
      // For uint8_t labels this admits 0 to 254, since 255 marks a final-weight element; negative
      // labels fail.
      if (!internal::Unsigned<CompactILabel>::IsInRange(arc.ilabel)) {
        LOG(ERROR) << "Incompatible input label " << arc.ilabel
                   << " on arc from state " << s << " to state "
                   << arc.nextstate;
        return false;
      }
      if (!internal::Unsigned<CompactOLabel>::IsInRange(arc.olabel)) {
        LOG(ERROR) << "Incompatible output label " << arc.olabel
                   << " on arc from state " << s << " to state "
                   << arc.nextstate;
        return false;
      }
      // Reached only after both labels fit; an out-of-range weight logs a warning but never makes
      // the FST incompatible.
      internal::WarnIfWeightCut(arc.weight.Value(), s, arc.nextstate);
      // kNoStateId and any other negative destination fail, as does the largest value of the
      // field, which is reserved as the marker.
      if (!internal::Unsigned<CompactStateId>::IsInRange(arc.nextstate)) {
        LOG(ERROR) << "Incompatible target state id " << arc.nextstate
                   << " on arc from state " << s << " to state "
                   << arc.nextstate;
        return false;
      }
    }
  }
  // An FST with no states or no arcs is compatible.
  return true;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOW_ORDER_COMPACTOR_INL_H_
