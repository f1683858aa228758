// The file form of edit FSTs: its bytes, round trips on every arc type and
// over every kind of wrapped FST, and damaged files.

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/edit_fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::testing::Describe;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// 0 -1:1/0.5-> 1, 0 -2:2-> 2, 1 -3:3-> 2; start 0, state 2 final.
template <class A>
VectorFst<A> Wrapped() {
  // Each tuple gives source, input label, output label, weight and destination, as in the diagram
  // above; the last list makes state 2 final with weight 0.
  return compact_testing::MakeFst<A>(
      3, 0, {{0, 1, 1, 0.5, 1}, {0, 2, 2, 0, 2}, {1, 3, 3, 0, 2}}, {{2, 0}});
}

// Writes fst to a string with source name "src"; a failed Write is recorded as a test failure, but
// whatever bytes were written are still returned.
template <class A>
std::string FileOf(const Fst<A>& fst,
                   const FstWriteOptions& opts = FstWriteOptions("src")) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, opts));
  return strm.str();
}

// Builds the header an FST writes before its body, with the version fixed at 2, so expected files
// can be spelled out byte for byte beside FileOf's output.
std::string HeaderBytes(const std::string& fst_type, const std::string& arc,
                        uint64_t properties, int64_t start, int64_t nstates) {
  FstHeader hdr;
  hdr.SetFstType(fst_type);
  hdr.SetArcType(arc);
  hdr.SetVersion(2);
  hdr.SetProperties(properties);
  hdr.SetStart(start);
  hdr.SetNumStates(nstates);
  std::ostringstream strm;
  hdr.Write(strm, "src");
  return strm.str();
}

// The raw binary form of one value, used to spell out the counts, pairs and new-state count that
// end an edit FST file.
template <class T>
std::string Raw(T value) {
  std::ostringstream strm;
  WriteRaw(strm, value);
  return strm.str();
}

template <class A>
class EditFstFileTest : public ::testing::Test {};
using ArcTypes = ::testing::Types<StdArc, LogArc, Log64Arc>;
// Each typed test runs on tropical, log and 64-bit log arcs, so weight widths of 4 and 8 bytes are
// both covered.
TYPED_TEST_SUITE(EditFstFileTest, ArcTypes);

// An edit FST with no edits still writes every section: its own header, the wrapped FST's whole
// file, an empty FST of edited states, an empty id map, an empty final weight table and zero new
// states.
TYPED_TEST(EditFstFileTest, UneditedFstBytes) {
  using A = TypeParam;
  const VectorFst<A> wrapped = Wrapped<A>();
  const EditFst<A> fst(wrapped);
  // The empty edited-states FST is written with the wrapped FST's copy properties plus kExpanded
  // and kMutable, not with the bits of an empty FST.
  const uint64_t wrapped_props =
      wrapped.Properties(kCopyProperties, false) | kExpanded | kMutable;
  // The header holds start 0 and 3 states from the wrapped FST; the vector header with start -1
  // and 0 states is the whole file of the empty edited-states FST, followed by the id-map count,
  // the final-weight count and the new-state count.
  const std::string expected =
      HeaderBytes("edit", A::Type(), fst.Properties(kFstProperties, false), 0,
                  3) +
      FileOf<A>(wrapped) +
      HeaderBytes("vector", A::Type(), wrapped_props, -1, 0) + Raw<int64_t>(0) +
      Raw<int64_t>(0) + Raw<int32_t>(0);
  EXPECT_EQ(FileOf<A>(fst), expected);
}

