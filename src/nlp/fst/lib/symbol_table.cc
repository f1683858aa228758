/*
 * Implements symbol tables that map byte-string symbols to int64 keys. SymbolTableImpl stores
 * symbols in insertion order in a DenseSymbolMap, an open-addressing hash table from symbol to
 * position. Entries whose key equals their position form a dense prefix that needs no map, and
 * every later entry keeps its key in index_to_key_ and key_to_index_. SymbolTable handles share
 * one reference-counted implementation: Copy adds a reference, and each mutating call first runs
 * MutateCheck so that a shared implementation is cloned before it changes. Binary and text readers
 * and writers build or walk tables entry by entry, and check sums are rebuilt lazily after a
 * change marks them stale.
 */
#include "nlp/fst/lib/symbol_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/symbol_table_impl.h"
#include "nlp/fst/lib/util.h"

namespace nlp_fst {
namespace {

// Write puts this value first, and Read consumes these four bytes before the name.
constexpr int32_t kSymbolTableMagicNumber = 0x7eb2fb74;

// Longest text line the reader takes, without its newline.
constexpr size_t kLineLen = 8096;

// Integers of the binary form are little-endian.
template <typename T>
void WriteInt(std::ostream& strm, T value) {
  using U = std::make_unsigned_t<T>;
  // Working on the unsigned type makes the right shift logical, so an int32 of -1 is written as
  // four 0xff bytes.
  U bits = static_cast<U>(value);
  char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) {
    bytes[i] = static_cast<char>(bits & 0xff);
    bits = static_cast<U>(bits >> 8);
  }
  strm.write(bytes, sizeof(T));
}

template <typename T>
bool ReadInt(std::istream& strm, T* value) {
  using U = std::make_unsigned_t<T>;
  unsigned char bytes[sizeof(T)];
  if (!strm.read(reinterpret_cast<char*>(bytes), sizeof(T))) return false;
  U bits = 0;
  // Bytes are combined from the last, most significant one down to the first; for example, the
  // bytes 01 02 00 00 give 0x0201 = 513.
  for (size_t i = sizeof(T); i > 0; --i) {
    bits = static_cast<U>((bits << 8) | bytes[i - 1]);
  }
  *value = static_cast<T>(bits);
  return true;
}

void WriteString(std::ostream& strm, const std::string& s) {
  WriteInt<int32_t>(strm, static_cast<int32_t>(s.size()));
  strm.write(s.data(), static_cast<std::streamsize>(s.size()));
}

// Reads an int32 byte count and the bytes. The string grows only as bytes
// actually arrive, so a corrupt count cannot make it reserve memory that
// the stream does not hold.
bool ReadString(std::istream& strm, std::string* s) {
  int32_t size;
  // A negative count is rejected outright rather than converted to a huge size_t.
  if (!ReadInt(strm, &size) || size < 0) return false;
  constexpr size_t kChunk = 1 << 16;
  s->clear();
  size_t remaining = static_cast<size_t>(size);
  while (remaining > 0) {
    // The string grows by at most 65536 bytes per read. A count of 100000 over a short stream
    // therefore fails after the first chunk rather than allocating everything up front.
    const size_t chunk = std::min(remaining, kChunk);
    const size_t old_size = s->size();
    s->resize(old_size + chunk);
    if (!strm.read(&(*s)[old_size], static_cast<std::streamsize>(chunk))) {
      return false;
    }
    remaining -= chunk;
  }
  return true;
}

}  // namespace

