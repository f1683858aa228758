// Projection: copies one label of every arc onto the other, so that a
// transducer becomes the acceptor of its input or output side.
//
//   ProjectMapper<StdArc> mapper(kProjectOutput);
//   ArcMap(&fst, &mapper);

#ifndef NLP_FST_LIB_PROJECT_H_
#define NLP_FST_LIB_PROJECT_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/derived_properties.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

enum ProjectType : int32_t { kProjectInput = 1, kProjectOutput = 2 };

template <class A>
class ProjectMapper {
 public:
  explicit ProjectMapper(ProjectType type) : type_(type) {}

  A operator()(const A& arc) const {
    const typename A::Label label =
        type_ == kProjectInput ? arc.ilabel : arc.olabel;
    return A(label, label, arc.weight, arc.nextstate);
  }
  // Only the kept side's table survives.
  bool KeepInputSymbols() const { return type_ == kProjectInput; }
  bool KeepOutputSymbols() const { return type_ == kProjectOutput; }
  uint64_t Properties(uint64_t props) const {
    return ProjectProperties(props, type_ == kProjectInput);
  }

 private:
  ProjectType type_;
};

// Instantiated once, in project.cc.
extern template void ArcMap(MutableFst<StdArc>*, ProjectMapper<StdArc>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PROJECT_H_
