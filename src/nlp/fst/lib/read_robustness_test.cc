// Damaged files fed to every reader of FSTs and symbol tables.
//
// Small valid files are written with the library's own writers and then cut
// at every length, overwritten byte by byte and filled with garbage. A read
// may succeed or fail, but it must neither end the process nor touch memory
// it does not own (the sanitizers report that), nor allocate what a damaged
// count asks for; an FST that does come back must be traversable in full.
// Every mutation is derived from a fixed seed, so a failure repeats. The
// case that ends the process is printed where the sanitizer's death hook or
// exit() runs; with READ_ROBUSTNESS_TRACE set in the environment every case
// is printed before it is read (for reports that end the process without
// that hook, such as UBSan's).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/edit_fst.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/lookahead_matcher.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/sample_fsts_for_test.h"
#include "nlp/fst/lib/standard_compact_fst.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/compact_fst.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAVO_TEST_ASAN 1
#endif

#ifdef TAVO_TEST_ASAN
// No file here is larger than a few hundred bytes: any allocation of more
// than 64 MiB can only come from a count that the reader trusted, and the
// sanitizer reports it.
extern "C" const char* __asan_default_options() {
  return "max_allocation_size=67108864:allocator_may_return_null=0";
}
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace nlp_fst {
namespace {

using ::nlp_fst::testing::Branching;
using ::nlp_fst::testing::Linear;

// The case being read and the library's lines about it, printed if the
// process dies in the middle of it.
std::string* g_current_case = nullptr;
std::ostringstream* g_case_log = nullptr;
bool g_in_read = false;

void PrintCurrentCase() {
  if (g_in_read && g_current_case != nullptr) {
    std::fprintf(stderr, "\nDied while reading case: %s\nIts log:\n%s\n",
                 g_current_case->c_str(), g_case_log->str().c_str());
  }
}

class ReadRobustnessEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_current_case = new std::string;
    g_case_log = new std::ostringstream;
    std::atexit(&PrintCurrentCase);
#ifdef TAVO_TEST_ASAN
    __sanitizer_set_death_callback(&PrintCurrentCase);
#endif
  }
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ReadRobustnessEnvironment);

// Marks the span of one read for PrintCurrentCase and keeps the library's
// error lines (thousands over a run) out of the output.
class ScopedCase {
 public:
  explicit ScopedCase(const std::string& name)
      : saved_(std::cerr.rdbuf(g_case_log->rdbuf())) {
    *g_current_case = name;
    g_case_log->str("");
    g_in_read = true;
    static const bool trace = std::getenv("READ_ROBUSTNESS_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "case: %s\n", name.c_str());
  }
  ~ScopedCase() {
    g_in_read = false;
    std::cerr.rdbuf(saved_);
  }

  ScopedCase(const ScopedCase&) = delete;
  ScopedCase& operator=(const ScopedCase&) = delete;

 private:
  std::streambuf* saved_;
};

// Asks the look-ahead matchers of an FST (look-ahead grammar types) about
// every state: single labels, and the arcs and final weight of a small
// sorted FST.
void TraverseLookAhead(const Fst<StdArc>& fst) {
  VectorFst<StdArc> other;
  other.AddState();
  other.AddState();
  other.SetStart(0);
  other.AddArc(0, StdArc(1, 1, 0.5F, 1));
  other.AddArc(0, StdArc(2, 2, 1.5F, 1));
  other.SetFinal(0, 0.25F);
  for (MatchType type : {kMatchInput, kMatchOutput}) {
    std::unique_ptr<MatcherBase<StdArc>> matcher(fst.InitMatcher(type));
    if (matcher == nullptr || !(matcher->Flags() & (kMatcherLookAheadInput |
                                                    kMatcherLookAheadOutput))) {
      continue;
    }
    auto* lookahead = static_cast<LookAheadMatcherBase<StdArc>*>(matcher.get());
    lookahead->InitLookAheadFst(other);
    for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
      lookahead->SetState(siter.Value());
      for (int label : {0, 1, 2, 3, 1000})
        (void)lookahead->LookAheadLabel(label);
      (void)lookahead->LookAheadFst(other, 0);
      (void)lookahead->LookAheadFst(other, 1);
      if (lookahead->Find(1)) (void)lookahead->Value();
    }
  }
}