namespace internal {

// The slot count stays a power of two, so masking with slot_mask_ replaces a modulo; starting from
// 16 slots, the mask is 15.
DenseSymbolMap::DenseSymbolMap() : slots_(16, kEmptySlot), slot_mask_(15) {}

uint32_t DenseSymbolMap::Hash(const std::string& symbol) {
  // FNV-1a over the bytes, each sign-extended first.
  uint32_t hash = 2166136261u;
  for (char c : symbol) {
    // Because of the sign extension, a byte of 0x80 or above is XORed in as 0xffffff80 and up, not
    // as the plain byte.
    hash ^= static_cast<uint32_t>(
        static_cast<int32_t>(static_cast<signed char>(c)));
    hash *= 16777619u;
  }
  return hash;
}

// Linear probing stops at the slot holding `symbol` or at the first empty slot. InsertOrFind keeps
// at most three quarters of the slots full, so an empty slot always ends the loop.
size_t DenseSymbolMap::Probe(const std::string& symbol) const {
  size_t slot = Hash(symbol) & slot_mask_;
  while (slots_[slot] != kEmptySlot &&
         strings_[static_cast<size_t>(slots_[slot])] != symbol) {
    slot = (slot + 1) & slot_mask_;
  }
  return slot;
}

// Positions are reinserted in order without comparing strings, since stored symbols are distinct.
void DenseSymbolMap::Rehash(size_t num_slots) {
  slots_.assign(num_slots, kEmptySlot);
  slot_mask_ = num_slots - 1;
  for (size_t pos = 0; pos < strings_.size(); ++pos) {
    size_t slot = Hash(strings_[pos]) & slot_mask_;
    while (slots_[slot] != kEmptySlot) slot = (slot + 1) & slot_mask_;
    slots_[slot] = static_cast<int64_t>(pos);
  }
}

// Returns the slot's content: the symbol's position, or kEmptySlot when the probe ends on an empty
// slot.
int64_t DenseSymbolMap::Find(const std::string& symbol) const {
  return slots_[Probe(symbol)];
}

std::pair<int64_t, bool> DenseSymbolMap::InsertOrFind(
    const std::string& symbol) {
  // Growth happens before probing so that the new entry always finds an empty slot. For example,
  // with 16 slots and 12 symbols stored, the next call first doubles to 32.
  if (static_cast<float>(strings_.size()) >=
      0.75f * static_cast<float>(slots_.size())) {
    Rehash(slots_.size() * 2);
  }
  const size_t slot = Probe(symbol);
  if (slots_[slot] != kEmptySlot) return {slots_[slot], true};
  const int64_t pos = static_cast<int64_t>(strings_.size());
  slots_[slot] = pos;
  strings_.push_back(symbol);
  return {pos, false};
}

}  // namespace internal

// ---------------------------------------------------------------------------
// SymbolTableImpl

SymbolTableImpl::SymbolTableImpl(const std::string& name) : name_(name) {}

// Data members are copied, but the reference count and the cached check sums are not taken from
// `other`.
SymbolTableImpl::SymbolTableImpl(const SymbolTableImpl& other)
    : name_(other.name_),
      available_key_(other.available_key_),
      num_dense_keys_(other.num_dense_keys_),
      symbol_map_(other.symbol_map_),
      index_to_key_(other.index_to_key_),
      key_to_index_(other.key_to_index_) {}

int64_t SymbolTableImpl::AddSymbol(const std::string& symbol, int64_t key) {
  // The kNoSymbol key is never stored, so AddSymbol(symbol, -1) returns -1 and leaves the table
  // unchanged.
  if (key == SymbolTable::kNoSymbol) return key;
  const std::pair<int64_t, bool> found = symbol_map_.InsertOrFind(symbol);
  const int64_t pos = found.first;
  if (found.second) {
    const int64_t existing = GetNthKey(pos);
    // A different key for a present symbol is only logged at verbose level 1; the caller sees the
    // old key in the return value.
    if (existing != key) {
      VLOG(1) << "SymbolTable::AddSymbol: symbol = " << symbol
              << " already in symbol_map_ with key = " << existing
              << " but supplied new key = " << key << " (ignoring new key)";
    }
    return existing;
  }
  // Keys 0, 1, 2 given to the first three symbols stay dense, leaving num_dense_keys_ at 3. Key 10
  // at position 3 then sets index_to_key_[0] = 10 and key_to_index_[10] = 3. After one sparse
  // entry, every later position exceeds num_dense_keys_, so all later entries are sparse.
  if (key == pos && key == num_dense_keys_) {
    ++num_dense_keys_;
  } else {
    index_to_key_.push_back(key);
    key_to_index_[key] = pos;
  }
  if (key >= available_key_) {
    // The largest key leaves no room above it; the available key stays there
    // rather than overflowing.
    available_key_ = key == INT64_MAX ? key : key + 1;
  }
  // Any new symbol invalidates both cached check sums.
  check_sums_current_ = false;
  return key;
}

std::string SymbolTableImpl::Find(int64_t key) const {
  int64_t pos;
  // A dense key is its own position; any other key needs the map, and an absent key yields the
  // empty string.
  if (key >= 0 && key < num_dense_keys_) {
    pos = key;
  } else {
    auto it = key_to_index_.find(key);
    if (it == key_to_index_.end()) return "";
    pos = it->second;
  }
  if (pos < 0 || static_cast<size_t>(pos) >= symbol_map_.size()) return "";
  return symbol_map_.GetSymbol(static_cast<size_t>(pos));
}

