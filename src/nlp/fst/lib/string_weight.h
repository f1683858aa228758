// The string semiring: a weight that is a finite sequence of labels, or the
// infinite string (Zero) or the bad string (NoWeight). It is the first
// component of the Gallic weight (gallic_weight.h), which carries a
// transducer's output labels as a weight.
//
//   StringWeight<int, kRestrictedString> w = Times(StringWeight<int,
//       kRestrictedString>(3), StringWeight<int, kRestrictedString>(4));
//   // w is the string 3 4, written "3_4".
//
// The string type decides the sum: the right string adds to the longest
// common suffix, the restricted string adds only equal strings (anything else
// is an error), and the left string has no sum (only Zero is its identity).
//
// A string keeps its first label apart from an array of the others, so a
// string of at most one label owns no heap storage and a longer one owns one
// block (a copy costs one allocation, whatever the length). The first label is
// 0 for the empty string (One), -1 for the infinite string and -2 for the bad
// string; label 0 never stands first in a non-empty string.

#ifndef NLP_FST_LIB_STRING_WEIGHT_H_
#define NLP_FST_LIB_STRING_WEIGHT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

// How string weights add.
enum StringType {
  kLeftString = 0,        // No sum.
  kRightString = 1,       // Longest common suffix.
  kRestrictedString = 2,  // Equal arguments only.
};

// The string type of the reversed weight: left and right swap.
constexpr StringType ReverseStringType(StringType s) {
  return s == kLeftString    ? kRightString
         : s == kRightString ? kLeftString
                             : kRestrictedString;
}

// First labels of the special strings.
constexpr int kStringInfinity = -1;
constexpr int kStringBad = -2;

template <class L, StringType S>
class StringWeightIterator;
template <class L, StringType S>
class StringWeightReverseIterator;

template <class L, StringType S = kLeftString>
class StringWeight {
 public:
  using Label = L;
  using ReverseWeight = StringWeight<L, ReverseStringType(S)>;
  using Iterator = StringWeightIterator<L, S>;
  using ReverseIterator = StringWeightReverseIterator<L, S>;

  static constexpr StringType kType = S;

  // The empty string.
  StringWeight() = default;
  // The string of one label (the infinite and bad strings for -1 and -2).
  explicit StringWeight(Label label) : first_(label) {}
  // The labels of [begin, end) in order.
  template <class Iter>
  StringWeight(Iter begin, Iter end) {
    for (Iter it = begin; it != end; ++it) PushBack(*it);
  }

  static const StringWeight& Zero() {
    static const StringWeight* const zero = new StringWeight(kStringInfinity);
    return *zero;
  }
  static const StringWeight& One() {
    static const StringWeight* const one = new StringWeight();
    return *one;
  }
  static const StringWeight& NoWeight() {
    static const StringWeight* const no_weight = new StringWeight(kStringBad);
    return *no_weight;
  }

  // The type name; only the right string has one.
  static const std::string& Type() {
    static_assert(S == kRightString, "only the right string type is named");
    static const std::string* const type = new std::string("right_string");
    return *type;
  }

  // Everything but the bad string of one label is a member.
  bool Member() const { return Size() != 1 || first_ != kStringBad; }

  // 0 for the empty string; 1 for Zero and NoWeight.
  size_t Size() const { return first_ == 0 ? 0 : rest_.size() + 1; }

  Label FirstLabel() const { return first_; }

  // Appends a label; appending to the empty string makes it the first.
  void PushBack(Label label) {
    if (first_ == 0) {
      first_ = label;
    } else {
      rest_.push_back(label);
    }
  }

  // Puts a label in front (linear in the length).
  void PushFront(Label label) {
    if (first_ != 0) rest_.insert(rest_.begin(), first_);
    first_ = label;
  }

  void Clear() {
    first_ = 0;
    rest_.clear();
  }

  // h = h ^ (h << 1) ^ label over the labels, in 32-bit arithmetic: 0 for
  // the empty string, all ones for Zero.
  size_t Hash() const;

  // Strings have no approximation.
  StringWeight Quantize(float delta = kDelta) const {
    (void)delta;
    return *this;
  }

  // The labels in reverse order, as a weight of the opposite type.
  ReverseWeight Reverse() const;

  // Binary form: int32 size, then the labels in order.
  std::ostream& Write(std::ostream& strm) const;

 private:
  friend class StringWeightIterator<L, S>;
  friend class StringWeightReverseIterator<L, S>;

  Label first_ = 0;
  std::vector<Label> rest_;
};

// Walks the labels of a string weight first to last; nothing for the empty
// string.
template <class L, StringType S>
class StringWeightIterator {
 public:
  explicit StringWeightIterator(const StringWeight<L, S>& w)
      : first_(w.first_), rest_(w.rest_), iter_(w.rest_.begin()) {}

  bool Done() const { return init_ ? first_ == 0 : iter_ == rest_.end(); }
  L Value() const { return init_ ? first_ : *iter_; }
  void Next() {
    if (init_) {
      init_ = false;
    } else {
      ++iter_;
    }
  }

