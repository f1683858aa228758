/*
 * Tests ProjectFile's name resolution, its string access and its failures on a small in-memory
 * project, then Open through a factory on the test voice. The fixture project holds a plain name,
 * an '@' name, an empty string, a bare '@' and a number, which together reach each branch of
 * add_prefix and the non-string check. Error paths are checked through the captured log lines, in
 * order.
 */
#include "speech/tavo/engine/common/core/project_file.h"

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text =
        "VirelleFile Project\n"
        "RunVoiceFile \"x.dat\" ;\n"
        "G2pFstFile \"@/abs/x.dat\" ;\n"
        "Empty \"\" ;\n"
        "JustAt \"@\" ;\n"
        "Number 5 ;\n";
    MemoryResource resource(text.data(), text.size());
    ASSERT_TRUE(project_.tree_map().Load(&resource));
  }

  ProjectFile project_;
};

TEST_F(ProjectFileTest, ResolvesNamesWithThePrefix) {
  // A prefix is joined as it stands: "/voices" and "x.dat" give "/voicesx.dat". An empty value
  // gets just the prefix, and a bare "@" gives "".
  const struct {
    const char* prefix;
    const char* key;
    const char* full;
  } cases[] = {
      {"d/", "RunVoiceFile", "d/x.dat"},
      {"d/", "G2pFstFile", "/abs/x.dat"},
      {"d/", "Empty", "d/"},
      {"d/", "JustAt", ""},
      {"", "RunVoiceFile", "x.dat"},
      {"", "G2pFstFile", "/abs/x.dat"},
      {"/voices", "RunVoiceFile", "/voicesx.dat"},
  };
  LogCapture log;
  for (const auto& c : cases) {
    project_.set_prefix(c.prefix);
    EXPECT_EQ(project_.get_full(c.key), c.full) << c.prefix << c.key;
  }
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(ProjectFileTest, GetReturnsTheStoredCharacters) {
  project_.set_prefix("d/");
  const char* first = project_.get("RunVoiceFile");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "x.dat");
  // The same pointer comes back each time because get returns the characters stored in the tree
  // map.
  EXPECT_EQ(project_.get("RunVoiceFile"), first);
  // check accepts a value of any type; only the string lookups reject Number.
  EXPECT_TRUE(project_.check("Number"));
}

TEST_F(ProjectFileTest, MissingAndUnusableKeys) {
  MemoryResource resource;
  LogCapture log;
  EXPECT_EQ(project_.get_full("Missing"), "");
  EXPECT_EQ(project_.get("Missing"), nullptr);
  EXPECT_FALSE(project_.check("Run.VoiceFile"));
  EXPECT_FALSE(project_.Open(&resource, "Missing", FileResource::kNoHint));
  // A value that is not a file name fails instead of being misread.
  EXPECT_EQ(project_.get("Number"), nullptr);
  EXPECT_EQ(project_.get_full("Number"), "");
  EXPECT_FALSE(project_.Open(&resource, "Number", FileResource::kNoHint));
  EXPECT_FALSE(project_.Open(nullptr, "RunVoiceFile", FileResource::kNoHint));
  // Each lookup of "Missing" logs once, from check. The dotted key logs the tree map's own line
  // before check's. Open on an absent key logs only its warning. Number fails with the same line
  // in get, get_full and Open. The null resource is reported only after its key has resolved.
  EXPECT_THAT(
      log.Summary(),
      ElementsAre(
          "4 Project file does not contain a definition for \"Missing\"",
          "4 Project file does not contain a definition for \"Missing\"",
          "4 Dots are not supported in contains ('Run.VoiceFile')!",
          "4 Project file does not contain a definition for \"Run.VoiceFile\"",
          "3 Project file could not find the resource named \"Missing\"",
          "4 Project file entry \"Number\" is not a file name string",
          "4 Project file entry \"Number\" is not a file name string",
          "4 Project file entry \"Number\" is not a file name string",
          "4 No resource to open \"RunVoiceFile\" in"));
  // No failed Open reached the resource, so it holds no name and reads as at end of file.
  EXPECT_EQ(resource.filename(), "");
  EXPECT_TRUE(resource.eof());
}

// A voice in testdata: its project opens each parameter file through a
// factory of in-memory resources.
TEST(ProjectFileOpenTest, OpensThroughAFactory) {
  const std::string dir = std::string(TAVO_TESTDATA_DIR) + "/core/voice";
  std::unique_ptr<FileResource> project_resource(
      SimpleFileResource::Open(dir + "/voice.project", FileResource::kRead));
  ASSERT_NE(project_resource, nullptr);
  ProjectFile project;
  project_resource->rewind();
  ASSERT_TRUE(project.tree_map().Load(project_resource.get()));
  project.set_prefix(dir + "/");

  FileResourceFactory<MemoryResource> factory;
  std::unique_ptr<FileResource> resource(factory.Manufacture());
  ASSERT_TRUE(
      project.Open(resource.get(), "EngineParamsFile", FileResource::kNoHint));
  EXPECT_EQ(resource->filename(), dir + "/engine.params");
  // The factory's resources are in-memory ones, so the opened file reports itself memory-mapped.
  EXPECT_TRUE(resource->is_memory_mapped());
  TreeMap params;
  ASSERT_TRUE(params.Load(resource.get()));
  EXPECT_EQ(*params["synthesis_method"]->sval, "hmm");

  std::unique_ptr<FileResource> missing(factory.Manufacture());
  LogCapture log;
  EXPECT_FALSE(
      project.Open(missing.get(), "RunVoiceFile", FileResource::kNoHint));
  // The key resolves, but the prefixed file can't be read; the resource's Get logs the only line
  // and Open returns its false.
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Failed to fopen path \"" + dir + "/voice.dat\""));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