int64_t SymbolTableImpl::Find(const std::string& symbol) const {
  const int64_t pos = symbol_map_.Find(symbol);
  if (pos == SymbolTable::kNoSymbol) return pos;
  // Positions below num_dense_keys_ are their own keys, and later positions index index_to_key_
  // after subtracting the dense count.
  if (pos < num_dense_keys_) return pos;
  return index_to_key_[static_cast<size_t>(pos - num_dense_keys_)];
}

int64_t SymbolTableImpl::GetNthKey(int64_t pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= symbol_map_.size()) {
    return SymbolTable::kNoSymbol;
  }
  if (pos < num_dense_keys_) return pos;
  return index_to_key_[static_cast<size_t>(pos - num_dense_keys_)];
}

namespace {

// XOR-folds bytes into a 32-byte buffer, byte i into buffer[i mod 32].
class CheckSumFold {
 public:
  // count_ carries across Add calls, so the 33rd byte folded in lands on buffer byte 0 again.
  CheckSumFold() : sum_(32, '\0') {}
  void Add(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      sum_[count_ % 32] = static_cast<char>(sum_[count_ % 32] ^ data[i]);
      ++count_;
    }
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
  void Add(char c) { Add(&c, 1); }
  const std::string& sum() const { return sum_; }

 private:
  std::string sum_;
  size_t count_ = 0;
};

}  // namespace

// The plain sum folds each symbol and a NUL in insertion order. The labeled sum folds symbol, tab
// and decimal key with no separator between entries, walking dense keys and then map keys in
// ascending order.
void SymbolTableImpl::MaybeRecomputeCheckSum() const {
  if (check_sums_current_) return;
  CheckSumFold plain;
  for (size_t pos = 0; pos < symbol_map_.size(); ++pos) {
    plain.Add(symbol_map_.GetSymbol(pos));
    plain.Add('\0');
  }
  CheckSumFold labeled;
  for (int64_t key = 0; key < num_dense_keys_; ++key) {
    labeled.Add(symbol_map_.GetSymbol(static_cast<size_t>(key)));
    labeled.Add('\t');
    labeled.Add(std::to_string(key));
  }
  // lower_bound skips map keys below num_dense_keys_, which includes any negative key.
  for (auto it = key_to_index_.lower_bound(num_dense_keys_);
       it != key_to_index_.end(); ++it) {
    labeled.Add(symbol_map_.GetSymbol(static_cast<size_t>(it->second)));
    labeled.Add('\t');
    labeled.Add(std::to_string(it->first));
  }
  check_sum_ = plain.sum();
  labeled_check_sum_ = labeled.sum();
  check_sums_current_ = true;
}

// ---------------------------------------------------------------------------
// SymbolTable

SymbolTableTextOptions::SymbolTableTextOptions()
    : field_separators(FLAGS_fst_field_separator) {}

SymbolTable::SymbolTable(const std::string& name)
    : impl_(new SymbolTableImpl(name)) {}

SymbolTable::~SymbolTable() {
  // The implementation is deleted only when this handle held the last reference.
  if (impl_->DecrRefCount() == 0) delete impl_;
}

void SymbolTable::MutateCheck() {
  // A sole owner changes the implementation in place.
  if (impl_->ref_count() == 1) return;
  // The shared implementation is released first; other handles still hold it, so it remains alive
  // to be cloned on the next line.
  impl_->DecrRefCount();
  impl_ = new SymbolTableImpl(*impl_);
}

SymbolTable* SymbolTable::Copy() const {
  // The new handle shares the implementation, so the count rises before the handle exists.
  impl_->IncrRefCount();
  return new SymbolTable(impl_);
}

int64_t SymbolTable::AddSymbol(const std::string& symbol, int64_t key) {
  MutateCheck();
  return impl_->AddSymbol(symbol, key);
}

int64_t SymbolTable::AddSymbol(const std::string& symbol) {
  MutateCheck();
  return impl_->AddSymbol(symbol);
}

void SymbolTable::AddTable(const SymbolTable& table) {
  MutateCheck();
  // `table` may share this handle's implementation (or be this handle); its
  // size is taken once, and its symbols are all present already then.
  const size_t n = table.NumSymbols();
  for (size_t i = 0; i < n; ++i) {
    // Symbols go through the one-argument AddSymbol, under this table's next available key.
    // MutateCheck already ran once above, so the calls go straight to impl_.
    impl_->AddSymbol(table.Find(table.GetNthKey(static_cast<int>(i))));
  }
}

