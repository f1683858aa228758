// The interface of sequential readers of FST archives: a sequence of FSTs
// under string keys, read one entry at a time.
//
//   for (reader->Reset(); !reader->Done(); reader->Next()) {
//     Use(reader->GetKey(), reader->GetFst());
//   }

#ifndef NLP_FST_LIB_FAR_H_
#define NLP_FST_LIB_FAR_H_

#include <string>

#include "nlp/fst/lib/fst.h"

namespace nlp_fst {

enum FarType {
  kArchiveTypeSTTable = 1,  // Entries with an index of offsets at the end.
};

template <class A>
class FarReader {
 public:
  virtual ~FarReader() = default;

  // Back to the first entry, read.
  virtual void Reset() = 0;
  // Whether the current entry's key is `key` (the reader does not move).
  virtual bool Find(const std::string& key) = 0;
  // After the last entry, or after an error.
  virtual bool Done() const = 0;
  // To the next entry, read.
  virtual void Next() = 0;
  virtual const std::string& GetKey() const = 0;
  // The current entry's FST, owned by the reader.
  virtual const Fst<A>* GetFst() const = 0;
  virtual FarType Type() const = 0;
  virtual bool Error() const = 0;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FAR_H_
