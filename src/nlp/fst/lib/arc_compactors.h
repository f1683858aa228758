// The five standard arc compactors of compact FSTs (compact_fst.h).
//
// A compactor turns each arc of a state, and the state's final weight, into a
// small element and back. These keep only what their class of FSTs needs:
//
//   compactor                    element                         bytes  type
//   UnweightedAcceptorCompactor  (label, next state)                 8
//   "unweighted_acceptor" UnweightedCompactor          ((ilabel, olabel), next
//   state)     12  "unweighted" AcceptorCompactor            ((label, weight),
//   next state)      12  "acceptor" WeightedStringCompactor      (label,
//   weight)                     8  "weighted_string" StringCompactor label 4
//   "string"
//
// A final weight becomes the state's first element, with the (input) label
// kNoLabel; it expands to the arc (kNoLabel, kNoLabel, final weight,
// kNoStateId). The string compactors give every state exactly one element and
// store no destination: a state's arc always leads to the next state id.
//
// Elements are plain records of 32-bit fields, the same in memory and in the
// file body (little-endian). A compactor holds no data and reads and writes
// nothing of its own.

#ifndef NLP_FST_LIB_ARC_COMPACTORS_H_
#define NLP_FST_LIB_ARC_COMPACTORS_H_

#include <sys/types.h>

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace internal {

// Whether the FST has every property bit of `mask`, computing the bits it
// does not know yet.
template <class A>
bool HasProperties(const Fst<A>& fst, uint64_t mask) {
  return fst.Properties(mask, true) == mask;
}

}  // namespace internal

template <class A>
class UnweightedAcceptorCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Element = std::pair<Label, StateId>;

  Element Compact(StateId s, const A& arc) const {
    (void)s;
    return Element(arc.ilabel, arc.nextstate);
  }
  A Expand(StateId s, const Element& p, uint32_t f = kArcFlagsValue) const {
    (void)s;
    (void)f;
    return A(p.first, p.first, Weight::One(), p.second);
  }
  ssize_t Size() const { return -1; }
  uint64_t Properties() const { return kAcceptor | kUnweighted; }
  bool Compatible(const Fst<A>& fst) const {
    return internal::HasProperties(fst, Properties());
  }
  static const std::string& Type() {
    static const std::string* const type =
        new std::string("unweighted_acceptor");
    return *type;
  }
  bool Write(std::ostream& strm) const {
    (void)strm;
    return true;
  }
  static UnweightedAcceptorCompactor* Read(std::istream& strm) {
    (void)strm;
    return new UnweightedAcceptorCompactor;
  }
};

template <class A>
class UnweightedCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Element = std::pair<std::pair<Label, Label>, StateId>;

  Element Compact(StateId s, const A& arc) const {
    (void)s;
    return Element(std::make_pair(arc.ilabel, arc.olabel), arc.nextstate);
  }
  A Expand(StateId s, const Element& p, uint32_t f = kArcFlagsValue) const {
    (void)s;
    (void)f;
    return A(p.first.first, p.first.second, Weight::One(), p.second);
  }
  ssize_t Size() const { return -1; }
  uint64_t Properties() const { return kUnweighted; }
  bool Compatible(const Fst<A>& fst) const {
    return internal::HasProperties(fst, Properties());
  }
  static const std::string& Type() {
    static const std::string* const type = new std::string("unweighted");
    return *type;
  }
  bool Write(std::ostream& strm) const {
    (void)strm;
    return true;
  }
  static UnweightedCompactor* Read(std::istream& strm) {
    (void)strm;
    return new UnweightedCompactor;
  }
};

template <class A>
class AcceptorCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Element = std::pair<std::pair<Label, Weight>, StateId>;

  Element Compact(StateId s, const A& arc) const {
    (void)s;
    return Element(std::make_pair(arc.ilabel, arc.weight), arc.nextstate);
  }
  A Expand(StateId s, const Element& p, uint32_t f = kArcFlagsValue) const {
    (void)s;
    (void)f;
    return A(p.first.first, p.first.first, p.first.second, p.second);
  }
  ssize_t Size() const { return -1; }
  uint64_t Properties() const { return kAcceptor; }
  bool Compatible(const Fst<A>& fst) const {
    return internal::HasProperties(fst, Properties());
  }
  static const std::string& Type() {
    static const std::string* const type = new std::string("acceptor");
    return *type;
  }
  bool Write(std::ostream& strm) const {
    (void)strm;
    return true;
  }
  static AcceptorCompactor* Read(std::istream& strm) {
    (void)strm;
    return new AcceptorCompactor;
  }
};

template <class A>
class WeightedStringCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Element = std::pair<Label, Weight>;

  Element Compact(StateId s, const A& arc) const {
    (void)s;
    return Element(arc.ilabel, arc.weight);
  }
  A Expand(StateId s, const Element& p, uint32_t f = kArcFlagsValue) const {
    (void)f;
    return A(p.first, p.first, p.second,
             p.first != kNoLabel ? s + 1 : kNoStateId);
  }
  ssize_t Size() const { return 1; }
  uint64_t Properties() const { return kString | kAcceptor; }
  bool Compatible(const Fst<A>& fst) const {
    return internal::HasProperties(fst, Properties());
  }
  static const std::string& Type() {
    static const std::string* const type = new std::string("weighted_string");
    return *type;
  }
  bool Write(std::ostream& strm) const {
    (void)strm;
    return true;
  }
  static WeightedStringCompactor* Read(std::istream& strm) {
    (void)strm;
    return new WeightedStringCompactor;
  }
};

template <class A>
class StringCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Element = Label;

  Element Compact(StateId s, const A& arc) const {
    (void)s;
    return arc.ilabel;
  }
  A Expand(StateId s, const Element& l, uint32_t f = kArcFlagsValue) const {
    (void)f;
    return A(l, l, Weight::One(), l != kNoLabel ? s + 1 : kNoStateId);
  }
  ssize_t Size() const { return 1; }
  uint64_t Properties() const { return kString | kAcceptor | kUnweighted; }
  bool Compatible(const Fst<A>& fst) const {
    return internal::HasProperties(fst, Properties());
  }
  static const std::string& Type() {
    static const std::string* const type = new std::string("string");
    return *type;
  }
  bool Write(std::ostream& strm) const {
    (void)strm;
    return true;
  }
  static StringCompactor* Read(std::istream& strm) {
    (void)strm;
    return new StringCompactor;
  }
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ARC_COMPACTORS_H_
