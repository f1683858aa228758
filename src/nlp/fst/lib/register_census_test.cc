// The census of the FST type registries: every registered name, per arc
// type, converts a small FST, writes it and reads it back by its name.
//
// The table is the list of what a program that links the registry can read.
// A name missing from a registry, one that is there but not in the table,
// or a registration that the linker dropped fails here. The test names no
// FST class but the vector FST that holds the fixtures: everything else is
// reached through the registry.

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::compact_testing::ExpectSameFst;
using ::nlp_fst::compact_testing::MakeFst;
using ::nlp_fst::compact_testing::ReadFromString;
using ::nlp_fst::compact_testing::WriteToString;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

enum class ArcKind { kStd, kLog, kLog64 };

// The small FST a registered class is checked with.
enum class Fixture {
  // Weighted transducer with a cycle and epsilons: for general classes.
  kTransducer,
  // Unweighted linear acceptor: fits every compactor.
  kString,
  // The transducer, for the look-ahead types, which relabel one side: the
  // result keeps the states, final weights and arc counts, and reads back
  // as it was written.
  kLookAhead,
};

struct Row {
  const char* name;
  ArcKind arc;
  Fixture fixture;
};

// Every registered (name, arc) pair. Issues that register further types add
// their rows here.
const Row kCensus[] = {
    {"compact_low_order_label_densifying_1124_shrunk_array_ilabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_1124_shrunk_array_olabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_1224_shrunk_array_ilabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_1224_shrunk_array_olabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_2124_shrunk_array_ilabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_2124_shrunk_array_olabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_2224_shrunk_array_ilabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_2224_shrunk_array_olabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_4424_shrunk_array_ilabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_4424_shrunk_array_olabel_lookahead",
     ArcKind::kStd, Fixture::kLookAhead},
    {"compact_low_order_label_densifying_1124_shrunk_array", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_1224_shrunk_array", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_2124_shrunk_array", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_2224_shrunk_array", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_4424_shrunk_array", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_1124", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_1224", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_2124", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_2224", ArcKind::kStd,
     Fixture::kTransducer},
    {"compact_low_order_label_densifying_4424", ArcKind::kStd,
     Fixture::kTransducer},
    {"vector", ArcKind::kStd, Fixture::kTransducer},
    {"const", ArcKind::kStd, Fixture::kTransducer},
    {"edit", ArcKind::kStd, Fixture::kTransducer},
    {"compact_string", ArcKind::kStd, Fixture::kString},
    {"compact_weighted_string", ArcKind::kStd, Fixture::kString},
    {"compact_acceptor", ArcKind::kStd, Fixture::kString},
    {"compact_unweighted", ArcKind::kStd, Fixture::kString},
    {"compact_unweighted_acceptor", ArcKind::kStd, Fixture::kString},
    {"compact_low_order_1124", ArcKind::kStd, Fixture::kString},
    {"compact_low_order_1124_shrunk_array", ArcKind::kStd, Fixture::kString},
    {"vector", ArcKind::kLog, Fixture::kTransducer},
    {"const", ArcKind::kLog, Fixture::kTransducer},
    {"edit", ArcKind::kLog, Fixture::kTransducer},
    {"compact_string", ArcKind::kLog, Fixture::kString},
    {"compact_weighted_string", ArcKind::kLog, Fixture::kString},
    {"compact_acceptor", ArcKind::kLog, Fixture::kString},
    {"compact_unweighted", ArcKind::kLog, Fixture::kString},
    {"compact_unweighted_acceptor", ArcKind::kLog, Fixture::kString},
    {"vector", ArcKind::kLog64, Fixture::kTransducer},
    {"const", ArcKind::kLog64, Fixture::kTransducer},
    {"edit", ArcKind::kLog64, Fixture::kTransducer},
};

template <class A>
VectorFst<A> FixtureFst(Fixture fixture) {
  if (fixture == Fixture::kString) {
    return MakeFst<A>(3, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}}, {{2, 0}});
  }
  return MakeFst<A>(
      3, 0,
      {{0, 1, 2, 0.5, 1}, {0, 0, 3, 1, 2}, {1, 4, 0, 0.25, 0}, {2, 5, 5, 0, 2}},
      {{2, 1.5}});
}

template <class A>
std::set<std::string> CensusNames(ArcKind arc) {
  std::set<std::string> names;
  for (const Row& row : kCensus) {
    if (row.arc == arc) {
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
  }
  return names;
}

template <class A>
void ExpectRegistryHoldsTheCensus(ArcKind arc) {
  SCOPED_TRACE(A::Type());
  const std::vector<std::string> keys = FstRegister<A>::Singleton()->Keys();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            CensusNames<A>(arc));
}

