// A two-way table between entries and dense integer ids: FindId gives an
// entry the next id the first time it is shown and the same id afterwards;
// FindEntry gives the entry back for an id. Used for the state tuples of
// composition and, later, of determinization.
//
// The entries live once, in a vector indexed by id; the hash set holds only
// the ids and hashes and compares them through that vector. The reserved id
// kCurrentKey (-1) stands for the entry being looked up, so a lookup needs
// no copy of it. The set's nodes and bucket array come from a pool
// allocator of its own.

#ifndef NLP_FST_LIB_BI_TABLE_H_
#define NLP_FST_LIB_BI_TABLE_H_

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

#include "nlp/fst/lib/memory.h"

namespace nlp_fst {

// I: the id type (signed); T: the entry; H: a functor hashing T; E: a
// functor comparing two T for equality.
template <class I, class T, class H, class E = std::equal_to<T>>
class CompactHashBiTable {
 public:
  CompactHashBiTable();
  // An independent table with the same entries and ids.
  CompactHashBiTable(const CompactHashBiTable& table);
  CompactHashBiTable& operator=(const CompactHashBiTable&) = delete;

  // The id of an entry equal to entry; when there is none, entry is added
  // with the next id when insert is true, and -1 is returned otherwise.
  I FindId(const T& entry, bool insert = true);
  // The entry of id; 0 <= id < Size().
  const T& FindEntry(I id) const { return id2entry_[id]; }
  I Size() const { return static_cast<I>(id2entry_.size()); }

 private:
  static constexpr I kCurrentKey = -1;

  const T& Key2Entry(I key) const {
    return key == kCurrentKey ? *current_entry_ : id2entry_[key];
  }

  class HashFunc {
   public:
    explicit HashFunc(const CompactHashBiTable* table) : table_(table) {}
    size_t operator()(I key) const {
      if (key < kCurrentKey) return 0;
      return static_cast<size_t>(table_->hash_(table_->Key2Entry(key)));
    }

   private:
    const CompactHashBiTable* table_;
  };

  class HashEqual {
   public:
    explicit HashEqual(const CompactHashBiTable* table) : table_(table) {}
    bool operator()(I x, I y) const {
      if (x == y) return true;
      if (x < kCurrentKey || y < kCurrentKey) return false;
      return table_->equal_(table_->Key2Entry(x), table_->Key2Entry(y));
    }

   private:
    const CompactHashBiTable* table_;
  };

  using KeySet = std::unordered_set<I, HashFunc, HashEqual, PoolAllocator<I>>;

  H hash_;
  E equal_;
  KeySet keys_;
  std::vector<T> id2entry_;
  const T* current_entry_ = nullptr;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_BI_TABLE_H_
