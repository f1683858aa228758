// The base of lazily computed FSTs that work out a state's arcs all at once:
// the arc queries expand the state on first demand (Derived::Expand(s), which
// pushes the arcs and calls SetArcs) and then answer from the cache.

#ifndef NLP_FST_LIB_EXPANDING_CACHE_IMPL_H_
#define NLP_FST_LIB_EXPANDING_CACHE_IMPL_H_

#include <cstddef>

#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/fst.h"

namespace nlp_fst {
namespace internal {

template <class Derived, class A>
class ExpandingCacheImpl : public CacheImpl<A> {
 public:
  using StateId = typename A::StateId;

  explicit ExpandingCacheImpl(const CacheOptions& opts) : CacheImpl<A>(opts) {}
  // A new, empty cache with impl's collection settings.
  ExpandingCacheImpl(const ExpandingCacheImpl& impl, bool preserve_cache)
      : CacheImpl<A>(impl, preserve_cache) {}

  size_t NumArcs(StateId s) {
    Need(s);
    return CacheImpl<A>::NumArcs(s);
  }
  size_t NumInputEpsilons(StateId s) {
    Need(s);
    return CacheImpl<A>::NumInputEpsilons(s);
  }
  size_t NumOutputEpsilons(StateId s) {
    Need(s);
    return CacheImpl<A>::NumOutputEpsilons(s);
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) {
    Need(s);
    CacheImpl<A>::InitArcIterator(s, data);
  }

 private:
  void Need(StateId s) {
    if (!this->HasArcs(s)) static_cast<Derived*>(this)->Expand(s);
  }
};

}  // namespace internal
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_EXPANDING_CACHE_IMPL_H_