TEST(FstRegisterCensusTest, RegistriesHoldExactlyTheListedNames) {
  ExpectRegistryHoldsTheCensus<StdArc>(ArcKind::kStd);
  ExpectRegistryHoldsTheCensus<LogArc>(ArcKind::kLog);
  ExpectRegistryHoldsTheCensus<Log64Arc>(ArcKind::kLog64);
}

// Converts the row's fixture through the registry, writes the result and
// reads it back through Fst::Read.
template <class A>
void ExpectConvertsAndReadsBack(const Row& row) {
  const VectorFst<A> source = FixtureFst<A>(row.fixture);
  const FstRegisterEntry<A>* entry =
      FstRegister<A>::Singleton()->LookupEntry(row.name);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->reader, nullptr);
  ASSERT_NE(entry->converter, nullptr);
  std::unique_ptr<Fst<A>> converted(entry->converter(source));
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->Type(), row.name);
  std::unique_ptr<Fst<A>> read =
      ReadFromString<A>(WriteToString(*converted, false));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Type(), row.name);
  if (row.fixture != Fixture::kLookAhead) {
    ExpectSameFst<A>(source, *converted);
    ExpectSameFst<A>(source, *read);
    return;
  }
  ExpectSameFst<A>(*converted, *read);
  ASSERT_EQ(CountStates(*converted), CountStates(source));
  for (typename A::StateId s = 0; s < CountStates(source); ++s) {
    EXPECT_EQ(converted->Final(s), source.Final(s));
    EXPECT_EQ(converted->NumArcs(s), source.NumArcs(s));
  }
}

// Runs the check of a row with the row's arc type.
template <template <class> class Check>
void ForRow(const Row& row) {
  SCOPED_TRACE(::testing::Message()
               << row.name << " on arc kind " << static_cast<int>(row.arc));
  switch (row.arc) {
    case ArcKind::kStd:
      Check<StdArc>::Run(row);
      break;
    case ArcKind::kLog:
      Check<LogArc>::Run(row);
      break;
    case ArcKind::kLog64:
      Check<Log64Arc>::Run(row);
      break;
  }
}

template <class A>
struct ConvertsAndReadsBack {
  static void Run(const Row& row) { ExpectConvertsAndReadsBack<A>(row); }
};

TEST(FstRegisterCensusTest, EveryNameConvertsWritesAndReadsBack) {
  for (const Row& row : kCensus) ForRow<ConvertsAndReadsBack>(row);
}

// A file of a name registered for another arc type only is refused on
// log64 arcs, where only the general classes exist.
TEST(FstRegisterCensusTest, OtherNamesAreRefusedOnLog64) {
  const std::set<std::string> log64 = CensusNames<Log64Arc>(ArcKind::kLog64);
  for (const Row& row : kCensus) {
    if (log64.count(row.name) != 0) continue;
    SCOPED_TRACE(row.name);
    FstHeader hdr;
    hdr.SetFstType(row.name);
    hdr.SetArcType("log64");
    hdr.SetVersion(2);
    std::ostringstream bytes;
    hdr.Write(bytes, "src");
    std::istringstream in(bytes.str());
    CaptureStderr();
    std::unique_ptr<Fst<Log64Arc>> fst(
        Fst<Log64Arc>::Read(in, FstReadOptions("src")));
    EXPECT_EQ(GetCapturedStderr(),
              "ERROR: GenericRegister::GetEntry : 0\n"
              "ERROR: Fst::Read: Unknown FST type \"" +
                  std::string(row.name) + "\" (arc type = \"log64\"): src\n");
    EXPECT_EQ(fst, nullptr);
  }
}

template <class A>
void ExpectFirstEntryStays(const Row& row) {
  FstRegister<A>* reg = FstRegister<A>::Singleton();
  const FstRegisterEntry<A> first = *reg->LookupEntry(row.name);
  reg->SetEntry(row.name, FstRegisterEntry<A>(nullptr, nullptr));
  const FstRegisterEntry<A>* now = reg->LookupEntry(row.name);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->reader, first.reader);
  EXPECT_EQ(now->converter, first.converter);
}

template <class A>
struct FirstEntryStays {
  static void Run(const Row& row) { ExpectFirstEntryStays<A>(row); }
};

TEST(FstRegisterCensusTest, RegisteringANameAgainKeepsTheFirstEntry) {
  for (const Row& row : kCensus) ForRow<FirstEntryStays>(row);
  ExpectRegistryHoldsTheCensus<StdArc>(ArcKind::kStd);
  ExpectRegistryHoldsTheCensus<LogArc>(ArcKind::kLog);
  ExpectRegistryHoldsTheCensus<Log64Arc>(ArcKind::kLog64);
}

}  // namespace
}  // namespace nlp_fst
