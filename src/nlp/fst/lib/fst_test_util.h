// Small FSTs for the tests of the FST library.

#ifndef NLP_FST_LIB_FST_TEST_UTIL_H_
#define NLP_FST_LIB_FST_TEST_UTIL_H_

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The content of any FST as text: the state count, the start state, then per
// state its final weight, epsilon counts and arcs in order. Two FSTs with the
// same text have the same states, weights and arcs.
template <class A>
std::string Describe(const Fst<A>& fst) {
  std::ostringstream text;
  int nstates = 0;
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    ++nstates;
  }
  text << nstates << " states, start " << fst.Start() << "\n";
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    const typename A::StateId s = siter.Value();
    text << s << ": final " << fst.Final(s).Value() << ", eps "
         << fst.NumInputEpsilons(s) << "/" << fst.NumOutputEpsilons(s) << ", "
         << fst.NumArcs(s) << " arcs:";
    for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const A& arc = aiter.Value();
      text << " " << arc.ilabel << ":" << arc.olabel << "/"
           << arc.weight.Value() << "->" << arc.nextstate;
    }
    text << "\n";
  }
  return text.str();
}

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

// Every successful path of an acyclic FST as the text of its arcs, "i:o"
// each, separated by spaces, in the order a depth-first walk meets them.
template <class A>
void AddPathStrings(const Fst<A>& fst, typename A::StateId s,
                    const std::string& prefix,
                    std::vector<std::string>* paths) {
  if (fst.Final(s) != A::Weight::Zero()) paths->push_back(prefix);
  for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
    const A& arc = aiter.Value();
    AddPathStrings(fst, arc.nextstate,
                   prefix + (prefix.empty() ? "" : " ") +
                       std::to_string(arc.ilabel) + ":" +
                       std::to_string(arc.olabel),
                   paths);
  }
}

template <class A>
std::vector<std::string> PathStrings(const Fst<A>& fst) {
  std::vector<std::string> paths;
  if (fst.Start() != kNoStateId) AddPathStrings(fst, fst.Start(), "", &paths);
  return paths;
}

}  // namespace testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FST_TEST_UTIL_H_
