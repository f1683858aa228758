// Read-only FSTs that behave as a wrapped compact FST and hand out their
// own matcher built over stored data: the look-ahead grammar types
// (lookahead_fst.h).
//
// MatcherFst<F, M, N, A>: F the wrapped FST, M the matcher (constructed as
// M(fst, match_type, data)), N a class whose static Name() is the type name,
// A the index type of the reachability data in files. InitMatcher(0) gets
// the add-on's first data, any other match type the second; without an
// add-on, or for a null slot, the matcher does not look ahead.

#ifndef NLP_FST_LIB_MATCHER_FST_H_
#define NLP_FST_LIB_MATCHER_FST_H_

#include <istream>
#include <string>

#include "nlp/fst/lib/add_on.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/match_type.h"

namespace nlp_fst {

template <class F, class M, class N, class A>
class MatcherFst : public ImplToExpandedFst<AddOnImpl<F, A>> {
 public:
  using Arc = StdArc;
  using StateId = Arc::StateId;
  using FST = F;
  using Matcher = M;
  using Impl = AddOnImpl<F, A>;

  // An empty FST without add-on; the registry builds one only for its type.
  MatcherFst() : Base(new Impl(F(), N::Name(), nullptr)) {}
  // Takes over the reference of a new implementation.
  explicit MatcherFst(Impl* impl) : Base(impl) {}
  // Shares fst's implementation, or, with safe, a copy of it that still
  // shares the wrapped FST and the data.
  MatcherFst(const MatcherFst& fst, bool safe = false) : Base(fst) {
    if (safe) this->SetImpl(new Impl(*fst.GetImpl()));
  }

  MatcherFst& operator=(const MatcherFst&) = delete;

  MatcherFst* Copy(bool safe = false) const override {
    return new MatcherFst(*this, safe);
  }

  // A new FST read after the header, or null.
  static MatcherFst* Read(std::istream& strm, const FstReadOptions& opts) {
    Impl* impl = Impl::Read(strm, opts);
    return impl != nullptr ? new MatcherFst(impl) : nullptr;
  }
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const override {
    return this->GetImpl()->Write(strm, opts);
  }
  bool Write(const std::string& filename) const override {
    return Fst<Arc>::WriteFile(filename);
  }

  void InitStateIterator(StateIteratorData<Arc>* data) const override {
    this->GetImpl()->WrappedFst().InitStateIterator(data);
  }
  void InitArcIterator(StateId s, ArcIteratorData<Arc>* data) const override {
    this->GetImpl()->WrappedFst().InitArcIterator(s, data);
  }

  M* InitMatcher(MatchType match_type) const override {
    const AddOnPair* pair = this->GetImpl()->GetAddOn();
    typename M::Data* data = nullptr;
    if (pair != nullptr) {
      data = match_type == kMatchInput ? pair->First() : pair->Second();
    }
    return new M(this->GetImpl()->WrappedFst(), match_type, data);
  }

  const F& WrappedFst() const { return this->GetImpl()->WrappedFst(); }
  AddOnPair* GetAddOn() const { return this->GetImpl()->GetAddOn(); }
  Impl* GetMutableImpl() const { return Base::GetMutableImpl(); }

 private:
  using Base = ImplToExpandedFst<Impl>;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MATCHER_FST_H_
