// The label-densifying compactor: the element of the low-order compactor
// (low_order_compactor.h) whose label fields hold dense indices instead of
// labels.
//
// Each side keeps an ascending table of the labels that occur on it; a label
// field holds the label's position in its side's table. A transducer with
// few but large labels (word identifiers, say) thus fits 8- or 16-bit label
// fields. The tables are built from two label sets; a compactor read from a
// file has the tables but no index, so it expands elements and cannot
// compact labelled arcs.
//
// The program uses five instances on tropical arcs, a 16-bit weight and a
// 32-bit next state, "low_order_label_densifying_" followed by the byte
// widths of input label, output label, weight and state: 4424, 2224, 2124,
// 1224 and 1124. The element layouts (natural alignment, zero padding):
//
//   4424  weight 0, ilabel 4, olabel 8, nextstate 12, 16 bytes
//   2224  weight 0, ilabel 2, olabel 4, nextstate 8, 12 bytes
//   2124  weight 0, ilabel 2, olabel 4, nextstate 8, 12 bytes
//   1224  weight 0, ilabel 2, olabel 4, nextstate 8, 12 bytes
//   1124  weight 0, ilabel 2, olabel 3, nextstate 4, 8 bytes
//
// Label-table record, ahead of the store's body in a file (little-endian,
// no padding): int32 version 1, int64 n, n int32 input labels, int64 m,
// m int32 output labels.
//
// A 32-bit output index of all ones expands to kNoLabel.

#ifndef NLP_FST_LIB_LABEL_DENSIFYING_COMPACTOR_H_
#define NLP_FST_LIB_LABEL_DENSIFYING_COMPACTOR_H_

#include <sys/types.h>

#include <cstdint>
#include <istream>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "codec/half_float.h"
#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/low_order_compactor.h"

namespace nlp_fst {

template <class A, class CompactILabel, class CompactOLabel,
          class CompactWeight, class CompactStateId>
class LabelDensifyingCompactor {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using LowOrder = LowOrderCompactor<A, CompactILabel, CompactOLabel,
                                     CompactWeight, CompactStateId>;
  using Element = typename LowOrder::Element;

  // The version of the label-table record.
  static constexpr int32_t kFileVersion = 1;

  // Empty tables: compacts only final weights.
  LabelDensifyingCompactor() = default;
  // Tables of the given input and output labels, in ascending order. Sides
  // with more labels than their field can index are accepted; only arcs
  // carrying a label beyond the field's reach do not fit.
  LabelDensifyingCompactor(const std::set<Label>& ilabels,
                           const std::set<Label>& olabels);

  // The element of an arc whose labels are in the tables, or of a final
  // weight given as (kNoLabel, kNoLabel, weight, kNoStateId). A label that
  // is missing or an index or state that does not fit is a broken invariant
  // of the caller (Compatible tells beforehand) and ends the process.
  Element Compact(StateId s, const A& arc) const {
    A dense(arc);
    if (dense.ilabel != kNoLabel)
      dense.ilabel = DenseIndex(ilabel_index_, arc.ilabel);
    if (dense.olabel != kNoLabel)
      dense.olabel = DenseIndex(olabel_index_, arc.olabel);
    return LowOrder().Compact(s, dense);
  }

  // The arc of an element; indices are not compared with the tables (files
  // are checked with ValidElement when they are read).
  A ExpandElement(const Element& e) const {
    const Weight weight(speech::Binary16::ToFloat(e.weight));
    if (e.ilabel == internal::Unsigned<CompactILabel>::kMaxValue) {
      return A(kNoLabel, kNoLabel, weight, kNoStateId);
    }
    const Label olabel =
        WideNoLabel(e.olabel) ? kNoLabel : olabel_table_[e.olabel];
    return A(ilabel_table_[e.ilabel], olabel, weight,
             static_cast<StateId>(e.nextstate));
  }
  A Expand(StateId s, const Element& e, uint32_t f = kArcFlagsValue) const {
    (void)s;
    (void)f;
    return ExpandElement(e);
  }

  // Whether ExpandElement stays inside the tables: a final-weight element,
  // or indices below the tables' sizes (or a 32-bit output index of all
  // ones).
  bool ValidElement(const Element& e) const {
    if (e.ilabel == internal::Unsigned<CompactILabel>::kMaxValue) return true;
    return e.ilabel < ilabel_table_.size() &&
           (e.olabel < olabel_table_.size() || WideNoLabel(e.olabel));
  }

  ssize_t Size() const { return -1; }
  uint64_t Properties() const { return 0; }

  // Whether every arc of fst fits an element: both labels in the tables,
  // their dense indices and the destination within their fields. Logs the
  // first misfit as an ERROR and returns false; weights that binary16 cuts
  // draw a WARNING.
  bool Compatible(const Fst<A>& fst) const;

  // "low_order_label_densifying_" and the four field widths.
  static const std::string& Type();

  // Writes the label-table record; the caller checks the stream.
  bool Write(std::ostream& strm) const;
  // A new compactor with the tables of the record (no index), or null after
  // an ERROR line: a version other than 1, a negative size, or a record cut
  // short. Tables grow with the bytes actually read, whatever the sizes say.
  static LabelDensifyingCompactor* Read(std::istream& strm);

  const std::vector<Label>& InputLabels() const { return ilabel_table_; }
  const std::vector<Label>& OutputLabels() const { return olabel_table_; }

 private:
  static Label DenseIndex(const std::unordered_map<Label, Label>& index,
                          Label label) {
    const auto it = index.find(label);
    CHECK(it != index.end()) << ": label " << label << " not in the table";
    return it->second;
  }
  // A 32-bit output index of all ones stands for kNoLabel.
  static bool WideNoLabel(CompactOLabel olabel) {
    return sizeof(CompactOLabel) == sizeof(uint32_t) &&
           olabel == internal::Unsigned<CompactOLabel>::kMaxValue;
  }
  // Sorts *table and maps each label to its position in *index.
  static void BuildSide(const std::set<Label>& labels,
                        std::vector<Label>* table,
                        std::unordered_map<Label, Label>* index);

  std::vector<Label> ilabel_table_;
  std::unordered_map<Label, Label> ilabel_index_;
  std::vector<Label> olabel_table_;
  std::unordered_map<Label, Label> olabel_index_;
};

// The five instances of the program, instantiated in
// label_densifying_compact_fst.cc.
template <class IL, class OL>
using StdLabelDensifyingCompactor =
    LabelDensifyingCompactor<StdArc, IL, OL, uint16_t, uint32_t>;

extern template class LabelDensifyingCompactor<StdArc, uint32_t, uint32_t,
                                               uint16_t, uint32_t>;
extern template class LabelDensifyingCompactor<StdArc, uint16_t, uint16_t,
                                               uint16_t, uint32_t>;
extern template class LabelDensifyingCompactor<StdArc, uint16_t, uint8_t,
                                               uint16_t, uint32_t>;
extern template class LabelDensifyingCompactor<StdArc, uint8_t, uint16_t,
                                               uint16_t, uint32_t>;
extern template class LabelDensifyingCompactor<StdArc, uint8_t, uint8_t,
                                               uint16_t, uint32_t>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LABEL_DENSIFYING_COMPACTOR_H_
