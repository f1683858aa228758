// The default store of compact FSTs (compact_fst.h): every element of the
// FST in one flat array and, for compactors whose element count varies by
// state, an index of nstates + 1 entries (entry s is the position of state
// s's first element, the last entry the number of elements).
//
// Its part of a file is the memory image of the two arrays, each preceded in
// aligned files by zero padding to the next multiple of 16 of the stream
// position:
//
//   [padding] index: nstates + 1 unsigned entries   (variable size only)
//   [padding] elements: ncompacts compactor elements
//
// so a grammar is read with one bulk read per array, or used in place from a
// mapping of the file (read mode "map"). The counts come from the FST header;
// the number of elements is the last index entry, or nstates * Size().
//
// The store never changes after it is built or read; the implementations that
// share it count their references in it, and the last one deletes it.

#ifndef NLP_FST_LIB_DEFAULT_COMPACT_STORE_H_
#define NLP_FST_LIB_DEFAULT_COMPACT_STORE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/mapped_file.h"

namespace nlp_fst {

template <class E, class U>
class DefaultCompactStore {
 public:
  using Element = E;

  // An empty store for compactor: no states, no start state.
  template <class C>
  explicit DefaultCompactStore(const C& compactor);
  // The elements of every state of fst. When the compactor cannot lay fst
  // out (a fixed-size compactor meeting a state with another number of
  // elements), logs the error, sets Error() and holds no states.
  template <class A, class C>
  DefaultCompactStore(const Fst<A>& fst, const C& compactor);
  ~DefaultCompactStore();

  DefaultCompactStore(const DefaultCompactStore&) = delete;
  DefaultCompactStore& operator=(const DefaultCompactStore&) = delete;

  // A new store read after the FST header and the compactor's data, with
  // the counts of hdr (whose aligned flag says whether to skip padding), or
  // null after an ERROR line. The index is checked; the elements are
  // checked by the compact FST.
  template <class C>
  static DefaultCompactStore* Read(std::istream& strm,
                                   const FstReadOptions& opts,
                                   const FstHeader& hdr, const C& compactor);
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;

  int32_t Start() const { return start_; }
  U NumStates() const { return nstates_; }
  U NumArcs() const { return narcs_; }
  U NumCompacts() const { return ncompacts_; }
  U States(ssize_t i) const { return states_[i]; }
  const E& Compacts(size_t i) const { return compacts_[i]; }
  bool Error() const { return error_; }

  int RefCount() const { return ref_count_; }
  int IncrRefCount() { return ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

  static const std::string& Type();

 private:
  DefaultCompactStore() = default;

  // Drops everything built so far: an empty store marked bad.
  void SetBad(ssize_t size);

  MappedFile* states_region_ = nullptr;
  MappedFile* compacts_region_ = nullptr;
  U* states_ = nullptr;
  E* compacts_ = nullptr;
  U nstates_ = 0;
  U ncompacts_ = 0;
  U narcs_ = 0;
  int32_t start_ = kNoStateId;
  int ref_count_ = 1;
  bool error_ = false;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DEFAULT_COMPACT_STORE_H_