// Touches every part of an FST that a caller may reach: the start, every
// state's final weight, arc counts, epsilon counts and arcs, and the symbol
// tables. Arcs must lead to states of the FST.
template <class A>
void Traverse(const Fst<A>& fst) {
  const typename A::StateId start = fst.Start();
  int64_t nstates = 0;
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    ++nstates;
  }
  if (start != kNoStateId) {
    ASSERT_GE(start, 0);
    ASSERT_LT(start, nstates);
  }
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    const typename A::StateId s = siter.Value();
    (void)fst.Final(s);
    const size_t narcs = fst.NumArcs(s);
    (void)fst.NumInputEpsilons(s);
    (void)fst.NumOutputEpsilons(s);
    size_t seen = 0;
    for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const A& arc = aiter.Value();
      ASSERT_GE(arc.nextstate, 0);
      ASSERT_LT(arc.nextstate, nstates);
      ++seen;
    }
    ASSERT_EQ(seen, narcs);
  }
  if constexpr (std::is_same<A, StdArc>::value) TraverseLookAhead(fst);
  for (const SymbolTable* table : {fst.InputSymbols(), fst.OutputSymbols()}) {
    if (table == nullptr) continue;
    for (size_t i = 0; i < table->NumSymbols(); ++i) {
      const int64_t key = table->GetNthKey(static_cast<int>(i));
      (void)table->Find(table->Find(key));
    }
  }
}

void TraverseTable(const SymbolTable& table) {
  for (size_t i = 0; i < table.NumSymbols(); ++i) {
    const int64_t key = table.GetNthKey(static_cast<int>(i));
    (void)table.Find(table.Find(key));
  }
  (void)table.CheckSum();
  (void)table.LabeledCheckSum();
}

// One damaged copy of a valid file.
struct Mutant {
  std::string name;
  std::string bytes;
};

// Every truncation, overwrites of each byte (at every position, or at
// `max_positions` seeded positions of a larger file) with values that turn
// counts huge, zero or negative, and seeded multi-byte damage.
std::vector<Mutant> Mutate(const std::string& name, const std::string& good,
                           size_t max_positions, int random_mutants) {
  std::vector<Mutant> mutants;
  for (size_t n = 0; n < good.size(); ++n) {
    mutants.push_back(
        {name + " cut at " + std::to_string(n), good.substr(0, n)});
  }
  std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>()(name)));
  std::vector<size_t> positions;
  if (good.size() <= max_positions) {
    for (size_t i = 0; i < good.size(); ++i) positions.push_back(i);
  } else {
    std::uniform_int_distribution<size_t> pick(0, good.size() - 1);
    for (size_t i = 0; i < max_positions; ++i) positions.push_back(pick(rng));
  }
  for (size_t pos : positions) {
    const unsigned char old = static_cast<unsigned char>(good[pos]);
    for (unsigned char value :
         {static_cast<unsigned char>(0x00), static_cast<unsigned char>(0xff),
          static_cast<unsigned char>(0x7f),
          static_cast<unsigned char>(old ^ 0x80),
          static_cast<unsigned char>(old + 1)}) {
      if (value == old) continue;
      std::string bytes = good;
      bytes[pos] = static_cast<char>(value);
      mutants.push_back({name + " byte " + std::to_string(pos) + " = " +
                             std::to_string(static_cast<int>(value)),
                         bytes});
    }
  }
  std::uniform_int_distribution<size_t> pick(0, good.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> count(2, 6);
  for (int m = 0; m < random_mutants; ++m) {
    std::string bytes = good;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) bytes[pick(rng)] = static_cast<char>(byte(rng));
    mutants.push_back({name + " random " + std::to_string(m), bytes});
  }
  // Garbage after a valid file and after a cut one.
  mutants.push_back({name + " with a tail", good + std::string(37, '\xff')});
  return mutants;
}