TYPED_TEST(EditFstFileTest, ChangedFinalWeightPairs) {
  using A = TypeParam;
  EditFst<A> fst(Wrapped<A>());
  fst.SetFinal(1, 3.0F);
  const std::string bytes = FileOf<A>(fst);
  // Setting the final weight of untouched state 1 copies no state, so the id map count is 0 and
  // one pair follows, the int32 state 1 and the raw weight value.
  const std::string tail = Raw<int64_t>(0) + Raw<int64_t>(1) + Raw<int32_t>(1) +
                           Raw(typename A::Weight(3.0F).Value()) +
                           Raw<int32_t>(0);
  // Two counts, the new-state count and one pair of 4 + 8 bytes on log64
  // arcs, 4 + 4 on the others.
  EXPECT_EQ(tail.size(), 20U + (sizeof(typename A::Weight) == 8 ? 12U : 8U));
  ASSERT_GE(bytes.size(), tail.size());
  // Only the tail is compared, since the bytes before it hold the headers and the wrapped file.
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

// Writes fst and reads it back through the registry, checking that the
// copy has the same content, edits and wrapped type.
template <class A>
void ExpectRoundTrip(const EditFst<A>& fst) {
  std::istringstream in(FileOf<A>(fst));
  std::unique_ptr<Fst<A>> read(Fst<A>::Read(in, FstReadOptions("src")));
  ASSERT_NE(read, nullptr);
  // The reader must use exactly the bytes the writer produced, leaving nothing behind.
  EXPECT_EQ(in.peek(), EOF);
  EXPECT_EQ(read->Type(), "edit");
  EXPECT_EQ(Describe<A>(*read), Describe<A>(fst));
  // The cast checks that the registry built an edit FST, not just an FST with the same content.
  const auto* edit = dynamic_cast<const EditFst<A>*>(read.get());
  ASSERT_NE(edit, nullptr);
  const auto& data = edit->GetImplForTesting()->GetData();
  const auto& original = fst.GetImplForTesting()->GetData();
  EXPECT_EQ(data.NumNewStates(), original.NumNewStates());
  EXPECT_EQ(data.FinalWeightEdits(), original.FinalWeightEdits());
  // The id map is compared for every state, so a copy whose edits land on other internal ids fails
  // even when Describe matches.
  for (typename A::StateId s = 0; s < fst.NumStates(); ++s) {
    EXPECT_EQ(data.InternalId(s), original.InternalId(s)) << s;
  }
  // The wrapped FST reads back as its own type, e.g. a const FST stays const inside the edit FST.
  EXPECT_EQ(edit->GetImplForTesting()->Wrapped().Type(),
            fst.GetImplForTesting()->Wrapped().Type());
  EXPECT_EQ(Describe<A>(edit->GetImplForTesting()->Wrapped()),
            Describe<A>(fst.GetImplForTesting()->Wrapped()));
}

TYPED_TEST(EditFstFileTest, RoundTripOverEveryWrappedType) {
  using A = TypeParam;
  const VectorFst<A> vector_fst = Wrapped<A>();
  // The "edit" case wraps an edit FST that already has a changed final weight and an added arc, so
  // nested tables must round trip too.
  EditFst<A> inner(vector_fst);
  inner.SetFinal(0, 4.0F);
  inner.AddArc(2, A(5, 6, 0.25F, 0));
  const struct {
    const char* type;
    std::unique_ptr<Fst<A>> wrapped;
  } cases[] = {
      {"vector", std::unique_ptr<Fst<A>>(vector_fst.Copy())},
      {"const", std::unique_ptr<Fst<A>>(new ConstFst<A>(vector_fst))},
      {"edit", std::unique_ptr<Fst<A>>(inner.Copy())},
  };
  // Each case is first checked unedited, then after a final weight change, an added arc, a new
  // state that becomes the start, and the removal of state 1's only arc.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EditFst<A> fst(*c.wrapped);
    ExpectRoundTrip(fst);  // No edits.
    fst.SetFinal(2, 2.5F);
    fst.AddArc(0, A(7, 7, 1.0F, 2));
    const typename A::StateId s = fst.AddState();
    fst.AddArc(s, A(0, 0, 0.0F, 1));
    fst.SetFinal(s, 1.0F);
    fst.SetStart(s);
    fst.DeleteArcs(1, 1);
    // Edits go into the edit tables; the wrapped FST keeps the case's type.
    EXPECT_EQ(fst.GetImplForTesting()->Wrapped().Type(), c.type);
    ExpectRoundTrip(fst);
  }
}