const std::string& SymbolTable::Name() const { return impl_->name(); }

std::string SymbolTable::CheckSum() const { return impl_->CheckSum(); }

std::string SymbolTable::LabeledCheckSum() const {
  return impl_->LabeledCheckSum();
}

std::string SymbolTable::Find(int64_t key) const { return impl_->Find(key); }

int64_t SymbolTable::Find(const std::string& symbol) const {
  return impl_->Find(symbol);
}

int64_t SymbolTable::Find(const char* symbol) const {
  return impl_->Find(std::string(symbol));
}

int64_t SymbolTable::AvailableKey() const { return impl_->available_key(); }

size_t SymbolTable::NumSymbols() const { return impl_->NumSymbols(); }

int64_t SymbolTable::GetNthKey(int pos) const { return impl_->GetNthKey(pos); }

SymbolTable* SymbolTable::Read(std::istream& strm, const std::string& source) {
  int32_t magic;
  if (!ReadInt(strm, &magic)) {
    LOG(ERROR) << "SymbolTable::Read: read failed";
    return nullptr;
  }
  std::string name;
  int64_t available_key = 0;
  int64_t num_symbols = 0;
  if (!ReadString(strm, &name) || !ReadInt(strm, &available_key) ||
      !ReadInt(strm, &num_symbols)) {
    LOG(ERROR) << "SymbolTable::Read: read failed";
    return nullptr;
  }
  // The count is not trusted for any allocation: entries are read one at a
  // time until the count is reached or the stream runs out.
  std::unique_ptr<SymbolTableImpl> impl(new SymbolTableImpl(name));
  // The stored available key is applied first; AddSymbol may still raise it above the largest key
  // read.
  impl->set_available_key(available_key);
  std::string symbol;
  for (int64_t i = 0; i < num_symbols; ++i) {
    int64_t key;
    if (!ReadString(strm, &symbol) || !ReadInt(strm, &key)) {
      LOG(ERROR) << "SymbolTable::Read: read failed";
      return nullptr;
    }
    if (key < 0) {
      LOG(ERROR) << "SymbolTable::Read: Negative key " << key
                 << " for symbol \"" << symbol << "\": " << source;
      return nullptr;
    }
    // A repeated symbol returns its earlier key. For example, "a" under 3 and then "a" under 5
    // gives 3 rather than 5 and fails the read.
    const int64_t added = impl->AddSymbol(symbol, key);
    if (added != key) {
      LOG(ERROR) << "SymbolTable::Read: Symbol \"" << symbol << "\" given key "
                 << key << " after key " << added << ": " << source;
      return nullptr;
    }
  }
  // Ownership moves from the unique_ptr to the new handle, whose reference is the only one.
  return new SymbolTable(impl.release());
}

bool SymbolTable::Write(std::ostream& strm) const {
  WriteInt(strm, kSymbolTableMagicNumber);
  WriteString(strm, impl_->name());
  WriteInt<int64_t>(strm, impl_->available_key());
  const size_t n = impl_->NumSymbols();
  WriteInt<int64_t>(strm, static_cast<int64_t>(n));
  // Entries go out in insertion order, so Read's AddSymbol calls rebuild the same positions and
  // dense prefix.
  for (size_t pos = 0; pos < n; ++pos) {
    const int64_t key = impl_->GetNthKey(static_cast<int64_t>(pos));
    WriteString(strm, impl_->GetSymbolAt(pos));
    WriteInt<int64_t>(strm, key);
  }
  strm.flush();
  // Stream errors are checked only once, after everything has been written and flushed.
  if (strm.fail()) {
    LOG(ERROR) << "SymbolTable::Write: write failed";
    return false;
  }
  return true;
}

namespace {

// Parses a base-10 int64 that fills the whole of `text`.
bool ParseKey(const char* text, int64_t* key) {
  // errno is cleared so that ERANGE can come only from this strtoll call.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);  // NOLINT
  // An empty text, trailing characters such as the x in "12x", or an out-of-range value all fail.
  if (end == text || *end != '\0' || errno == ERANGE) return false;
  *key = static_cast<int64_t>(value);
  return true;
}

}  // namespace