// Inputs that are no file of the library at all.
std::vector<Mutant> Garbage() {
  std::vector<Mutant> mutants = {{"empty", ""}};
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t size : {1, 3, 4, 7, 16, 64, 300}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(rng));
    mutants.push_back({"garbage of " + std::to_string(size), bytes});
  }
  mutants.push_back({"zeros", std::string(200, '\0')});
  mutants.push_back({"ones", std::string(200, '\xff')});
  return mutants;
}

// A temporary file whose contents are replaced for each case.
class ScratchFile {
 public:
  ScratchFile() : file_("") {}
  const std::string& Set(const std::string& bytes) {
    std::ofstream strm(file_.path(), std::ios::binary | std::ios::trunc);
    strm.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    strm.close();
    EXPECT_TRUE(strm.good());
    return file_.path();
  }

 private:
  speech::tavo::TempFile file_;
};

// Reads the bytes as an FST of arc type A through the generic reader: from
// memory in read mode, and from the file in map mode.
template <class A>
void ReadFst(const Mutant& mutant, bool also_map, ScratchFile* scratch) {
  {
    ScopedCase scope(mutant.name + " (read)");
    std::istringstream strm(mutant.bytes);
    FstReadOptions opts("memory");
    opts.mode = FstReadOptions::kRead;
    std::unique_ptr<Fst<A>> fst(Fst<A>::Read(strm, opts));
    if (fst != nullptr) Traverse(*fst);
  }
  if (!also_map) return;
  ScopedCase scope(mutant.name + " (map)");
  const std::string& path = scratch->Set(mutant.bytes);
  std::ifstream strm(path, std::ios::binary);
  FstReadOptions opts(path);
  opts.mode = FstReadOptions::kMap;
  std::unique_ptr<Fst<A>> fst(Fst<A>::Read(strm, opts));
  if (fst != nullptr) Traverse(*fst);
}

template <class A>
std::string FileOf(const Fst<A>& fst, bool align) {
  std::ostringstream strm;
  EXPECT_TRUE(
      fst.Write(strm, FstWriteOptions("test", true, true, true, align)));
  return strm.str();
}

