// The shared implementation behind SymbolTable handles.

#ifndef NLP_FST_LIB_SYMBOL_TABLE_IMPL_H_
#define NLP_FST_LIB_SYMBOL_TABLE_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nlp_fst {
namespace internal {

// The symbols of a table in insertion order, with an open-addressing index
// from symbol to position. The index is kept at most three-quarters full.
class DenseSymbolMap {
 public:
  DenseSymbolMap();

  // The position of `symbol`, or -1.
  int64_t Find(const std::string& symbol) const;

  // Grows the index if the next insertion needs it, then returns the
  // position of `symbol` and whether it was already present; a new symbol
  // is appended at the next position.
  std::pair<int64_t, bool> InsertOrFind(const std::string& symbol);

  const std::string& GetSymbol(size_t pos) const { return strings_[pos]; }
  size_t size() const { return strings_.size(); }
  size_t num_slots() const { return slots_.size(); }

 private:
  static uint32_t Hash(const std::string& symbol);
  // The slot holding `symbol`, or the empty slot where it would go.
  size_t Probe(const std::string& symbol) const;
  void Rehash(size_t num_slots);

  static constexpr int64_t kEmptySlot = -1;
  std::vector<std::string> strings_;
  std::vector<int64_t> slots_;
  uint64_t slot_mask_;
};

}  // namespace internal

class SymbolTableImpl {
 public:
  explicit SymbolTableImpl(const std::string& name);
  // A deep copy with a count of 1 whose check sums are recomputed on demand.
  SymbolTableImpl(const SymbolTableImpl& other);
  SymbolTableImpl& operator=(const SymbolTableImpl&) = delete;

  int64_t AddSymbol(const std::string& symbol, int64_t key);
  int64_t AddSymbol(const std::string& symbol) {
    return AddSymbol(symbol, available_key_);
  }

  std::string Find(int64_t key) const;
  int64_t Find(const std::string& symbol) const;
  int64_t GetNthKey(int64_t pos) const;
  // The symbol at position `pos`, which must be below NumSymbols().
  const std::string& GetSymbolAt(size_t pos) const {
    return symbol_map_.GetSymbol(pos);
  }

  const std::string& name() const { return name_; }
  int64_t available_key() const { return available_key_; }
  void set_available_key(int64_t key) { available_key_ = key; }
  size_t NumSymbols() const { return symbol_map_.size(); }

  const std::string& CheckSum() const {
    MaybeRecomputeCheckSum();
    return check_sum_;
  }
  const std::string& LabeledCheckSum() const {
    MaybeRecomputeCheckSum();
    return labeled_check_sum_;
  }

  int ref_count() const { return ref_count_; }
  void IncrRefCount() { ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

 private:
  void MaybeRecomputeCheckSum() const;

  std::string name_;
  int64_t available_key_ = 0;
  int64_t num_dense_keys_ = 0;
  internal::DenseSymbolMap symbol_map_;
  // Keys of the symbols after the dense run, by position.
  std::vector<int64_t> index_to_key_;
  // Position of the symbol of every key added outside the dense run.
  std::map<int64_t, int64_t> key_to_index_;
  int ref_count_ = 1;
  mutable bool check_sums_current_ = false;
  mutable std::string check_sum_;
  mutable std::string labeled_check_sum_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SYMBOL_TABLE_IMPL_H_
