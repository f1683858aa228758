// Template bodies of the entry-id table (bi_table.h).

#ifndef NLP_FST_LIB_BI_TABLE_INL_H_
#define NLP_FST_LIB_BI_TABLE_INL_H_

#include "nlp/fst/lib/bi_table.h"

namespace nlp_fst {

// The hash and equality functors hold this table's address and read its entries through it.
template <class I, class T, class H, class E>
CompactHashBiTable<I, T, H, E>::CompactHashBiTable()
    : keys_(0, HashFunc(this), HashEqual(this), PoolAllocator<I>()) {}

// The set is rebuilt rather than copied, because a copied set's functors would still point at the
// source table.
template <class I, class T, class H, class E>
CompactHashBiTable<I, T, H, E>::CompactHashBiTable(
    const CompactHashBiTable& table)
    : hash_(table.hash_),
      equal_(table.equal_),
      keys_(table.keys_.size(), HashFunc(this), HashEqual(this),
            PoolAllocator<I>()),
      id2entry_(table.id2entry_) {
  // The new set hashes through this table's entries, equal to the source's.
  for (const I key : table.keys_) keys_.insert(key);
}

template <class I, class T, class H, class E>
I CompactHashBiTable<I, T, H, E>::FindId(const T& entry, bool insert) {
  // Lets the set hash and compare the entry being looked up through kCurrentKey, without copying
  // it.
  current_entry_ = &entry;
  const auto it = keys_.find(kCurrentKey);
  if (it != keys_.end()) {
    current_entry_ = nullptr;
    return *it;
  }
  if (!insert) {
    current_entry_ = nullptr;
    return -1;
  }
  // New ids are dense in insertion order: the first distinct entry gets 0, the next 1, and a
  // repeat of the first returns 0. The entry is stored before insert because hashing the new key
  // reads id2entry_[key].
  const I key = static_cast<I>(id2entry_.size());
  id2entry_.push_back(entry);
  keys_.insert(key);
  current_entry_ = nullptr;
  return key;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_BI_TABLE_INL_H_