TYPED_TEST(EditFstFileTest, WithoutHeaderOnlyTheGivenHeaderReadsIt) {
  using A = TypeParam;
  EditFst<A> fst(Wrapped<A>());
  fst.AddArc(1, A(4, 4, 0.0F, 0));
  FstWriteOptions no_header("src");
  no_header.write_header = false;
  // The same FST written without its header.
  const std::string bytes = FileOf<A>(fst, no_header);
  FstHeader hdr;
  std::istringstream with_header(FileOf<A>(fst));
  ASSERT_TRUE(hdr.Read(with_header, "src"));
  // Skipping the header of the normal file leaves exactly the header-less bytes, so the header is
  // the only difference.
  EXPECT_EQ(with_header.str().substr(with_header.tellg()), bytes);

  // With no header in the options, Read takes the body's first bytes as a header and fails the
  // type check.
  std::istringstream plain(bytes);
  CaptureStderr();
  std::unique_ptr<EditFst<A>> refused(
      EditFst<A>::Read(plain, FstReadOptions("src")));
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: FstImpl::ReadHeader: Fst not of type \"edit\": src\n");

  // Passing the header read before through FstReadOptions lets the same bytes read back to the
  // same content.
  std::istringstream given(bytes);
  std::unique_ptr<EditFst<A>> read(
      EditFst<A>::Read(given, FstReadOptions("src", &hdr)));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Describe<A>(*read), Describe<A>(fst));
}

// The pieces of an edit FST file over Wrapped(), written as given.
struct EditFileParts {
  // Start state written in the edit header.
  int64_t start = 0;
  // The wrapped FST's complete file, its header included.
  std::string wrapped = FileOf<StdArc>(Wrapped<StdArc>());
  // Copies of edited states, one per internal id.
  VectorFst<StdArc> edited;
  // Pairs of external state id in the edit FST and internal id, the row in edited; e.g. {1, 0}
  // makes state 1 read from edited state 0.
  std::vector<std::pair<int32_t, int32_t>> ids;
  int64_t id_count = -1;  // -1: the number of ids.
  // Pairs of state id and final weight for states kept from the wrapped FST.
  std::vector<std::pair<int32_t, float>> finals;
  // Number of states added after the wrapped FST's 3.
  int32_t new_states = 0;

  // The header always claims 3 states and only kExpanded and kMutable, whatever the damage.
  std::string Bytes() const {
    std::string bytes =
        HeaderBytes("edit", "standard", kExpanded | kMutable, start, 3) +
        wrapped + FileOf<StdArc>(edited);
    // The id-map count is an int64 while each id is an int32, so a count unlike the list can be
    // written.
    bytes += Raw<int64_t>(id_count == -1 ? static_cast<int64_t>(ids.size())
                                         : id_count);
    for (const auto& id : ids) bytes += Raw(id.first) + Raw(id.second);
    bytes += Raw<int64_t>(static_cast<int64_t>(finals.size()));
    for (const auto& f : finals) bytes += Raw(f.first) + Raw(f.second);
    return bytes + Raw(new_states);
  }
};

// n edited states; state i has one arc 9:9 to `to`.
VectorFst<StdArc> Edited(int n, int to = 0) {
  VectorFst<StdArc> fst;
  for (int i = 0; i < n; ++i) {
    fst.AddState();
    fst.AddArc(i, StdArc(9, 9, 0.0F, to));
  }
  return fst;
}

