// The low-order compactor: an arc in 8 bytes instead of 16.
//
// The weight is kept as an IEEE 754 binary16 ("half") number, the input and
// output labels in one byte each and the destination in an unsigned 32-bit
// field. It holds any tropical FST whose labels lie in 0 to 254; weights are
// cut to half precision (toward zero; 65536 and above become infinity, that
// is Zero). The largest value of each field is reserved: an element whose
// input label is 255 is a state's final weight, stored first among the
// state's elements.
//
//   byte 0-1  weight (binary16 bits)
//   byte 2    input label
//   byte 3    output label
//   byte 4-7  destination
//
// The program uses one instance, LowOrderCompactor<StdArc, uint8_t, uint8_t,
// uint16_t, uint32_t>, type "low_order_1124", with the default store
// ("compact_low_order_1124") and the shrunk-array store
// ("compact_low_order_1124_shrunk_array").

#ifndef NLP_FST_LIB_LOW_ORDER_COMPACTOR_H_
#define NLP_FST_LIB_LOW_ORDER_COMPACTOR_H_

#include <sys/types.h>

#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "codec/half_float.h"
#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "strings/strcat.h"

namespace nlp_fst {
namespace internal {

// The largest value of the unsigned field type T, which the compact elements
// reserve as a marker: it never stands for a label or a state.
template <class T>
struct Unsigned {
  static constexpr T kMaxValue = std::numeric_limits<T>::max();

  // Whether v can be stored in a field of type T without taking the marker.
  static constexpr bool IsInRange(int64_t v) {
    return v >= 0 && static_cast<uint64_t>(v) < kMaxValue;
  }
};

}  // namespace internal

// One compacted arc or final weight, the same in memory and in files.
template <class CompactILabel, class CompactOLabel, class CompactWeight,
          class CompactStateId>
struct LowOrderElement {
  using ILabelType = CompactILabel;
  using OLabelType = CompactOLabel;
  using WeightType = CompactWeight;
  using StateIdType = CompactStateId;

  CompactWeight weight;  // binary16 bits
  CompactILabel ilabel;
  CompactOLabel olabel;
  CompactStateId nextstate;
};

// Assigns field by field: the padding bytes of *dst are left as they are
// (zero in a store's array), whatever those of src hold.
template <class IL, class OL, class W, class S>
void AssignCompactElement(LowOrderElement<IL, OL, W, S>* dst,
                          const LowOrderElement<IL, OL, W, S>& src) {
  dst->weight = src.weight;
  dst->ilabel = src.ilabel;
  dst->olabel = src.olabel;
  dst->nextstate = src.nextstate;
}

template <class A, class CompactILabel, class CompactOLabel,
          class CompactWeight, class CompactStateId>
class LowOrderCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Element = LowOrderElement<CompactILabel, CompactOLabel, CompactWeight,
                                  CompactStateId>;

  // The element of an arc of any state, or of a final weight given as the
  // arc (kNoLabel, kNoLabel, weight, kNoStateId). A label or destination
  // that does not fit is a broken invariant of the caller (Compatible tells
  // beforehand) and ends the process.
  Element Compact(StateId s, const A& arc) const {
    (void)s;
    Element element;
    element.weight = speech::Binary16::FromFloat(arc.weight.Value());
    if (arc.ilabel == kNoLabel) {
      CHECK_EQ(kNoLabel, arc.olabel);
      CHECK_EQ(kNoStateId, arc.nextstate);
      element.ilabel = internal::Unsigned<CompactILabel>::kMaxValue;
      element.olabel = internal::Unsigned<CompactOLabel>::kMaxValue;
      element.nextstate = internal::Unsigned<CompactStateId>::kMaxValue;
      return element;
    }
    CHECK(internal::Unsigned<CompactILabel>::IsInRange(arc.ilabel));
    CHECK(internal::Unsigned<CompactOLabel>::IsInRange(arc.olabel));
    CHECK(internal::Unsigned<CompactStateId>::IsInRange(arc.nextstate));
    element.ilabel = static_cast<CompactILabel>(arc.ilabel);
    element.olabel = static_cast<CompactOLabel>(arc.olabel);
    element.nextstate = static_cast<CompactStateId>(arc.nextstate);
    return element;
  }

  // Every field is filled, whatever the mask asks for.
  A Expand(StateId s, const Element& e, uint32_t f = kArcFlagsValue) const {
    (void)s;
    (void)f;
    const Weight weight(speech::Binary16::ToFloat(e.weight));
    if (e.ilabel == internal::Unsigned<CompactILabel>::kMaxValue) {
      return A(kNoLabel, kNoLabel, weight, kNoStateId);
    }
    return A(static_cast<Label>(e.ilabel), static_cast<Label>(e.olabel), weight,
             static_cast<StateId>(e.nextstate));
  }

  ssize_t Size() const { return -1; }
  // No property is required; Compatible tests the arcs themselves.
  uint64_t Properties() const { return 0; }

  // Whether every arc fits an element: labels in 0 to kMaxValue - 1 and a
  // destination that is not negative. Logs the first misfit as an ERROR and
  // returns false. Weights outside the binary16 range only draw a WARNING:
  // they are stored cut (toward zero, or to infinity).
  bool Compatible(const Fst<A>& fst) const;

  // "low_order_" and the byte widths of the input label, output label,
  // weight and state fields.
  static const std::string& Type() {
    static const std::string* const type = new std::string(
        StrCat("low_order_", static_cast<int32_t>(sizeof(CompactILabel)),
               static_cast<int32_t>(sizeof(CompactOLabel)),
               static_cast<int32_t>(sizeof(CompactWeight)),
               static_cast<int32_t>(sizeof(CompactStateId))));
    return *type;
  }

  bool Write(std::ostream& strm) const {
    (void)strm;
    return true;
  }
  static LowOrderCompactor* Read(std::istream& strm) {
    (void)strm;
    return new LowOrderCompactor;
  }
};

// The one instance of the program, instantiated in low_order_compact_fst.cc.
using StdLowOrderCompactor =
    LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>;
extern template class LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t,
                                        uint32_t>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOW_ORDER_COMPACTOR_H_
