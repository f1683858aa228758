// Grammar archives: writing, reading through file resources, and the
// manager's loading.

#include "speech/tavo/engine/common/compat/grm_manager.h"

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/sttable_reader.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {
namespace compat {
namespace {

using ::nlp_fst::ArcIterator;
using ::nlp_fst::Fst;
using ::nlp_fst::StdArc;
using ::nlp_fst::VectorFst;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

// Clears the library's error-fatal flag for its scope and restores the saved value on exit, so
// errors in damaged archives come back as failures instead of being fatal.
class ErrorFlagScope {
 public:
  ErrorFlagScope() : saved_(FLAGS_fst_error_fatal) {
    FLAGS_fst_error_fatal = false;
  }
  ~ErrorFlagScope() { FLAGS_fst_error_fatal = saved_; }

 private:
  bool saved_;
};

// One state with loops on the labels, in the order given.
VectorFst<StdArc> Loops(const std::vector<int>& labels) {
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(0, 0);
  // Arcs keep the given order, so {'c', 'a', 'b'} gives an FST that is not sorted on input labels.
  for (const int label : labels) fst.AddArc(0, StdArc(label, label, 0, 0));
  return fst;
}

std::vector<int> LabelsOf(const Fst<StdArc>& fst) {
  std::vector<int> labels;
  for (ArcIterator<Fst<StdArc>> aiter(fst, 0); !aiter.Done(); aiter.Next()) {
    labels.push_back(aiter.Value().ilabel);
  }
  return labels;
}

// The archive bytes, built in memory by WriteGrammarArchive.
std::string Archive(const std::vector<ArchiveEntry>& entries) {
  std::ostringstream strm;
  EXPECT_TRUE(WriteGrammarArchive(entries, &strm));
  return strm.str();
}

// Loads from a memory resource over the string's bytes.
bool Load(GrmManager* manager, const std::string& bytes) {
  MemoryResource resource(bytes.data(), static_cast<int64_t>(bytes.size()));
  return manager->LoadArchive(&resource);
}

// Uses the converter registered for the type name; the caller owns the result.
std::unique_ptr<Fst<StdArc>> Converted(const Fst<StdArc>& fst,
                                       const std::string& type) {
  return std::unique_ptr<Fst<StdArc>>(
      nlp_fst::FstRegister<StdArc>::Singleton()->GetEntry(type).converter(fst));
}

TEST(GrmManagerTest, LoadSortsWhatIsNotSorted) {
  const VectorFst<StdArc> unsorted = Loops({'c', 'a', 'b'});
  const VectorFst<StdArc> sorted = Loops({'a', 'b'});
  ASSERT_TRUE(sorted.Properties(nlp_fst::kInputLabelSorted, true));
  const std::unique_ptr<Fst<StdArc>> compact =
      Converted(sorted, "compact_acceptor");
  const std::unique_ptr<Fst<StdArc>> unsorted_const =
      Converted(unsorted, "const");
  GrmManager manager;
  // The unsorted vector becomes a sorted vector, the sorted compact acceptor is kept as it is, and
  // the unsorted const FST is replaced by a vector copy.
  ASSERT_TRUE(Load(&manager, Archive({{"v", &unsorted},
                                      {"c", compact.get()},
                                      {"k", unsorted_const.get()}})));
  ASSERT_EQ(3U, manager.rules().size());
  const Fst<StdArc>* v = manager.GetRule("v");
  EXPECT_EQ("vector", v->Type());
  EXPECT_THAT(LabelsOf(*v), ElementsAre('a', 'b', 'c'));
  EXPECT_TRUE(v->Properties(nlp_fst::kInputLabelSorted, false));
  EXPECT_EQ("compact_acceptor", manager.GetRule("c")->Type());
  EXPECT_EQ("vector", manager.GetRule("k")->Type());
  std::string out;
  // Every loop maps a label to itself, so sorting changes the arc order but not the output.
  EXPECT_TRUE(manager.RewriteBytes("v", "cab", &out));
  EXPECT_EQ("cab", out);
  EXPECT_TRUE(manager.RewriteBytes("c", "ba", &out));
  EXPECT_EQ("ba", out);
}

TEST(GrmManagerTest, LaterEntryOfAKeyWins) {
  const VectorFst<StdArc> first = Loops({'a'});
  const VectorFst<StdArc> second = Loops({'b'});
  GrmManager manager;
  ASSERT_TRUE(Load(&manager, Archive({{"r", &first}, {"r", &second}})));
  ASSERT_EQ(1U, manager.rules().size());
  EXPECT_THAT(LabelsOf(*manager.GetRule("r")), ElementsAre('b'));
  // A second load replaces every rule.
  ASSERT_TRUE(Load(&manager, Archive({{"s", &first}})));
  EXPECT_EQ(nullptr, manager.GetRule("r"));
  EXPECT_NE(nullptr, manager.GetRule("s"));
}

// Walks the reader by hand: its type, the current key, lookups with Find, the FST at the current
// entry, and the end.
TEST(GrmManagerTest, ReaderWalksTheEntries) {
  const VectorFst<StdArc> fst = Loops({'a'});
  std::istringstream strm(Archive({{"one", &fst}}));
  STTableFarStreamReader reader(new STTableStreamReader(&strm));
  EXPECT_EQ(nlp_fst::kArchiveTypeSTTable, reader.Type());
  reader.Reset();
  ASSERT_FALSE(reader.Done());
  EXPECT_EQ("one", reader.GetKey());
  EXPECT_TRUE(reader.Find("one"));
  EXPECT_FALSE(reader.Find("two"));
  EXPECT_THAT(LabelsOf(*reader.GetFst()), ElementsAre('a'));
  reader.Next();
  EXPECT_TRUE(reader.Done());
  EXPECT_FALSE(reader.Error());
  reader.Next();  // Nothing more.
  EXPECT_TRUE(reader.Done());
}

std::vector<std::string>* RawLines() {
  // A plain function pointer cannot carry state, so the lines live in a never-destroyed static
  // that the callback and the test share.
  static std::vector<std::string>* const lines = new std::vector<std::string>;
  return lines;
}

// Keeps only ERROR texts, as the logger delivers them, with their source-location prefix.
void RecordRaw(LogLevel level, const char* /*component*/, const char* text) {
  if (level == LogLevel::Error) RawLines()->push_back(text);
}

TEST(GrmManagerTest, WrongMagicAndVersion) {
  const VectorFst<StdArc> fst = Loops({'a'});
  GrmManager manager;
  ASSERT_TRUE(Load(&manager, Archive({{"old", &fst}})));
  std::ostringstream plain;
  ASSERT_TRUE(fst.Write(plain, nlp_fst::FstWriteOptions("x")));
  std::string version2 = Archive({{"new", &fst}});
  // Overwrites byte 4 of a good archive so that only the version check fails, as the expected
  // message shows.
  version2[4] = 2;
  struct Case {
    std::string bytes;
    const char* message;
  };
  // A plain FST file fails the archive's type check.
  const Case cases[] = {
      {plain.str(), "Wrong file type! expecting 2125656924, got 2125659606"},
      {version2, "Wrong file version!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RawLines()->clear();
    // The callback is installed only around the load, and removed after it, so later logging goes
    // the usual way.
    Logger::Instance().SetCallback(&RecordRaw);
    EXPECT_FALSE(Load(&manager, c.bytes));
    Logger::Instance().SetCallback(nullptr);
    // One line from the reader with its file-and-line prefix, then the manager's own line.
    ASSERT_EQ(2U, RawLines()->size());
    EXPECT_THAT((*RawLines())[0],
                ::testing::MatchesRegex("\\[sttable_reader\\.cc:[0-9]+\\] .*"));
    EXPECT_THAT((*RawLines())[0], HasSubstr(c.message));
    EXPECT_THAT((*RawLines())[1], HasSubstr("Unable to open FAR from"));
    // The failed load leaves the rule from the first archive.
    EXPECT_NE(nullptr, manager.GetRule("old"));
  }
}

void PutInt64(std::string* bytes, size_t at, int64_t value) {
  // Native byte order, at any offset inside the string; the caller keeps at + 8 within its size.
  std::memcpy(&(*bytes)[at], &value, sizeof(value));
}

void PutInt32(std::string* bytes, size_t at, int32_t value) {
  std::memcpy(&(*bytes)[at], &value, sizeof(value));
}

TEST(GrmManagerTest, DamagedArchivesFailAndKeepTheRules) {
  ErrorFlagScope not_fatal;
  const VectorFst<StdArc> fst = Loops({'a'});
  const std::string good = Archive({{"ab", &fst}, {"cd", &fst}});
  const size_t size = good.size();
  // The cases treat the last 8 bytes as the entry count and the 16 before them as the two entries'
  // 8-byte offsets; index is where the first offset starts.
  const size_t index = size - 8 - 16;
  int64_t second = 0;
  // The offset at which the second entry, key "cd", begins.
  std::memcpy(&second, &good[index + 8], sizeof(second));
  // An FST file whose type no reader knows.
  std::string unknown_type = good;
  // Skips the 4-byte key length, the 2-byte key and 8 more bytes to land on the 6-byte type name,
  // whose last letter becomes upper case.
  unknown_type.replace(second + 4 + 2 + 4 + 4, 6, "vectoR");
  struct Case {
    const char* name;
    std::function<void(std::string*)> damage;
  };
  const Case cases[] = {
      {"count 0", [&](std::string* b) { PutInt64(b, size - 8, 0); }},
      {"count -1", [&](std::string* b) { PutInt64(b, size - 8, -1); }},
      {"count huge", [&](std::string* b) { PutInt64(b, size - 8, 1LL << 60); }},
      {"count over the file",
       [&](std::string* b) {
         PutInt64(b, size - 8, static_cast<int64_t>(size) / 12);
       }},
      {"truncated index", [&](std::string* b) { b->erase(index, 8); }},
      {"only a header", [&](std::string* b) { b->resize(12); }},
      {"offset past the end",
       [&](std::string* b) {
         PutInt64(b, index + 8, static_cast<int64_t>(size) + 100);
       }},
      {"offset before the entries",
       [&](std::string* b) { PutInt64(b, index, 3); }},
      {"offset negative", [&](std::string* b) { PutInt64(b, index, -8); }},
      {"key length negative", [&](std::string* b) { PutInt32(b, second, -5); }},
      {"key length past the entries",
       [&](std::string* b) {
         PutInt32(b, second, static_cast<int32_t>(size));
       }},
      {"unknown FST type", [&](std::string* b) { *b = unknown_type; }},
      {"second FST cut",
       [&](std::string* b) {
         // The second entry's body runs into the index; the FST then ends
         // at the end of the file.
         b->erase(second + 30, index - second - 30);
         // After the cut, the index sits 30 bytes after the second entry's start. Both offsets are
         // written again at the new end: 8 for the first entry, and the unchanged start of the
         // second.
         PutInt64(b, b->size() - 8 - 16, 8);
         PutInt64(b, b->size() - 8 - 8, static_cast<int64_t>(second));
       }},
  };
  GrmManager manager;
  ASSERT_TRUE(Load(&manager, good));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    // Each case damages a fresh copy of the good archive.
    c.damage(&bytes);
    LogCapture log;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(&manager, bytes));
    const std::string fst_log = ::testing::internal::GetCapturedStderr();
    int errors = 0;
    for (const LogCapture::Line& line : log.lines()) {
      if (line.level == LogLevel::Error) ++errors;
    }
    // Every failure must leave at least one ERROR line; the library's stderr output is shown when
    // it does not.
    EXPECT_GE(errors, 1) << fst_log;
    // Both rules of the good archive remain after every failed load.
    EXPECT_EQ(2U, manager.rules().size());
  }
}

TEST(GrmManagerTest, ExportFarOnlyLogs) {
  GrmManager manager;
  LogCapture log;
  manager.ExportFar("any");
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 We don't export FARs through this interface!"));
}

}  // namespace
}  // namespace compat
}  // namespace tavo
}  // namespace speech
