// Loading FSTs from every kind of file resource.

#include "speech/tavo/engine/common/compat/compact_fst.h"

#include <memory>
#include <sstream>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::nlp_fst::ArcIterator;
using ::nlp_fst::ConstFst;
using ::nlp_fst::Fst;
using ::nlp_fst::FstWriteOptions;
using ::nlp_fst::StdArc;
using ::nlp_fst::VectorFst;
using ::testing::ElementsAre;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

// Three states: arcs 0→1 on 1:2, 1→2 on 0:3 and 1→0 on 4:0, with final weight 0.25 at state 2.
// State 1 thus has two arcs, one of them with an input epsilon.
VectorFst<StdArc> MakeFst() {
  VectorFst<StdArc> fst;
  for (int i = 0; i < 3; ++i) fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(1, 2, 0.5F, 1));
  fst.AddArc(1, StdArc(0, 3, 1.5F, 2));
  fst.AddArc(1, StdArc(4, 0, 2.5F, 0));
  fst.SetFinal(2, 0.25F);
  return fst;
}

// Serializes with the library's own Write under the source name "x"; a failed write is an
// expectation failure, not an abort.
std::string FileOf(const Fst<StdArc>& fst) {
  std::ostringstream strm;
  EXPECT_TRUE(fst.Write(strm, FstWriteOptions("x", true, true, true, true)));
  return strm.str();
}

// The arc checks hold only if state 1's arcs keep the order in which they were added.
void ExpectLikeMakeFst(const Fst<StdArc>& fst) {
  EXPECT_EQ(fst.Start(), 0);
  EXPECT_EQ(fst.Final(2), nlp_fst::TropicalWeight(0.25F));
  EXPECT_EQ(fst.NumArcs(1), 2u);
  EXPECT_EQ(fst.NumInputEpsilons(1), 1u);
  ArcIterator<Fst<StdArc>> aiter(fst, 1);
  EXPECT_EQ(aiter.Value().olabel, 3);
  aiter.Next();
  EXPECT_EQ(aiter.Value().nextstate, 0);
}

// Kind 0 opens a stdio resource, 1 maps the file, and 2 is a memory resource filled by Get. The
// mapped kind may come back null, and callers check for it.
std::unique_ptr<FileResource> Open(int kind, const std::string& path) {
  std::unique_ptr<FileResource> resource;
  switch (kind) {
    case 0:
      resource = std::make_unique<SimpleFileResource>();
      break;
    case 1:
      return std::unique_ptr<FileResource>(
          MmapFileResource::Open(path, FileResource::kRead));
    default:
      resource = std::make_unique<MemoryResource>();
      break;
  }
  EXPECT_TRUE(resource->Get(path, FileResource::kRead, FileResource::kNoHint));
  return resource;
}

class LoadFstTest : public ::testing::TestWithParam<int> {
 protected:
  // Tests change the global read-mode flag, so the fixture saves it at construction and restores
  // it here for later tests.
  ~LoadFstTest() override { FLAGS_fst_read_mode = saved_mode_; }

  std::string saved_mode_ = FLAGS_fst_read_mode;
};

TEST_P(LoadFstTest, ReadsWhatTheLibraryWrote) {
  const VectorFst<StdArc> vector_fst = MakeFst();
  const ConstFst<StdArc> const_fst(vector_fst);
  // Both the vector and the const form are written, and each file is read in both read modes, four
  // loads in all.
  for (const Fst<StdArc>* written :
       {static_cast<const Fst<StdArc>*>(&vector_fst),
        static_cast<const Fst<StdArc>*>(&const_fst)}) {
    for (const char* mode : {"read", "map"}) {
      FLAGS_fst_read_mode = mode;
      // A new file and resource each round, so every load starts at offset 0.
      TempFile file(FileOf(*written));
      std::unique_ptr<FileResource> resource = Open(GetParam(), file.path());
      ASSERT_NE(resource, nullptr);
      LogCapture log;
      std::unique_ptr<Fst<StdArc>> fst(compat::LoadFst(resource.get()));
      ASSERT_NE(fst, nullptr) << written->Type() << " " << mode;
      EXPECT_EQ(fst->Type(), written->Type());
      ExpectLikeMakeFst(*fst);
      ASSERT_FALSE(log.lines().empty());
      EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
      EXPECT_EQ(log.lines()[0].text,
                "Loading FST from \"" + file.path() + "\" ...");
      if (fst->Type() == "const") {
        // In map mode the library maps the file named like the resource.
        EXPECT_EQ(static_cast<const ConstFst<StdArc>*>(fst.get())->IsMapped(),
                  std::string(mode) == "map");
      }
    }
  }
}

TEST_P(LoadFstTest, ReadsFromTheResourcePosition) {
  // 32 bytes of padding precede the FST. After the seek, the load must start at offset 32 and can
  // still map the file in map mode.
  const std::string prefix(32, 'p');
  TempFile file(prefix + FileOf(ConstFst<StdArc>(MakeFst())));
  std::unique_ptr<FileResource> resource = Open(GetParam(), file.path());
  ASSERT_NE(resource, nullptr);
  ASSERT_TRUE(resource->Seek(FileResource::kBegin, 32));
  FLAGS_fst_read_mode = "map";
  LogCapture log;
  std::unique_ptr<Fst<StdArc>> fst(compat::LoadFst(resource.get()));
  ASSERT_NE(fst, nullptr);
  ExpectLikeMakeFst(*fst);
  EXPECT_TRUE(static_cast<const ConstFst<StdArc>*>(fst.get())->IsMapped());
}

TEST_P(LoadFstTest, BadDataIsALoggedFailure) {
  const std::string good = FileOf(MakeFst());
  // Garbage text, a good file with its last 7 bytes cut off, and an empty file.
  for (const std::string& bytes :
       {std::string("not an fst at all"), good.substr(0, good.size() - 7),
        std::string()}) {
    TempFile file(bytes);
    std::unique_ptr<FileResource> resource = Open(GetParam(), file.path());
    if (resource == nullptr) continue;  // An empty file cannot be mapped.
    LogCapture log;
    ::testing::internal::CaptureStderr();
    std::unique_ptr<Fst<StdArc>> fst(compat::LoadFst(resource.get()));
    const std::string library_log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fst, nullptr);
    EXPECT_NE(library_log, "");
    // Exactly the start line and then the failure line, in that order.
    EXPECT_THAT(
        log.Summary(),
        ElementsAre("2 Loading FST from \"" + file.path() + "\" ...",
                    "4 Failed to load FST from \"" + file.path() + "\""));
  }
}

INSTANTIATE_TEST_SUITE_P(StdioMmapAndMemory, LoadFstTest,
                         ::testing::Values(0, 1, 2));

// A null resource returns at once after a single log line.
TEST(LoadFstNullTest, NoResource) {
  LogCapture log;
  EXPECT_EQ(compat::LoadFst(nullptr), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