// The valid files of every FST type with a reader, written aligned and not.
std::vector<Mutant> ValidStdFiles() {
  std::vector<Mutant> files;
  VectorFst<StdArc> with_tables = Branching<StdArc>(true, false);
  SymbolTable isyms("in");
  isyms.AddSymbol("<eps>", 0);
  isyms.AddSymbol("a", 1);
  isyms.AddSymbol("far", 100);
  SymbolTable osyms("out");
  osyms.AddSymbol("x", 2);
  with_tables.SetInputSymbols(&isyms);
  with_tables.SetOutputSymbols(&osyms);
  files.push_back({"vector with tables", FileOf(with_tables, false)});
  const VectorFst<StdArc> branching = Branching<StdArc>(true, false);
  const VectorFst<StdArc> acceptor = Branching<StdArc>(true, true);
  const VectorFst<StdArc> unweighted = Branching<StdArc>(false, false);
  const VectorFst<StdArc> linear = Linear<StdArc>(true);
  for (bool align : {false, true}) {
    const std::string suffix = align ? " aligned" : " unaligned";
    files.push_back(
        {"const" + suffix, FileOf(ConstFst<StdArc>(branching), align)});
    files.push_back({"compact acceptor" + suffix,
                     FileOf(StdCompactAcceptorFst(acceptor), align)});
    files.push_back({"compact unweighted" + suffix,
                     FileOf(StdCompactUnweightedFst(unweighted), align)});
    files.push_back(
        {"compact unweighted acceptor" + suffix,
         FileOf(StdCompactUnweightedAcceptorFst(Branching<StdArc>(false, true)),
                align)});
    files.push_back(
        {"compact string" + suffix,
         FileOf(StdCompactStringFst(Linear<StdArc>(false)), align)});
    files.push_back({"compact weighted string" + suffix,
                     FileOf(StdCompactWeightedStringFst(linear), align)});
    files.push_back({"low order" + suffix,
                     FileOf(StdCompactLowOrderFst(branching), align)});
    files.push_back(
        {"low order shrunk array" + suffix,
         FileOf(StdCompactLowOrderShrunkArrayFst(branching), align)});
    // Label-densifying types, converted through the registry (which builds
    // the label tables from the FST's labels): both stores, narrow and wide
    // label fields.
    for (const char* type :
         {"compact_low_order_label_densifying_2124_shrunk_array",
          "compact_low_order_label_densifying_4424_shrunk_array",
          "compact_low_order_label_densifying_1224"}) {
      std::unique_ptr<Fst<StdArc>> densified(
          FstRegister<StdArc>::Singleton()->GetEntry(type).converter(
              branching));
      files.push_back({type + suffix, FileOf(*densified, align)});
    }
    // Look-ahead grammar types: both sides and two data widths unaligned,
    // one aligned (the add-on bytes are never aligned).
    for (const char* type : {"compact_low_order_label_densifying_2124_shrunk_"
                             "array_ilabel_lookahead",
                             "compact_low_order_label_densifying_2124_shrunk_"
                             "array_olabel_lookahead",
                             "compact_low_order_label_densifying_4424_shrunk_"
                             "array_ilabel_lookahead"}) {
      if (align && files.back().name.find("lookahead") != std::string::npos) {
        break;
      }
      std::unique_ptr<Fst<StdArc>> lookahead(
          FstRegister<StdArc>::Singleton()->GetEntry(type).converter(
              branching));
      files.push_back({type + suffix, FileOf(*lookahead, align)});
    }
    // Edits over a const FST: a changed final weight and two edited states.
    StdEditFst edit{ConstFst<StdArc>(branching)};
    edit.SetFinal(1, 2.0F);
    edit.AddArc(0, StdArc(5, 6, 0.5F, 3));
    edit.DeleteArcs(2);
    files.push_back({"edit" + suffix, FileOf(edit, align)});
  }
  return files;
}

TEST(ReadRobustnessTest, ValidFilesReadBack) {
  ScratchFile scratch;
  for (const Mutant& file : ValidStdFiles()) {
    SCOPED_TRACE(file.name);
    std::istringstream strm(file.bytes);
    std::unique_ptr<Fst<StdArc>> fst(
        Fst<StdArc>::Read(strm, FstReadOptions("memory")));
    ASSERT_NE(fst, nullptr);
    Traverse(*fst);
    EXPECT_EQ(CountStates(*fst), 4);
  }
}