 private:
  const L first_;
  const std::vector<L>& rest_;
  bool init_ = true;
  typename std::vector<L>::const_iterator iter_;
};

// Walks the labels of a string weight last to first; nothing for the empty
// string.
template <class L, StringType S>
class StringWeightReverseIterator {
 public:
  explicit StringWeightReverseIterator(const StringWeight<L, S>& w)
      : first_(w.first_), rest_(w.rest_), iter_(w.rest_.rbegin()) {}

  bool Done() const { return fin_ || first_ == 0; }
  L Value() const { return iter_ == rest_.rend() ? first_ : *iter_; }
  void Next() {
    if (iter_ == rest_.rend()) {
      fin_ = true;
    } else {
      ++iter_;
    }
  }

 private:
  const L first_;
  const std::vector<L>& rest_;
  bool fin_ = false;
  typename std::vector<L>::const_reverse_iterator iter_;
};

template <class L, StringType S>
size_t StringWeight<L, S>::Hash() const {
  uint32_t h = 0;
  for (Iterator iter(*this); !iter.Done(); iter.Next()) {
    h ^= (h << 1) ^ static_cast<uint32_t>(iter.Value());
  }
  return h;
}

template <class L, StringType S>
typename StringWeight<L, S>::ReverseWeight StringWeight<L, S>::Reverse() const {
  ReverseWeight result;
  for (ReverseIterator iter(*this); !iter.Done(); iter.Next()) {
    result.PushBack(iter.Value());
  }
  return result;
}

template <class L, StringType S>
std::ostream& StringWeight<L, S>::Write(std::ostream& strm) const {
  const int32_t size = static_cast<int32_t>(Size());
  WriteRaw(strm, size);
  for (Iterator iter(*this); !iter.Done(); iter.Next()) {
    const int32_t label = iter.Value();
    WriteRaw(strm, label);
  }
  return strm;
}

// Equal sizes and equal labels in order.
template <class L, StringType S>
inline bool operator==(const StringWeight<L, S>& w1,
                       const StringWeight<L, S>& w2) {
  if (w1.Size() != w2.Size()) return false;
  StringWeightIterator<L, S> iter1(w1);
  StringWeightIterator<L, S> iter2(w2);
  for (; !iter1.Done(); iter1.Next(), iter2.Next()) {
    if (iter1.Value() != iter2.Value()) return false;
  }
  return true;
}

template <class L, StringType S>
inline bool operator!=(const StringWeight<L, S>& w1,
                       const StringWeight<L, S>& w2) {
  return !(w1 == w2);
}

// Strings have no approximation: approximate equality is equality.
template <class L, StringType S>
inline bool NearlyEqual(const StringWeight<L, S>& w1,
                        const StringWeight<L, S>& w2, float delta = kDelta) {
  (void)delta;
  return w1 == w2;
}

// Text form: "Infinity", "BadString", "Epsilon", or the labels joined by
// "_" (3_14_7), decided by the first label.
template <class L, StringType S>
std::ostream& operator<<(std::ostream& strm, const StringWeight<L, S>& w) {
  const L first = w.FirstLabel();
  if (first == kStringInfinity) return strm << "Infinity";
  if (first == kStringBad) return strm << "BadString";
  if (first == 0) return strm << "Epsilon";
  bool sep = false;
  for (StringWeightIterator<L, S> iter(w); !iter.Done(); iter.Next()) {
    if (sep) strm << '_';
    strm << iter.Value();
    sep = true;
  }
  return strm;
}

// Concatenation: w1 followed by w2.
template <class L, StringType S>
inline StringWeight<L, S> Times(const StringWeight<L, S>& w1,
                                const StringWeight<L, S>& w2) {
  using Weight = StringWeight<L, S>;
  if (!w1.Member() || !w2.Member()) return Weight::NoWeight();
  if (w1 == Weight::Zero() || w2 == Weight::Zero()) return Weight::Zero();
  Weight result(w1);
  for (StringWeightIterator<L, S> iter(w2); !iter.Done(); iter.Next()) {
    result.PushBack(iter.Value());
  }
  return result;
}