SymbolTable* SymbolTable::ReadText(const std::string& filename,
                                   const SymbolTableTextOptions& opts) {
  std::ifstream strm(filename, std::ios_base::in);
  if (!strm) {
    LOG(ERROR) << "SymbolTable::ReadText: Can't open file " << filename;
    return nullptr;
  }
  std::unique_ptr<SymbolTableImpl> impl(new SymbolTableImpl(filename));
  // The newline is added as a separator so that it never ends up inside a field.
  const std::string separators = opts.field_separators + "\n";
  std::vector<char> line(kLineLen);
  std::vector<char*> fields;
  int64_t nline = 0;
  // getline stores at most kLineLen - 1 characters and a NUL; a longer line sets failbit and ends
  // the loop.
  while (strm.getline(line.data(), kLineLen)) {
    ++nline;
    // A line holding a NUL byte would be cut short by the splitter.
    if (std::strlen(line.data()) + (strm.eof() ? 0 : 1) !=
        static_cast<size_t>(strm.gcount())) {
      LOG(ERROR) << "SymbolTable::ReadText: NUL byte in line, file = "
                 << filename << ", line = " << nline;
      return nullptr;
    }
    fields.clear();
    SplitToVector(line.data(), separators.c_str(), &fields, true);
    if (fields.empty()) continue;
    if (fields.size() != 2) {
      LOG(ERROR) << "SymbolTable::ReadText: Bad number of columns ("
                 << fields.size() << "), "
                 << "file = " << filename << ", line = " << nline << ":<"
                 << line.data() << ">";
      return nullptr;
    }
    const char* symbol = fields[0];
    const char* value = fields[1];
    int64_t key;
    // Key -1 is refused even when negative keys are allowed, because AddSymbol would not store it.
    if (!ParseKey(value, &key) || (key < 0 && !opts.negative_keys_allowed) ||
        key == kNoSymbol) {
      LOG(ERROR) << "SymbolTable::ReadText: Bad non-negative integer \""
                 << value << "\", "
                 << "file = " << filename << ", line = " << nline;
      return nullptr;
    }
    const int64_t added = impl->AddSymbol(symbol, key);
    // A symbol repeated with another key returns its first key here and fails the read.
    if (added != key) {
      LOG(ERROR) << "SymbolTable::ReadText: Symbol \"" << symbol
                 << "\" given key " << key << " after key " << added
                 << ", file = " << filename << ", line = " << nline;
      return nullptr;
    }
  }
  if (strm.bad() || (strm.fail() && !strm.eof())) {
    // getline fails without reaching the end of the file when the line does
    // not fit the buffer; a table cut short there would be silently wrong.
    LOG(ERROR) << "SymbolTable::ReadText: Line too long or read error, "
               << "file = " << filename << ", line = " << nline + 1;
    return nullptr;
  }
  return new SymbolTable(impl.release());
}

bool SymbolTable::WriteText(std::ostream& strm,
                            const SymbolTableTextOptions& opts) const {
  if (opts.field_separators.empty()) {
    LOG(ERROR) << "Missing required field separator";
    return false;
  }
  bool once_only = false;
  const size_t n = NumSymbols();
  for (size_t i = 0; i < n; ++i) {
    const int64_t key = GetNthKey(static_cast<int>(i));
    // A negative key is still written; only the first one triggers the warning.
    if (key < 0 && !opts.negative_keys_allowed && !once_only) {
      LOG(WARNING) << "Negative symbol table entry when not allowed";
      once_only = true;
    }
    strm << Find(key) << opts.field_separators[0] << key << '\n';
  }
  return true;
}

bool CompatSymbols(const SymbolTable* syms1, const SymbolTable* syms2,
                   bool /*warn*/) {
  if (!FLAGS_fst_compat_symbols) return true;
  if (syms1 == nullptr && syms2 == nullptr) return true;
  if (syms1 != nullptr && syms2 == nullptr) {
    LOG(WARNING)
        << "CompatSymbols: first symbol table present but second missing";
    return false;
  }
  if (syms1 == nullptr && syms2 != nullptr) {
    LOG(WARNING)
        << "CompatSymbols: second symbol table present but first missing";
    return false;
  }
  // The labeled sums are compared, so both the symbols and their keys must agree.
  if (syms1->LabeledCheckSum() == syms2->LabeledCheckSum()) return true;
  LOG(WARNING) << "CompatSymbols: Symbol table check sums do not match";
  return false;
}

}  // namespace nlp_fst
