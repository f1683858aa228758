// Template body of connect.h.

#ifndef NLP_FST_LIB_CONNECT_INL_H_
#define NLP_FST_LIB_CONNECT_INL_H_

#include <cstdint>
#include <vector>

#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/scc_visitor.h"

namespace nlp_fst {

template <class Arc>
void Connect(MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  // Without a start state nothing is accessible, but deleting every state
  // would destroy an FST still being built; leave it, claiming nothing.
  if (fst->Start() == kNoStateId) return;
  std::vector<bool> access;
  std::vector<bool> coaccess;
  uint64_t props = 0;
  SccVisitor<Arc> visitor(nullptr, &access, &coaccess, &props);
  DfsVisit(*fst, &visitor, AnyArcFilter<Arc>());
  std::vector<StateId> dstates;
  for (StateId s = 0; s < static_cast<StateId>(access.size()); ++s) {
    if (!access[s] || !coaccess[s]) dstates.push_back(s);
  }
  fst->DeleteStates(dstates);
  fst->SetProperties(kAccessible | kCoaccessible, kAccessible | kCoaccessible);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_CONNECT_INL_H_