namespace internal {

// w1 without its first Size(w2) labels; the labels of w2 are not compared
// (callers divide by a prefix they computed).
template <class L, StringType S>
StringWeight<L, S> DivideLeft(const StringWeight<L, S>& w1,
                              const StringWeight<L, S>& w2) {
  using Weight = StringWeight<L, S>;
  if (!w1.Member() || !w2.Member()) return Weight::NoWeight();
  if (w2 == Weight::Zero()) return Weight(kStringBad);
  if (w1 == Weight::Zero()) return Weight::Zero();
  Weight result;
  const size_t n = w2.Size();
  size_t i = 0;
  for (StringWeightIterator<L, S> iter(w1); !iter.Done(); iter.Next(), ++i) {
    if (i >= n) result.PushBack(iter.Value());
  }
  return result;
}

// The bad string after an error line, for the divisions that no caller
// asks for.
template <class L, StringType S>
StringWeight<L, S> DivideUndefined(DivideType type) {
  FSTERROR() << "StringWeight::Divide: only left division of left and "
                "restricted strings is defined (type "
             << static_cast<int>(type) << ", string type "
             << static_cast<int>(S) << ")";
  return StringWeight<L, S>::NoWeight();
}

// The sum's cases that every string type shares: a non-member gives
// NoWeight, Zero is the identity. True when *result is settled.
template <class L, StringType S>
bool PlusTrivial(const StringWeight<L, S>& w1, const StringWeight<L, S>& w2,
                 StringWeight<L, S>* result) {
  using Weight = StringWeight<L, S>;
  if (!w1.Member() || !w2.Member()) {
    *result = Weight::NoWeight();
  } else if (w1 == Weight::Zero()) {
    *result = w2;
  } else if (w2 == Weight::Zero()) {
    *result = w1;
  } else {
    return false;
  }
  return true;
}

}  // namespace internal

// Left division: w1 without the first Size(w2) labels. Dividing by Zero
// gives the bad string.
template <class L>
inline StringWeight<L, kLeftString> Divide(
    const StringWeight<L, kLeftString>& w1,
    const StringWeight<L, kLeftString>& w2, DivideType type) {
  if (type != DIVIDE_LEFT) {
    return internal::DivideUndefined<L, kLeftString>(type);
  }
  return internal::DivideLeft(w1, w2);
}

template <class L>
inline StringWeight<L, kRestrictedString> Divide(
    const StringWeight<L, kRestrictedString>& w1,
    const StringWeight<L, kRestrictedString>& w2, DivideType type) {
  if (type != DIVIDE_LEFT) {
    return internal::DivideUndefined<L, kRestrictedString>(type);
  }
  return internal::DivideLeft(w1, w2);
}

// Right strings are never divided: an error line and NoWeight.
template <class L>
inline StringWeight<L, kRightString> Divide(
    const StringWeight<L, kRightString>& w1,
    const StringWeight<L, kRightString>& w2, DivideType type) {
  (void)w1;
  (void)w2;
  return internal::DivideUndefined<L, kRightString>(type);
}

// Left strings have no sum: Zero is the identity; two other strings give an
// error line and NoWeight.
template <class L>
inline StringWeight<L, kLeftString> Plus(
    const StringWeight<L, kLeftString>& w1,
    const StringWeight<L, kLeftString>& w2) {
  StringWeight<L, kLeftString> result;
  if (internal::PlusTrivial(w1, w2, &result)) return result;
  FSTERROR() << "StringWeight::Plus: left string weights have no sum w1 = "
             << w1 << " w2 = " << w2;
  return StringWeight<L, kLeftString>::NoWeight();
}

// The longest common suffix.
template <class L>
inline StringWeight<L, kRightString> Plus(
    const StringWeight<L, kRightString>& w1,
    const StringWeight<L, kRightString>& w2) {
  StringWeight<L, kRightString> result;
  if (internal::PlusTrivial(w1, w2, &result)) return result;
  // Measure the common suffix from the ends, then copy it in order.
  size_t common = 0;
  StringWeightReverseIterator<L, kRightString> iter1(w1);
  StringWeightReverseIterator<L, kRightString> iter2(w2);
  for (; !iter1.Done() && !iter2.Done() && iter1.Value() == iter2.Value();
       iter1.Next(), iter2.Next()) {
    ++common;
  }
  size_t i = 0;
  const size_t skip = w1.Size() - common;
  for (StringWeightIterator<L, kRightString> iter(w1); !iter.Done();
       iter.Next(), ++i) {
    if (i >= skip) result.PushBack(iter.Value());
  }
  return result;
}

// Defined for equal arguments (and Zero); unequal ones are an error: an
// FST whose output is not a function of its input.
template <class L>
inline StringWeight<L, kRestrictedString> Plus(
    const StringWeight<L, kRestrictedString>& w1,
    const StringWeight<L, kRestrictedString>& w2) {
  StringWeight<L, kRestrictedString> result;
  if (internal::PlusTrivial(w1, w2, &result)) return result;
  if (w1 == w2) return w1;
  FSTERROR() << "StringWeight::Plus: unequal arguments "
             << "(non-functional FST?)"
             << " w1 = " << w1 << " w2 = " << w2;
  return StringWeight<L, kRestrictedString>::NoWeight();
}

// Factors a string into its first label and the rest.
template <class L, StringType S>
class StringFactor {
 public:
  using Weight = StringWeight<L, S>;

  explicit StringFactor(const Weight& weight) : weight_(weight) {}

  // (first label, rest); Times of the two is the weight.
  std::pair<Weight, Weight> Value() const {
    StringWeightIterator<L, S> iter(weight_);
    Weight w1(weight_.FirstLabel());
    Weight w2;
    for (iter.Next(); !iter.Done(); iter.Next()) w2.PushBack(iter.Value());
    return std::make_pair(w1, w2);
  }

 private:
  const Weight weight_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STRING_WEIGHT_H_
