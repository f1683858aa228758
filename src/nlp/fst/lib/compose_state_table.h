// The state table of composition: gives every (state of operand 1, state of
// operand 2, filter state) triple a dense state id, in the order the triples
// are first shown, and gives the triple back for an id. The composition's
// cache may forget states; this table never does.

#ifndef NLP_FST_LIB_COMPOSE_STATE_TABLE_H_
#define NLP_FST_LIB_COMPOSE_STATE_TABLE_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/bi_table.h"
#include "nlp/fst/lib/filter_state.h"

namespace nlp_fst {

// A composed state: two operand states and a filter state.
template <class S, class FS>
struct DefaultComposeStateTuple {
  using StateId = S;
  using FilterState = FS;

  DefaultComposeStateTuple() : state_id1(-1), state_id2(-1) {}
  DefaultComposeStateTuple(StateId s1, StateId s2, const FilterState& fs)
      : state_id1(s1), state_id2(s2), filter_state(fs) {}

  bool operator==(const DefaultComposeStateTuple& other) const {
    return state_id1 == other.state_id1 && state_id2 == other.state_id2 &&
           filter_state == other.filter_state;
  }

  StateId state_id1;
  StateId state_id2;
  FilterState filter_state;
};

// state 1 + 7853 * state 2 + 7867 * filter-state hash, wrapping at 32 bits.
template <class T>
struct ComposeHash {
  uint32_t operator()(const T& tuple) const {
    return static_cast<uint32_t>(tuple.state_id1) +
           static_cast<uint32_t>(tuple.state_id2) * 7853U +
           tuple.filter_state.Hash() * 7867U;
  }
};

// A state table over a CompactHashBiTable: FindState adds a tuple when new.
template <class T, class H>
class CompactHashStateTable
    : public CompactHashBiTable<typename T::StateId, T, H> {
 public:
  using StateTuple = T;
  using StateId = typename T::StateId;

  StateId FindState(const T& tuple) { return this->FindId(tuple, true); }
  const T& Tuple(StateId s) const { return this->FindEntry(s); }
  // The table never fails.
  bool Error() const { return false; }
};

// The state table of compositions whose filter state is FS.
template <class A, class FS>
using GenericComposeStateTable = CompactHashStateTable<
    DefaultComposeStateTuple<typename A::StateId, FS>,
    ComposeHash<DefaultComposeStateTuple<typename A::StateId, FS>>>;

// The filter states of the system's compositions: the basic filters, the
// parenthesis filters and the look-ahead stacks.
using CharFilterState = IntegerFilterState<signed char>;
using ParenFilterState =
    PairFilterState<CharFilterState, IntegerFilterState<int>>;
using LookAheadFilterState = PairFilterState<
    PairFilterState<CharFilterState, WeightFilterState<TropicalWeight>>,
    IntegerFilterState<int>>;

// Instantiated once, in compose_state_table.cc.
#define NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(PREFIX, FS) \
  PREFIX template class CompactHashBiTable<              \
      int, DefaultComposeStateTuple<int, FS>,            \
      ComposeHash<DefaultComposeStateTuple<int, FS>>>;
NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(extern, CharFilterState)
NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(extern, ParenFilterState)
NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(extern, LookAheadFilterState)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPOSE_STATE_TABLE_H_
