// Two small FSTs that every FST type and compactor can hold (labels below
// 255, weights exact in binary16), for the tests of the readers and the fuzz
// seeds.

#ifndef NLP_FST_LIB_SAMPLE_FSTS_FOR_TEST_H_
#define NLP_FST_LIB_SAMPLE_FSTS_FOR_TEST_H_

#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace testing {

// A branching FST with a self-loop, an epsilon and two final states.
template <class A>
VectorFst<A> Branching(bool weighted, bool acceptor) {
  using W = typename A::Weight;
  VectorFst<A> fst;
  for (int s = 0; s < 4; ++s) fst.AddState();
  fst.SetStart(0);
  auto w = [weighted](float v) { return weighted ? W(v) : W::One(); };
  fst.AddArc(0, A(1, acceptor ? 1 : 2, w(0.5F), 1));
  fst.AddArc(0, A(3, 3, w(1.25F), 2));
  fst.AddArc(1, A(0, acceptor ? 0 : 4, w(2.0F), 3));
  fst.AddArc(2, A(5, 5, w(0.75F), 2));
  fst.AddArc(2, A(6, acceptor ? 6 : 7, w(3.0F), 3));
  fst.SetFinal(3, w(0.25F));
  fst.SetFinal(1, W::One());
  return fst;
}

// A linear acceptor: one arc per state, final weight only at the end.
template <class A>
VectorFst<A> Linear(bool weighted) {
  using W = typename A::Weight;
  VectorFst<A> fst;
  for (int s = 0; s < 4; ++s) fst.AddState();
  fst.SetStart(0);
  for (int s = 0; s < 3; ++s) {
    fst.AddArc(s, A(s + 1, s + 1, weighted ? W(0.5F * s) : W::One(), s + 1));
  }
  fst.SetFinal(3, W::One());
  return fst;
}

}  // namespace testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SAMPLE_FSTS_FOR_TEST_H_
