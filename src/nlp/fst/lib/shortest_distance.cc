// Shortest distance over the tropical arc and, for reverse mode, over its
// reverse.

#include "nlp/fst/lib/shortest_distance.h"

#include "nlp/fst/lib/shortest_distance-inl.h"

namespace nlp_fst {

template void ShortestDistance(
    const Fst<StdArc>&, std::vector<TropicalWeight>*,
    const ShortestDistanceOptions<StdArc, AutoQueue, AnyArcFilter<StdArc>>&);
template void ShortestDistance(
    const Fst<StdReverseArc>&, std::vector<TropicalWeight>*,
    const ShortestDistanceOptions<StdReverseArc, AutoQueue,
                                  AnyArcFilter<StdReverseArc>>&);
template void ShortestDistance(const Fst<StdArc>&, std::vector<TropicalWeight>*,
                               bool, float);

}  // namespace nlp_fst
