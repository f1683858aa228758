/*
 * Holds the bodies of CompactLabelReachableData's checked map access, the final-label lookup and
 * the file form. Write and Read are templates on the index width A and are instantiated here for
 * uint8_t, uint16_t and uint32_t only. Write refuses any count, begin or end that A cannot hold
 * before writing it. Read bounds every count by the bytes left in the stream before it loops, and
 * checks each interval's range and each set's normal form. It returns a new object the caller
 * owns, or null.
 */
#include "nlp/fst/grm_utils/compact_label_reachable_data.h"

#include <limits>
#include <memory>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/fst_error.h"

namespace nlp_fst {
namespace grm_utils {
namespace internal {

std::unordered_map<int, int>* CompactLabelReachableData::Label2Index() {
  // The missing data is only logged. The map is returned anyway, and it is empty after a Read with
  // keep flag 0.
  if (!have_) FSTERROR() << "CompactLabelReachableData: no relabeling data";
  return &label2index_;
}

int CompactLabelReachableData::FinalLabel() {
  if (final_label_ == kNoLabel) {
    // emplace leaves an existing kNoLabel entry untouched, so an index already in the map wins;
    // otherwise 0 is entered. The result is cached in final_label_ so later calls skip the lookup.
    final_label_ = label2index_.emplace(kNoLabel, 0).first->second;
  }
  return final_label_;
}

template <class A>
bool CompactLabelReachableData::Write(std::ostream& strm) const {
  // The largest value A can hold, for example 255 for uint8_t, which limits every count and
  // interval bound written below.
  constexpr uint64_t kMax = std::numeric_limits<A>::max();
  WriteRaw(strm, static_cast<uint8_t>(reach_input_ ? 1 : 0));
  WriteRaw(strm, static_cast<uint8_t>(keep_ ? 1 : 0));
  if (keep_) {
    // Each entry takes 8 bytes. The entries come in unordered_map order, so two writes of equal
    // data need not match byte for byte.
    WriteRaw(strm, static_cast<int64_t>(label2index_.size()));
    for (const auto& entry : label2index_) {
      WriteRaw(strm, static_cast<int32_t>(entry.first));
      WriteRaw(strm, static_cast<int32_t>(entry.second));
    }
  }
  // The index of kNoLabel as FinalLabel() would give it, without entering
  // it: writing leaves the data as it was.
  int32_t final_label = final_label_;
  if (final_label == kNoLabel) {
    const auto it = label2index_.find(kNoLabel);
    final_label = it == label2index_.end() ? 0 : it->second;
  }
  WriteRaw(strm, final_label);
  WriteRaw(strm, static_cast<int64_t>(interval_sets_.size()));
  for (const LabelIntervalSet& set : interval_sets_) {
    // Size() is the number of intervals, which is written as the count k. With uint8_t a set of
    // 256 intervals cannot be written.
    if (set.Size() > kMax) {
      FSTERROR() << "Can't fit interval set into an AlphaType.";
      return false;
    }
    WriteRaw(strm, static_cast<A>(set.Size()));
    for (const auto& interval : set.Intervals()) {
      // Negative bounds are refused separately because casting them to uint64_t would wrap to huge
      // values.
      if (interval.begin < 0 || interval.end < 0 ||
          static_cast<uint64_t>(interval.begin) > kMax ||
          static_cast<uint64_t>(interval.end) > kMax) {
        FSTERROR() << "Can't fit interval into an AlphaType: ["
                   << interval.begin << ", " << interval.end << ")";
        return false;
      }
      WriteRaw(strm, static_cast<A>(interval.begin));
      WriteRaw(strm, static_cast<A>(interval.end));
    }
  }
  // A failed WriteRaw earlier leaves the stream failed, so it shows up here as false.
  return static_cast<bool>(strm);
}

template <class A>
CompactLabelReachableData* CompactLabelReachableData::Read(
    std::istream& strm, const std::string& source) {
  // The unique_ptr deletes the partly filled object on every early return.
  std::unique_ptr<CompactLabelReachableData> data(
      new CompactLabelReachableData);
  // The lambda's return type is deduced as std::nullptr_t, which converts to the function's
  // pointer result.
  auto fail = [&source](const char* what) {
    LOG(ERROR) << "CompactLabelReachableData::Read: " << what << ": " << source;
    return nullptr;
  };
  uint8_t reach_input = 0;
  uint8_t keep = 0;
  ReadRaw(strm, &reach_input);
  ReadRaw(strm, &keep);
  if (!strm) return fail("Cut before the flags");
  data->reach_input_ = reach_input != 0;
  data->keep_ = keep != 0;
  // have_ follows keep_, so data read without a map reports that it has no relabeling data.
  data->have_ = data->keep_;
  if (data->keep_) {
    int64_t n = -1;
    ReadRaw(strm, &n);
    const int64_t left = StreamBytesLeft(strm);
    // Each map entry needs 8 bytes, so with 100 bytes left at most 12 entries are allowed. When
    // left is negative this bound is not applied.
    if (!strm || n < 0 || (left >= 0 && n > left / 8)) {
      return fail("Bad label map size");
    }
    for (int64_t i = 0; i < n; ++i) {
      int32_t label = 0;
      int32_t index = 0;
      ReadRaw(strm, &label);
      ReadRaw(strm, &index);
      if (!strm) return fail("Cut in the label map");
      // On a duplicate label, emplace keeps the first index read.
      data->label2index_.emplace(label, index);
    }
  }
  int32_t final_label = 0;
  int64_t nsets = -1;
  ReadRaw(strm, &final_label);
  ReadRaw(strm, &nsets);
  const int64_t left = StreamBytesLeft(strm);
  // Each set needs at least its count field, so with uint16_t and 10 bytes left at most 5 sets are
  // allowed.
  if (!strm || nsets < 0 ||
      (left >= 0 && nsets > left / static_cast<int64_t>(sizeof(A)))) {
    return fail("Bad number of interval sets");
  }
  // The final label index is stored as read, even when no map was read.
  data->final_label_ = final_label;
  for (int64_t s = 0; s < nsets; ++s) {
    A count = 0;
    ReadRaw(strm, &count);
    if (!strm) return fail("Cut in the interval sets");
    data->interval_sets_.emplace_back();
    auto* intervals = data->interval_sets_.back().MutableIntervals();
    // A 64-bit counter compares with any width of A without wrapping.
    for (uint64_t i = 0; i < count; ++i) {
      A begin = 0;
      A end = 0;
      ReadRaw(strm, &begin);
      ReadRaw(strm, &end);
      if (!strm) return fail("Cut in the interval sets");
      // Bounds above the largest int cannot be stored in memory, so a uint32_t begin of 3000000000
      // is refused.
      if (static_cast<uint64_t>(begin) >
              static_cast<uint64_t>(std::numeric_limits<int>::max()) ||
          static_cast<uint64_t>(end) >
              static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        return fail("Interval out of range");
      }
      intervals->emplace_back(static_cast<int>(begin), static_cast<int>(end));
    }
    // Normal form is checked only after the whole set has been read.
    if (!data->interval_sets_.back().IsNormal()) {
      return fail("Interval set not in normal form");
    }
  }
  // The object leaves with the reference count of 1 it was constructed with.
  return data.release();
}

// The header declares these widths extern, so they are the only ones that link.
template bool CompactLabelReachableData::Write<uint8_t>(std::ostream&) const;
template bool CompactLabelReachableData::Write<uint16_t>(std::ostream&) const;
template bool CompactLabelReachableData::Write<uint32_t>(std::ostream&) const;
template CompactLabelReachableData* CompactLabelReachableData::Read<uint8_t>(
    std::istream&, const std::string&);
template CompactLabelReachableData* CompactLabelReachableData::Read<uint16_t>(
    std::istream&, const std::string&);
template CompactLabelReachableData* CompactLabelReachableData::Read<uint32_t>(
    std::istream&, const std::string&);

}  // namespace internal
}  // namespace grm_utils
}  // namespace nlp_fst
