/*
 * MakeFst builds a VectorFst state by state. LazyTestFst forwards start, final and arc-count
 * queries to a wrapped VectorFst, but serves states and arcs through heap-allocated iterator
 * objects rather than arrays. Its state iterator counts ids from 0 up to NumStates minus one. Its
 * arc iterator seeks a fresh VectorFst iterator on each move and copies one arc into its buffer.
 * Properties come only from the stored word, which set_properties clears of kExpanded.
 */
#include "nlp/fst/lib/fst_test_util.h"

#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace testing {
namespace {

using StateId = StdArc::StateId;

class StateIter : public StateIteratorBase<StdArc> {
 public:
  explicit StateIter(StateId n) : n_(n) {}

 private:
  bool Done_() const override { return s_ >= n_; }
  StateId Value_() const override { return s_; }
  void Next_() override { ++s_; }
  void Reset_() override { s_ = 0; }

  StateId n_;
  StateId s_ = 0;
};

class ArcIter : public ArcIteratorBase<StdArc> {
 public:
  ArcIter(const VectorFst<StdArc>& fst, StateId s) : fst_(fst), s_(s) {
    Load();
  }

 private:
  // Copies the current arc into the one buffer.
  void Load() {
    // Once i_ reaches NumArcs, the guard skips loading, so arc_ still holds the last arc that was
    // loaded.
    if (i_ < fst_.NumArcs(s_)) {
      ArcIterator<VectorFst<StdArc>> aiter(fst_, s_);
      aiter.Seek(i_);
      arc_ = aiter.Value();
    }
  }
  bool Done_() const override { return i_ >= fst_.NumArcs(s_); }
  const StdArc& Value_() const override { return arc_; }
  void Next_() override {
    ++i_;
    Load();
  }
  size_t Position_() const override { return i_; }
  void Reset_() override {
    i_ = 0;
    Load();
  }
  void Seek_(size_t a) override {
    i_ = a;
    Load();
  }
  // This always reports kArcFlagsValue, and SetFlags_ below ignores every request.
  uint32_t Flags_() const override { return kArcFlagsValue; }
  void SetFlags_(uint32_t, uint32_t) override {}

  const VectorFst<StdArc>& fst_;
  StateId s_;
  size_t i_ = 0;
  StdArc arc_;
};

}  // namespace

VectorFst<StdArc> MakeFst(int nstates, int start,
                          std::initializer_list<TestArc> arcs,
                          std::initializer_list<std::pair<int, float>> finals) {
  VectorFst<StdArc> fst;
  for (int i = 0; i < nstates; ++i) fst.AddState();
  // Passing kNoStateId leaves the FST with no start state.
  if (start != kNoStateId) fst.SetStart(start);
  for (const TestArc& a : arcs) {
    fst.AddArc(a.from, StdArc(a.ilabel, a.olabel, a.weight, a.to));
  }
  for (const auto& f : finals) fst.SetFinal(f.first, f.second);
  return fst;
}

StateId LazyTestFst::Start() const { return fst_.Start(); }
TropicalWeight LazyTestFst::Final(StateId s) const { return fst_.Final(s); }
size_t LazyTestFst::NumArcs(StateId s) const { return fst_.NumArcs(s); }
size_t LazyTestFst::NumInputEpsilons(StateId s) const {
  return fst_.NumInputEpsilons(s);
}
size_t LazyTestFst::NumOutputEpsilons(StateId s) const {
  return fst_.NumOutputEpsilons(s);
}
uint64_t LazyTestFst::Properties(uint64_t mask, bool test) const {
  (void)test;
  return properties_ & mask;
}
const std::string& LazyTestFst::Type() const {
  static const std::string type = "lazy_test";
  return type;
}
// The copy refers to the same underlying VectorFst and keeps the stored property word. safe has no
// effect.
LazyTestFst* LazyTestFst::Copy(bool safe) const {
  (void)safe;
  auto* copy = new LazyTestFst(fst_);
  copy->properties_ = properties_;
  return copy;
}
const SymbolTable* LazyTestFst::InputSymbols() const { return nullptr; }
const SymbolTable* LazyTestFst::OutputSymbols() const { return nullptr; }
void LazyTestFst::InitStateIterator(StateIteratorData<StdArc>* data) const {
  // Each call allocates a new iterator over the state count as it stands at this call.
  data->base = new StateIter(fst_.NumStates());
}
void LazyTestFst::InitArcIterator(StateId s,
                                  ArcIteratorData<StdArc>* data) const {
  data->base = new ArcIter(fst_, s);
}
void LazyTestFst::set_properties(uint64_t props) {
  // For example, set_properties(kExpanded | kAcceptor) stores only kAcceptor, so
  // Properties(kExpanded, ...) returns 0.
  properties_ = props & ~kExpanded;
}

}  // namespace testing
}  // namespace nlp_fst