TEST(ReadRobustnessTest, DamagedStdFstFiles) {
  ScratchFile scratch;
  for (const Mutant& file : ValidStdFiles()) {
    // Map mode matters only where body arrays are held in regions, and maps
    // only aligned ones (the others fall back to reading, as read mode
    // does); every fourth case is read in map mode too, to bound the time.
    const bool map = file.name.find(" aligned") != std::string::npos;
    size_t n = 0;
    for (const Mutant& mutant : Mutate(file.name, file.bytes, 400, 200)) {
      ReadFst<StdArc>(mutant, map && n++ % 4 == 0, &scratch);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  for (const Mutant& mutant : Garbage())
    ReadFst<StdArc>(mutant, true, &scratch);
}

// Where the format makes a file unloadable the read must fail, not merely
// survive: every file cut short of its end and every file whose magic
// number is wrong, in read mode and (for aligned files) in map mode.
TEST(ReadRobustnessTest, CutFilesAndWrongMagicNumbersFail) {
  ScratchFile scratch;
  auto read = [&scratch](const Mutant& mutant, FstReadOptions::ReadMode mode) {
    ScopedCase scope(mutant.name);
    if (mode == FstReadOptions::kRead) {
      std::istringstream strm(mutant.bytes);
      FstReadOptions opts("memory");
      opts.mode = mode;
      return std::unique_ptr<Fst<StdArc>>(Fst<StdArc>::Read(strm, opts));
    }
    const std::string& path = scratch.Set(mutant.bytes);
    std::ifstream strm(path, std::ios::binary);
    FstReadOptions opts(path);
    opts.mode = mode;
    return std::unique_ptr<Fst<StdArc>>(Fst<StdArc>::Read(strm, opts));
  };
  for (const Mutant& file : ValidStdFiles()) {
    std::vector<Mutant> unloadable;
    std::string wrong_magic = file.bytes;
    wrong_magic[0] = static_cast<char>(wrong_magic[0] ^ 0x01);
    unloadable.push_back({file.name + " wrong magic", wrong_magic});
    for (size_t length = 0; length < file.bytes.size(); ++length) {
      unloadable.push_back({file.name + " cut to " + std::to_string(length),
                            file.bytes.substr(0, length)});
    }
    const bool map = file.name.find(" aligned") != std::string::npos;
    for (const Mutant& mutant : unloadable) {
      EXPECT_EQ(read(mutant, FstReadOptions::kRead), nullptr) << mutant.name;
      if (map) {
        EXPECT_EQ(read(mutant, FstReadOptions::kMap), nullptr)
            << mutant.name << " (map)";
      }
    }
  }
  // A binary symbol table cut short fails too (its magic number is not
  // compared, so a wrong one is no damage of the format).
  SymbolTable table("table name");
  table.AddSymbol("<eps>", 0);
  table.AddSymbol("one", 1);
  std::ostringstream out;
  ASSERT_TRUE(table.Write(out));
  const std::string bytes = out.str();
  for (size_t length = 0; length < bytes.size(); ++length) {
    ScopedCase scope("symbols cut to " + std::to_string(length));
    std::istringstream strm(bytes.substr(0, length));
    std::unique_ptr<SymbolTable> read(SymbolTable::Read(strm, "memory"));
    EXPECT_EQ(read, nullptr) << "cut to " << length;
  }
}

TEST(ReadRobustnessTest, DamagedFilesOfOtherArcTypes) {
  ScratchFile scratch;
  const VectorFst<LogArc> log_fst = Branching<LogArc>(true, true);
  const VectorFst<Log64Arc> log64_fst = Branching<Log64Arc>(true, false);
  const std::vector<std::pair<std::string, std::string>> log_files = {
      {"log vector", FileOf(log_fst, false)},
      {"log compact acceptor",
       FileOf(CompactAcceptorFst<LogArc>(log_fst), true)},
  };
  for (const auto& file : log_files) {
    size_t n = 0;
    for (const Mutant& mutant : Mutate(file.first, file.second, 100, 50)) {
      ReadFst<LogArc>(mutant, n++ % 4 == 0, &scratch);
    }
  }
  // 64-bit weights give arc records with padding.
  size_t n = 0;
  for (bool align : {false, true}) {
    const std::string name = align ? "log64 const aligned" : "log64 const";
    for (const Mutant& mutant :
         Mutate(name, FileOf(ConstFst<Log64Arc>(log64_fst), align), 100, 50)) {
      ReadFst<Log64Arc>(mutant, align && n++ % 4 == 0, &scratch);
    }
  }
}

TEST(ReadRobustnessTest, DamagedBinarySymbolTables) {
  SymbolTable table("table name");
  table.AddSymbol("<eps>", 0);
  table.AddSymbol("one", 1);
  table.AddSymbol("two", 2);
  table.AddSymbol("sparse", 70000);
  table.AddSymbol("again", 3);
  std::ostringstream out;
  ASSERT_TRUE(table.Write(out));
  std::vector<Mutant> mutants = Mutate("symbols", out.str(), 1000, 300);
  for (const Mutant& g : Garbage()) mutants.push_back(g);
  for (const Mutant& mutant : mutants) {
    ScopedCase scope(mutant.name);
    std::istringstream strm(mutant.bytes);
    std::unique_ptr<SymbolTable> read(SymbolTable::Read(strm, "memory"));
    if (read != nullptr) TraverseTable(*read);
  }
}

TEST(ReadRobustnessTest, DamagedTextSymbolTables) {
  const std::string good =
      "<eps>\t0\none\t1\ntwo 2\n\nsparse\t70000\nagain\t3\n";
  std::vector<Mutant> mutants = Mutate("text symbols", good, 1000, 100);
  for (const Mutant& g : Garbage()) mutants.push_back(g);
  mutants.push_back({"long line", std::string(9000, 'a') + "\t1\n"});
  mutants.push_back({"huge key", "a\t99999999999999999999\n"});
  mutants.push_back({"negative key", "a\t-1\n"});
  mutants.push_back({"nul byte", std::string("a\0b\t1\n", 6)});
  ScratchFile scratch;
  for (bool negative : {false, true}) {
    SymbolTableTextOptions opts;
    opts.negative_keys_allowed = negative;
    for (const Mutant& mutant : mutants) {
      ScopedCase scope(mutant.name);
      const std::string& path = scratch.Set(mutant.bytes);
      std::unique_ptr<SymbolTable> read(SymbolTable::ReadText(path, opts));
      if (read != nullptr) TraverseTable(*read);
    }
  }
}

// LoadFst reads through a stream over a file resource: from memory in read
// mode, and from a file in map mode, where the library maps the file named
// like the resource.
TEST(ReadRobustnessTest, DamagedFilesThroughLoadFst) {
  using MemoryResource =
      speech::tavo::MemoryFileResourceImpl<speech::tavo::SimpleFileResource>;
  const VectorFst<StdArc> branching = Branching<StdArc>(true, false);
  std::unique_ptr<Fst<StdArc>> densified(
      FstRegister<StdArc>::Singleton()
          ->GetEntry("compact_low_order_label_densifying_2224_shrunk_array")
          .converter(branching));
  const std::vector<Mutant> files = {
      {"load const aligned", FileOf(ConstFst<StdArc>(branching), true)},
      {"load label densifying shrunk array", FileOf(*densified, true)},
      {"load low order shrunk array",
       FileOf(StdCompactLowOrderShrunkArrayFst(branching), true)},
      {"load vector", FileOf(branching, false)},
  };
  const std::string saved_mode = FLAGS_fst_read_mode;
  ScratchFile scratch;
  speech::tavo::LogCapture log;  // The engine's lines stay out of the output.
  for (const Mutant& file : files) {
    std::vector<Mutant> mutants = Mutate(file.name, file.bytes, 40, 20);
    for (const Mutant& g : Garbage()) mutants.push_back(g);
    for (const Mutant& mutant : mutants) {
      const std::string& path = scratch.Set(mutant.bytes);
      for (const char* mode : {"read", "map"}) {
        ScopedCase scope(mutant.name + " (LoadFst, " + mode + ")");
        FLAGS_fst_read_mode = mode;
        std::unique_ptr<speech::tavo::FileResource> resource;
        if (std::string(mode) == "read") {
          resource = std::make_unique<MemoryResource>();
        } else {
          resource = std::make_unique<speech::tavo::SimpleFileResource>();
        }
        ASSERT_TRUE(resource->Get(path, speech::tavo::FileResource::kRead,
                                  speech::tavo::FileResource::kNoHint));
        std::unique_ptr<Fst<StdArc>> fst(
            speech::tavo::compat::LoadFst(resource.get()));
        if (fst != nullptr) Traverse(*fst);
      }
    }
  }
  FLAGS_fst_read_mode = saved_mode;
}

}  // namespace
}  // namespace nlp_fst
