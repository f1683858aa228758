// The arc mappers between an arc A and the Gallic arc over it: ToGallicMapper
// moves the output label into the weight's string (the result is an
// acceptor), FromGallicMapper moves a string of at most one label back out.
//
//   ToGallicMapper<StdArc, kLeftString> to_gallic;
//   VectorFst<LeftGallicArc> gallic;
//   ArcMap(fst, &gallic, &to_gallic);
//
// Both drop the output symbol table. A final weight is presented to a mapper
// as the arc (0, 0, weight, kNoStateId); a Gallic final weight with an output
// label maps back to such an arc with that label, which ArcMap and ArcMapFst
// route into a superfinal state.

#ifndef NLP_FST_LIB_GALLIC_MAPPERS_H_
#define NLP_FST_LIB_GALLIC_MAPPERS_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/gallic_arc.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

template <class A, StringType S = kLeftString>
class ToGallicMapper {
 public:
  using FromArc = A;
  using ToArc = GallicArc<A, S>;
  using StringW = typename ToArc::Weight::StringW;
  using GWeight = typename ToArc::Weight;

  ToArc operator()(const A& arc) const {
    if (arc.nextstate == kNoStateId) {
      const StringW& string =
          arc.weight == A::Weight::Zero() ? StringW::Zero() : StringW::One();
      return ToArc(0, 0, GWeight(string, arc.weight), kNoStateId);
    }
    const StringW string =
        arc.olabel == 0 ? StringW::One() : StringW(arc.olabel);
    return ToArc(arc.ilabel, arc.ilabel, GWeight(string, arc.weight),
                 arc.nextstate);
  }

  FinalArcAction FinalAction() const { return kNoSuperfinal; }
  bool KeepInputSymbols() const { return true; }
  bool KeepOutputSymbols() const { return false; }

  // An acceptor whose output side is the input side of the source.
  uint64_t Properties(uint64_t props) const {
    uint64_t out = kAcceptor | (props & kError);
    out |=
        props & (kInputDeterministic | kNonInputDeterministic | kInputEpsilons |
                 kNoInputEpsilons | kInputLabelSorted | kNotInputLabelSorted);
    if (props & kInputDeterministic) out |= kOutputDeterministic;
    if (props & kNonInputDeterministic) out |= kNonOutputDeterministic;
    if (props & kInputLabelSorted) out |= kOutputLabelSorted;
    if (props & kNotInputLabelSorted) out |= kNotOutputLabelSorted;
    if (props & kInputEpsilons) out |= kInputOutputEpsilons | kOutputEpsilons;
    if (props & kNoInputEpsilons) {
      out |= kNoInputOutputEpsilons | kNoOutputEpsilons;
    }
    // "cyclic" to "not string": the graph is unchanged.
    out |= props & 0x00003ffc00000000ULL;
    return out;
  }
};

template <class A, StringType S = kLeftString>
class FromGallicMapper {
 public:
  using FromArc = GallicArc<A, S>;
  using ToArc = A;
  using Label = typename A::Label;
  using Weight = typename A::Weight;

  // superfinal_label is the input label of the arcs that carry a final
  // output label into the superfinal state.
  explicit FromGallicMapper(Label superfinal_label = 0)
      : superfinal_label_(superfinal_label) {}

  // A string of more than one label, the infinite or the bad string, or
  // differing labels cannot be represented: an error line, the error flag,
  // and still an arc (a longer string gives output label 0).
  A operator()(const FromArc& arc) {
    if (arc.nextstate == kNoStateId && arc.weight == FromArc::Weight::Zero()) {
      return A(arc.ilabel, 0, Weight::Zero(), kNoStateId);
    }
    const auto& string = arc.weight.Value1();
    const Label label = string.Size() == 1 ? string.FirstLabel() : 0;
    if (label == kStringInfinity || label == kStringBad || string.Size() > 1 ||
        arc.ilabel != arc.olabel) {
      FSTERROR() << "FromGallicMapper: unrepesentable weight";
      error_ = true;
    }
    if (label != 0 && arc.ilabel == 0 && arc.nextstate == kNoStateId) {
      return A(superfinal_label_, label, arc.weight.Value2(), kNoStateId);
    }
    return A(arc.ilabel, label, arc.weight.Value2(), arc.nextstate);
  }

  FinalArcAction FinalAction() const { return kAllowSuperfinal; }
  bool KeepInputSymbols() const { return true; }
  bool KeepOutputSymbols() const { return false; }

  uint64_t Properties(uint64_t props) const {
    constexpr uint64_t kKept = 0x00002ebc21080007ULL;
    return (props & kKept) | (error_ ? kError : 0);
  }

  bool Error() const { return error_; }
  Label SuperfinalLabel() const { return superfinal_label_; }

 private:
  Label superfinal_label_;
  bool error_ = false;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GALLIC_MAPPERS_H_
