// The result of label reachability (nlp/fst/lib/label_reachable.h) as a
// shared, storable object: for each state of a look-ahead FST the label
// indices reachable from it as an interval set, the map from labels to
// indices, and the index of the final label (kNoLabel).
//
// In memory indices are 32-bit whatever the width of the file form; the
// width (uint8_t, uint16_t or uint32_t) is chosen by Write and Read only.
// File form (little-endian, no gaps):
//
//   uint8   reach-input flag: 1 input labels, 0 output labels
//   uint8   keep flag: 1 when the label map follows
//   int64   n, then n x (int32 label, int32 index)    (keep flag 1 only)
//   int32   final label index
//   int64   m, then m sets: count k (A), k x (begin (A), end (A))
//
// Holders share one object through a plain reference count.

#ifndef NLP_FST_GRM_UTILS_COMPACT_LABEL_REACHABLE_DATA_H_
#define NLP_FST_GRM_UTILS_COMPACT_LABEL_REACHABLE_DATA_H_

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "nlp/fst/lib/interval_set.h"

namespace nlp_fst {
namespace grm_utils {
namespace internal {

class CompactLabelReachableData {
 public:
  using Label = int;
  using Index = int;
  using LabelIntervalSet = IntervalSet<int>;

  // Data computed from an FST: keep and have flags set, final label
  // kNoLabel, count 1.
  explicit CompactLabelReachableData(bool reach_input)
      : reach_input_(reach_input), keep_(true), have_(true) {}

  CompactLabelReachableData(const CompactLabelReachableData&) = delete;
  CompactLabelReachableData& operator=(const CompactLabelReachableData&) =
      delete;

  bool ReachInput() const { return reach_input_; }
  bool KeepRelabelData() const { return keep_; }
  bool HaveRelabelData() const { return have_; }

  std::vector<LabelIntervalSet>* MutableIntervalSets() {
    return &interval_sets_;
  }
  const std::vector<LabelIntervalSet>& IntervalSets() const {
    return interval_sets_;
  }

  // The label-to-index map for reading and changing. Without relabeling
  // data (read with keep flag 0) logs an ERROR line first; the (empty) map
  // is returned all the same.
  std::unordered_map<Label, Index>* Label2Index();
  // The map, without the relabeling-data check.
  std::unordered_map<Label, Index>* RawLabel2Index() { return &label2index_; }

  // The index of kNoLabel, entered with index 0 when the map lacks it.
  Label FinalLabel();

  int RefCount() const { return ref_count_; }
  int IncrRefCount() { return ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

  // Writes the file form with indices of type A. False after an ERROR line
  // for a count, begin or end that A cannot hold, or a failed stream.
  template <class A>
  bool Write(std::ostream& strm) const;
  // A new data (count 1) read with indices of type A, or null after an
  // ERROR line: a stream that ends early, a count beyond the bytes left, or
  // an interval set that is not in the normal form.
  template <class A>
  static CompactLabelReachableData* Read(std::istream& strm,
                                         const std::string& source);

 private:
  CompactLabelReachableData() = default;

  bool reach_input_ = false;
  bool keep_ = false;
  bool have_ = false;
  Label final_label_ = -1;
  int ref_count_ = 1;
  std::unordered_map<Label, Index> label2index_;
  std::vector<LabelIntervalSet> interval_sets_;
};

// Drops one reference to data (when not null), destroying it at count 0.
inline void ReleaseData(CompactLabelReachableData* data) {
  if (data != nullptr && data->DecrRefCount() == 0) delete data;
}

extern template bool CompactLabelReachableData::Write<uint8_t>(
    std::ostream&) const;
extern template bool CompactLabelReachableData::Write<uint16_t>(
    std::ostream&) const;
extern template bool CompactLabelReachableData::Write<uint32_t>(
    std::ostream&) const;
extern template CompactLabelReachableData*
CompactLabelReachableData::Read<uint8_t>(std::istream&, const std::string&);
extern template CompactLabelReachableData*
CompactLabelReachableData::Read<uint16_t>(std::istream&, const std::string&);
extern template CompactLabelReachableData*
CompactLabelReachableData::Read<uint32_t>(std::istream&, const std::string&);

}  // namespace internal
}  // namespace grm_utils
}  // namespace nlp_fst

#endif  // NLP_FST_GRM_UTILS_COMPACT_LABEL_REACHABLE_DATA_H_
