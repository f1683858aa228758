// Helpers of the compact FST and matcher tests: small vector FSTs on any arc
// type, comparison and byte round trips.

#ifndef NLP_FST_LIB_COMPACT_FST_TEST_UTIL_H_
#define NLP_FST_LIB_COMPACT_FST_TEST_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/shrunk_array_data.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace compact_testing {

// Sets the flag fst_read_mode for the life of the object.
class ScopedReadMode {
 public:
  explicit ScopedReadMode(const std::string& mode)
      : old_mode_(FLAGS_fst_read_mode) {
    FLAGS_fst_read_mode = mode;
  }
  ~ScopedReadMode() { FLAGS_fst_read_mode = old_mode_; }

  ScopedReadMode(const ScopedReadMode&) = delete;
  ScopedReadMode& operator=(const ScopedReadMode&) = delete;

 private:
  std::string old_mode_;
};

// One arc of a test FST.
struct Arc {
  int from;
  int ilabel;
  int olabel;
  float weight;
  int to;
};

// A vector FST with nstates states, the arcs in order, the final weights and
// the start state (-1 for none).
template <class A>
VectorFst<A> MakeFst(int nstates, int start, const std::vector<Arc>& arcs,
                     const std::vector<std::pair<int, float>>& finals = {}) {
  VectorFst<A> fst;
  for (int s = 0; s < nstates; ++s) fst.AddState();
  if (start >= 0) fst.SetStart(start);
  for (const Arc& arc : arcs) {
    fst.AddArc(arc.from, A(arc.ilabel, arc.olabel,
                           typename A::Weight(arc.weight), arc.to));
  }
  for (const auto& final_weight : finals) {
    fst.SetFinal(final_weight.first, typename A::Weight(final_weight.second));
  }
  return fst;
}

// Expects the same start state, states, final weights and arcs in order.
template <class A>
void ExpectSameFst(const Fst<A>& expected, const Fst<A>& actual) {
  ASSERT_EQ(CountStates(expected), CountStates(actual));
  EXPECT_EQ(expected.Start(), actual.Start());
  for (StateIterator<Fst<A>> siter(expected); !siter.Done(); siter.Next()) {
    const typename A::StateId s = siter.Value();
    SCOPED_TRACE(::testing::Message() << "state " << s);
    EXPECT_EQ(expected.Final(s), actual.Final(s));
    ASSERT_EQ(expected.NumArcs(s), actual.NumArcs(s));
    ArcIterator<Fst<A>> eiter(expected, s);
    ArcIterator<Fst<A>> aiter(actual, s);
    for (size_t i = 0; !eiter.Done(); eiter.Next(), aiter.Next(), ++i) {
      ASSERT_FALSE(aiter.Done());
      const A& e = eiter.Value();
      const A& a = aiter.Value();
      EXPECT_EQ(e.ilabel, a.ilabel) << "arc " << i;
      EXPECT_EQ(e.olabel, a.olabel) << "arc " << i;
      EXPECT_EQ(e.weight, a.weight) << "arc " << i;
      EXPECT_EQ(e.nextstate, a.nextstate) << "arc " << i;
    }
    EXPECT_TRUE(aiter.Done());
  }
}

// The file form of fst: header, symbol tables and body.
template <class A>
std::string WriteToString(const Fst<A>& fst, bool align) {
  std::ostringstream strm;
  EXPECT_TRUE(
      fst.Write(strm, FstWriteOptions("test", true, true, true, align)));
  return strm.str();
}

// The bytes of a raw field as files hold it.
template <typename T>
std::string Raw(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// The header at the start of bytes, and where the body begins.
inline FstHeader ReadHeader(const std::string& bytes, size_t* body) {
  std::istringstream strm(bytes);
  FstHeader hdr;
  EXPECT_TRUE(hdr.Read(strm, "test"));
  *body = static_cast<size_t>(strm.tellg());
  return hdr;
}

// The record that ShrunkArrayData writes for values, unaligned.
template <typename T>
std::string ShrunkRecord(const std::vector<T>& values) {
  internal::ShrunkArrayData data;
  data.Encode(values.data(), static_cast<uint32_t>(values.size()));
  std::ostringstream strm;
  data.Write(strm, FstWriteOptions("test", true, true, true, false));
  return strm.str();
}

// Reads an FST of any registered type from bytes through Fst::Read.
template <class A>
std::unique_ptr<Fst<A>> ReadFromString(const std::string& bytes) {
  std::istringstream strm(bytes);
  return std::unique_ptr<Fst<A>>(Fst<A>::Read(strm, FstReadOptions("test")));
}

}  // namespace compact_testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPACT_FST_TEST_UTIL_H_
