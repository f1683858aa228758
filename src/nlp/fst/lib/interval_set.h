// Sets of integers held as sorted half-open intervals [begin, end).
//
// A set is normal when its intervals are sorted by begin (ascending; equal
// begins by end, descending), none is empty and none overlaps or touches the
// next. Member() assumes the normal form; Normalize() establishes it.

#ifndef NLP_FST_LIB_INTERVAL_SET_H_
#define NLP_FST_LIB_INTERVAL_SET_H_

#include <algorithm>
#include <vector>

namespace nlp_fst {

template <class T>
class IntervalSet {
 public:
  struct Interval {
    T begin = -1;
    T end = -1;
    Interval() = default;
    Interval(T b, T e) : begin(b), end(e) {}
    bool operator<(const Interval& other) const {
      return begin < other.begin || (begin == other.begin && end > other.end);
    }
    bool operator==(const Interval& other) const {
      return begin == other.begin && end == other.end;
    }
  };

  std::vector<Interval>* MutableIntervals() { return &intervals_; }
  const std::vector<Interval>& Intervals() const { return intervals_; }
  size_t Size() const { return intervals_.size(); }
  // The number of integers covered, -1 while not computed.
  T Count() const { return count_; }

  // Sorts, drops empty intervals and joins overlapping or touching ones.
  void Normalize() {
    std::sort(intervals_.begin(), intervals_.end());
    count_ = 0;
    size_t out = 0;
    for (size_t i = 0; i < intervals_.size(); ++i) {
      Interval& inti = intervals_[i];
      if (inti.begin == inti.end) continue;
      for (size_t j = i + 1; j < intervals_.size(); ++j) {
        const Interval& intj = intervals_[j];
        if (intj.begin > inti.end) break;
        if (intj.end > inti.end) inti.end = intj.end;
        ++i;
      }
      count_ += inti.end - inti.begin;
      intervals_[out++] = inti;
    }
    intervals_.resize(out);
  }

  // Whether the intervals are in the normal form.
  bool IsNormal() const {
    for (size_t i = 0; i < intervals_.size(); ++i) {
      if (intervals_[i].begin >= intervals_[i].end) return false;
      if (i > 0 && intervals_[i].begin <= intervals_[i - 1].end) return false;
    }
    return true;
  }

  bool Member(T value) const {
    const Interval key(value, value);
    auto it = std::lower_bound(intervals_.begin(), intervals_.end(), key);
    if (it == intervals_.begin()) return false;
    --it;
    return it->end > value;
  }

 private:
  std::vector<Interval> intervals_;
  T count_ = -1;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_INTERVAL_SET_H_
