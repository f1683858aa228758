// Shortest distance over the tropical arc and, for reverse mode, over its
// reverse; the distances to the final states of left Gallic FSTs, over
// their reverse, for weight pushing.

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
template void ShortestDistance(
    const Fst<ReverseLeftGallicArc>&, std::vector<RightGallicWeight>*,
    const ShortestDistanceOptions<ReverseLeftGallicArc, AutoQueue,
                                  AnyArcFilter<ReverseLeftGallicArc>>&);
template void internal::ReverseShortestDistance(const Fst<LeftGallicArc>&,
                                                std::vector<LeftGallicWeight>*,
                                                float);

}  // namespace nlp_fst
