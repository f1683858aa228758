// The partition of state ids.

#include "nlp/fst/lib/partition.h"

#include "nlp/fst/lib/partition-inl.h"

namespace nlp_fst {

template class Partition<int>;

}  // namespace nlp_fst
