// Symbol tables: maps between symbols (byte strings) and 64-bit keys, the
// labels that FST arcs carry.
//
// A SymbolTable is a handle on a shared, reference-counted implementation:
// Copy() makes a new handle on the same symbols, and a handle copies the
// symbols privately only before it changes them. Tables are read and written
// in a binary form (inside FST files) and a text form (one "symbol<TAB>key"
// line per entry).

#ifndef NLP_FST_LIB_SYMBOL_TABLE_H_
#define NLP_FST_LIB_SYMBOL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace nlp_fst {

class SymbolTableImpl;

// Options of the text form.
struct SymbolTableTextOptions {
  // Takes its separators from the flag fst_field_separator.
  SymbolTableTextOptions();

  // Reading: whether negative keys (other than -1) are accepted. Writing:
  // whether they are written without a warning.
  bool negative_keys_allowed = false;
  // Reading: every character separates fields. Writing: the first character
  // separates symbol and key.
  std::string field_separators;
};

class SymbolTable {
 public:
  // The key of no symbol: never stored, returned by failed lookups.
  static constexpr int64_t kNoSymbol = -1;

  // An empty table with the given name.
  explicit SymbolTable(const std::string& name = "<unspecified>");
  virtual ~SymbolTable();

  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // Reads one table in the binary form from the stream's position. Returns a
  // new table owned by the caller, or null after an ERROR line. `source`
  // names the stream in messages.
  static SymbolTable* Read(std::istream& strm, const std::string& source);

  // Reads the text file `filename`; the table is named after the file.
  // Returns a new table owned by the caller, or null after an ERROR line.
  static SymbolTable* ReadText(
      const std::string& filename,
      const SymbolTableTextOptions& opts = SymbolTableTextOptions());

  // A new handle, owned by the caller, sharing this table's symbols.
  virtual SymbolTable* Copy() const;

  // Adds `symbol` under `key` and returns the key under which the symbol is
  // now found: an existing symbol keeps its key, and the key -1 adds nothing.
  virtual int64_t AddSymbol(const std::string& symbol, int64_t key);
  // Adds `symbol` under AvailableKey().
  virtual int64_t AddSymbol(const std::string& symbol);
  // Adds every symbol of `table`, in its order, under fresh keys of this
  // table (symbols already present keep theirs).
  virtual void AddTable(const SymbolTable& table);

  virtual const std::string& Name() const;
  // Check sums of 32 raw bytes: over the symbols in order, and over every
  // symbol together with its key.
  virtual std::string CheckSum() const;
  virtual std::string LabeledCheckSum() const;

  // Writes the binary form; false after an ERROR line when the stream fails.
  virtual bool Write(std::ostream& strm) const;
  // Writes the text form; false only when `opts` has no separator.
  virtual bool WriteText(std::ostream& strm,
                         const SymbolTableTextOptions& opts) const;

  // The symbol of `key`, or the empty string.
  virtual std::string Find(int64_t key) const;
  // The key of `symbol`, or -1.
  virtual int64_t Find(const std::string& symbol) const;
  virtual int64_t Find(const char* symbol) const;

  // One more than the largest key added; the key AddSymbol(symbol) uses.
  virtual int64_t AvailableKey() const;
  virtual size_t NumSymbols() const;
  // The key of the symbol at position `pos` in insertion order, or -1.
  virtual int64_t GetNthKey(int pos) const;

 private:
  explicit SymbolTable(SymbolTableImpl* impl) : impl_(impl) {}

  // Gives this handle a private implementation before a change.
  void MutateCheck();

  SymbolTableImpl* impl_;
};

// Whether two tables (either may be null) may be joined by an operation:
// true when the flag fst_compat_symbols is off, when both are null, or when
// both are present with equal labeled check sums. Otherwise writes a WARNING
// line and returns false.
bool CompatSymbols(const SymbolTable* syms1, const SymbolTable* syms2,
                   bool warn = true);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SYMBOL_TABLE_H_
