// The shared implementation of the look-ahead FST types (matcher_fst.h): a
// wrapped compact FST plus an optional AddOnPair of label reachability data,
// one for matching on input labels and one for output labels.
//
// File form: an outer FST header (the look-ahead type, arc type
// "standard", start -1, no states or arcs, flags only the alignment bit),
// the add-on magic 0x1a9fd15a, the wrapped FST as its own writer produces
// it, then one byte "add-on present" and, when 1, for each of the two data
// one byte "present" followed by the data (compact_label_reachable_data.h)
// with indices of type A.

#ifndef NLP_FST_LIB_ADD_ON_H_
#define NLP_FST_LIB_ADD_ON_H_

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "nlp/fst/grm_utils/compact_label_reachable_data.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"

namespace nlp_fst {

constexpr int32_t kAddOnMagicNumber = 446681434;  // 0x1a9fd15a

// Two reachability data, either may be null; shared by a plain count.
class AddOnPair {
 public:
  using Data = grm_utils::internal::CompactLabelReachableData;

  // Takes a reference on each data given.
  AddOnPair(Data* first, Data* second);
  ~AddOnPair();

  AddOnPair(const AddOnPair&) = delete;
  AddOnPair& operator=(const AddOnPair&) = delete;

  Data* First() const { return first_; }
  Data* Second() const { return second_; }

  // False when a data does not fit A or the stream failed.
  template <class A>
  bool Write(std::ostream& strm) const;
  // A new pair, or null after an ERROR line.
  template <class A>
  static AddOnPair* Read(std::istream& strm, const std::string& source);

  int RefCount() const { return ref_count_; }
  int IncrRefCount() { return ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

 private:
  Data* first_;
  Data* second_;
  int ref_count_ = 1;
};

inline void ReleaseAddOn(AddOnPair* pair) {
  if (pair != nullptr && pair->DecrRefCount() == 0) delete pair;
}

// F: the wrapped compact FST; A: the index type of the data's file form.
template <class F, class A>
class AddOnImpl : public FstImpl<StdArc> {
 public:
  using Arc = StdArc;
  using StateId = Arc::StateId;
  using Weight = Arc::Weight;

  // Shares fst's implementation and takes a reference on add_on.
  AddOnImpl(const F& fst, const std::string& type, AddOnPair* add_on);
  // A safe copy: shares the wrapped FST and the add-on; its properties lack
  // the expanded and mutable bits.
  AddOnImpl(const AddOnImpl& impl);
  ~AddOnImpl() override;

  StateId Start() const { return fst_.Start(); }
  Weight Final(StateId s) const { return fst_.Final(s); }
  size_t NumArcs(StateId s) const { return fst_.NumArcs(s); }
  size_t NumInputEpsilons(StateId s) const { return fst_.NumInputEpsilons(s); }
  size_t NumOutputEpsilons(StateId s) const {
    return fst_.NumOutputEpsilons(s);
  }
  StateId NumStates() const { return fst_.NumStates(); }

  const F& WrappedFst() const { return fst_; }
  AddOnPair* GetAddOn() const { return add_on_; }
  // Replaces the add-on (a reference is taken on the new one).
  void SetAddOn(AddOnPair* add_on);

  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;
  // A new implementation, or null after an ERROR line.
  static AddOnImpl* Read(std::istream& strm, const FstReadOptions& opts);

 private:
  F fst_;
  AddOnPair* add_on_ = nullptr;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ADD_ON_H_