// Each case starts from an unedited file over Wrapped(), changes one part and expects the exact
// stderr; an empty error means the file must read and pass its check.
TEST(EditFstReadTest, DamagedFiles) {
  const struct {
    const char* what;
    std::function<void(EditFileParts*)> damage;
    std::string error;  // Empty: the file reads.
    std::function<void(const StdEditFst&)> check;
  } cases[] = {
      {"one edited state",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         p->ids = {{1, 0}};
       },
       "",
       [](const StdEditFst& fst) {
         // State 1 now reads its single 9:9 arc from edited state 0, while state 0 still reads its
         // two wrapped arcs.
         EXPECT_EQ(fst.NumArcs(1), 1U);
         EXPECT_EQ(fst.NumArcs(0), 2U);
       }},
      {"a repeated key keeps its first value",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // The second entry for external id 1 points at a row that does not exist, so the file
         // reads only if it is ignored.
         p->ids = {{1, 0}, {1, 7}};
       },
       "",
       [](const StdEditFst& fst) {
         EXPECT_EQ(fst.GetImplForTesting()->GetData().InternalId(1), 0);
       }},
      {"a negative count reads nothing",
       [](EditFileParts* p) { p->id_count = -3; }, "",
       [](const StdEditFst& fst) { EXPECT_EQ(fst.NumStates(), 3); }},
      {"a new state",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // Id 3 is valid only because one new state raises the count from 3 to 4.
         p->ids = {{3, 0}};
         p->new_states = 1;
       },
       "", [](const StdEditFst& fst) { EXPECT_EQ(fst.NumArcs(3), 1U); }},
      {"count beyond the file",
       [](EditFileParts* p) { p->id_count = int64_t{1} << 40; },
       "ERROR: EditFst::Read: read failed: src\n", nullptr},
      {"internal id beyond the edited states",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // Only internal id 0 exists in a one-state edited FST.
         p->ids = {{1, 5}};
       },
       "ERROR: EditFst::Read: bad entry in the id map: src\n", nullptr},
      {"two states on one internal id",
       [](EditFileParts* p) {
         p->edited = Edited(2);
         // Two external states may not share one edited row.
         p->ids = {{0, 0}, {1, 0}};
       },
       "ERROR: EditFst::Read: bad entry in the id map: src\n", nullptr},
      {"an edited state without id",
       [](EditFileParts* p) {
         p->edited = Edited(2);
         // Edited state 1 has no external id, so the map count differs from the edited state
         // count.
         p->ids = {{0, 0}};
       },
       "ERROR: EditFst::Read: id map does not match the edited states: src\n",
       nullptr},
      {"external id beyond the states",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // With no new states, ids run only from 0 to 2.
         p->ids = {{3, 0}};
       },
       "ERROR: EditFst::Read: bad entry in the id map: src\n", nullptr},
      {"negative external id",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // The int32 -1 is refused as an external id.
         p->ids = {{-1, 0}};
       },
       "ERROR: EditFst::Read: bad entry in the id map: src\n", nullptr},
      {"a new state without data", [](EditFileParts* p) { p->new_states = 1; },
       "ERROR: EditFst::Read: id map does not match the edited states: src\n",
       nullptr},
      {"a new state named only by a wrapped one",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // The one edited row belongs to state 0, so new state 3 has no row to read.
         p->ids = {{0, 0}};
         p->new_states = 1;
       },
       "ERROR: EditFst::Read: new state without data: src\n", nullptr},
      {"negative number of new states",
       [](EditFileParts* p) { p->new_states = -1; },
       "ERROR: EditFst::Read: bad number of new states: src\n", nullptr},
      {"a state count beyond state ids",
       [](EditFileParts* p) { p->new_states = 0x7fffffff; },
       "ERROR: EditFst::Read: bad number of new states: src\n", nullptr},
      {"final weight of no state",
       [](EditFileParts* p) {
         // State 3 does not exist with no new states.
         p->finals = {{3, 1.0F}};
       },
       "ERROR: EditFst::Read: bad entry in the changed final weights: src\n",
       nullptr},
      {"final weight of an edited state",
       [](EditFileParts* p) {
         // An edited state keeps its final weight in its copy, so an entry in the final weight
         // table for it is refused.
         p->edited = Edited(1);
         p->ids = {{1, 0}};
         p->finals = {{1, 1.0F}};
       },
       "ERROR: EditFst::Read: bad entry in the changed final weights: src\n",
       nullptr},
      {"an edited arc leaving the FST",
       [](EditFileParts* p) {
         // An arc to state 3 leaves the 3-state FST.
         p->edited = Edited(1, 3);
         p->ids = {{1, 0}};
       },
       "ERROR: EditFst::Read: arc to a state outside the FST: src\n", nullptr},
      {"edited start beyond the states",
       [](EditFileParts* p) {
         p->edited = Edited(1);
         // The edited-states FST's own start must also be a valid state.
         p->edited.SetStart(5);
         p->ids = {{1, 0}};
       },
       "ERROR: EditFst::Read: bad start state: src\n", nullptr},
      {"header start beyond the states", [](EditFileParts* p) { p->start = 3; },
       "ERROR: EditFst::Read: bad start state: src\n", nullptr},
      {"wrapped type not registered",
       [](EditFileParts* p) {
         // Only a header of an unregistered type stands in the wrapped section, so the registry
         // lookup fails before any edit data is read.
         p->wrapped = HeaderBytes("nonesuch", "standard", 0, -1, 0);
       },
       "ERROR: GenericRegister::GetEntry : 0\n"
       "ERROR: Fst::Read: Unknown FST type \"nonesuch\" (arc type = "
       "\"standard\"): src\n",
       nullptr},
  };
  // Stderr is captured around each Read so each case's messages are compared alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditFileParts parts;
    c.damage(&parts);
    std::istringstream in(parts.Bytes());
    CaptureStderr();
    std::unique_ptr<StdEditFst> fst(
        StdEditFst::Read(in, FstReadOptions("src")));
    EXPECT_EQ(GetCapturedStderr(), c.error);
    if (c.error.empty()) {
      ASSERT_NE(fst, nullptr);
      c.check(*fst);
    } else {
      EXPECT_EQ(fst, nullptr);
    }
  }
}

