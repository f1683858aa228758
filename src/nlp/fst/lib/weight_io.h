// The binary form of weights inside FST bodies.
//
// A tropical or log weight is its raw value (4 bytes on float, 8 on double).
// Other weight types write themselves: they provide
//   std::ostream& Write(std::ostream&) const;
//   std::istream& Read(std::istream&);

#ifndef NLP_FST_LIB_WEIGHT_IO_H_
#define NLP_FST_LIB_WEIGHT_IO_H_

#include <istream>
#include <ostream>

#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/float_weight.h"

namespace nlp_fst {

template <class W>
std::ostream& WriteWeight(std::ostream& strm, const W& weight) {
  return weight.Write(strm);
}

template <class W>
std::istream& ReadWeight(std::istream& strm, W* weight) {
  return weight->Read(strm);
}

template <class T>
std::ostream& WriteWeight(std::ostream& strm,
                          const TropicalWeightTpl<T>& weight) {
  return WriteRaw(strm, weight.Value());
}

template <class T>
std::istream& ReadWeight(std::istream& strm, TropicalWeightTpl<T>* weight) {
  T value = T();
  ReadRaw(strm, &value);
  *weight = TropicalWeightTpl<T>(value);
  return strm;
}

template <class T>
std::ostream& WriteWeight(std::ostream& strm, const LogWeightTpl<T>& weight) {
  return WriteRaw(strm, weight.Value());
}

template <class T>
std::istream& ReadWeight(std::istream& strm, LogWeightTpl<T>* weight) {
  T value = T();
  ReadRaw(strm, &value);
  *weight = LogWeightTpl<T>(value);
  return strm;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_WEIGHT_IO_H_
