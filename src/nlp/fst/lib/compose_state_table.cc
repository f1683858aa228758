// The state tables of the system's compositions.

#include "nlp/fst/lib/compose_state_table.h"

#include "nlp/fst/lib/bi_table-inl.h"

namespace nlp_fst {

NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(, CharFilterState)
NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(, ParenFilterState)
NLP_FST_COMPOSE_STATE_TABLE_INSTANCE(, LookAheadFilterState)

}  // namespace nlp_fst