// Every proper prefix, down to the empty one, of a file with a final weight edit and a new state
// must fail to read.
TEST(EditFstReadTest, EveryTruncationFails) {
  StdEditFst fst(Wrapped<StdArc>());
  fst.SetFinal(2, 1.0F);
  fst.AddArc(fst.AddState(), StdArc(1, 1, 0.0F, 0));
  const std::string bytes = FileOf<StdArc>(fst);
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::istringstream in(bytes.substr(0, size));
    CaptureStderr();
    std::unique_ptr<Fst<StdArc>> read(
        Fst<StdArc>::Read(in, FstReadOptions("src")));
    // Messages differ by cut point, so they are only drained.
    GetCapturedStderr();
    EXPECT_EQ(read, nullptr) << size;
  }
}

// An unedited edit FST nested `depth` times around Wrapped().
std::string Nested(int depth) {
  std::string bytes = FileOf<StdArc>(Wrapped<StdArc>());
  for (int i = 0; i < depth; ++i) {
    // Every layer's header claims start 0 and the 3 states of Wrapped().
    bytes = HeaderBytes("edit", "standard", kExpanded | kMutable, 0, 3) +
            bytes + FileOf<StdArc>(VectorFst<StdArc>()) + Raw<int64_t>(0) +
            Raw<int64_t>(0) + Raw<int32_t>(0);
  }
  return bytes;
}

// Reading allows 100 layers of edit FSTs and refuses 101.
TEST(EditFstReadTest, NestingIsBounded) {
  std::istringstream shallow(Nested(100));
  std::unique_ptr<Fst<StdArc>> fst(
      Fst<StdArc>::Read(shallow, FstReadOptions("src")));
  ASSERT_NE(fst, nullptr);
  // 100 unedited layers read as Wrapped() itself.
  EXPECT_EQ(Describe(*fst), Describe<StdArc>(Wrapped<StdArc>()));

  std::istringstream deep(Nested(101));
  CaptureStderr();
  std::unique_ptr<Fst<StdArc>> refused(
      Fst<StdArc>::Read(deep, FstReadOptions("src")));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: EditFst::Read: edit FSTs nested more than 100 deep: src\n");
  EXPECT_EQ(refused, nullptr);
  // The depth count is back to 0 after a failure.
  std::istringstream again(Nested(100));
  fst.reset(Fst<StdArc>::Read(again, FstReadOptions("src")));
  EXPECT_NE(fst, nullptr);
}

}  // namespace
}  // namespace nlp_fst
