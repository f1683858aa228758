// Small FSTs for the tests of the FST library.

#ifndef NLP_FST_LIB_FST_TEST_UTIL_H_
#define NLP_FST_LIB_FST_TEST_UTIL_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace testing {

// One arc of a test FST: from state, input label, output label, weight, to.
struct TestArc {
  int from;
  int ilabel;
  int olabel;
  float weight;
  int to;
};

// A vector FST with nstates states, the given arcs in order, the given final
// weights and start state (-1 for none).
VectorFst<StdArc> MakeFst(
    int nstates, int start, std::initializer_list<TestArc> arcs,
    std::initializer_list<std::pair<int, float>> finals = {});

// A read-only FST that does not know its state count (no "expanded" bit)
// and hands out iterator objects instead of arrays, like a lazily computed
// FST. Its arc iterator keeps the arc it hands out in one buffer that every
// Next() overwrites. It reads through to a vector FST that must outlive it.
class LazyTestFst : public Fst<StdArc> {
 public:
  explicit LazyTestFst(const VectorFst<StdArc>& fst) : fst_(fst) {}

  StateId Start() const override;
  Weight Final(StateId s) const override;
  size_t NumArcs(StateId s) const override;
  size_t NumInputEpsilons(StateId s) const override;
  size_t NumOutputEpsilons(StateId s) const override;
  // The stored word, whatever test says.
  uint64_t Properties(uint64_t mask, bool test) const override;
  const std::string& Type() const override;
  LazyTestFst* Copy(bool safe) const override;
  const SymbolTable* InputSymbols() const override;
  const SymbolTable* OutputSymbols() const override;
  void InitStateIterator(StateIteratorData<StdArc>* data) const override;
  void InitArcIterator(StateId s, ArcIteratorData<StdArc>* data) const override;

  // Sets the stored word (the "expanded" bit is dropped).
  void set_properties(uint64_t props);

 private:
  const VectorFst<StdArc>& fst_;
  uint64_t properties_ = 0;
};

}  // namespace testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FST_TEST_UTIL_H_
