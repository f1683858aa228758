/*
 * Runs the loader against an in-process host whose file system root and URL base are two scratch
 * directories, so a test can plant or damage cached and source files directly and inspect the
 * cache afterwards. Each test queues records, runs a pass until the recording listener's last
 * event is "loaded" or "failed", and checks the event sequence, the captured standard output, the
 * loaded bytes and the cache contents. Injected host faults make chosen host calls fail, either
 * when they complete or at once.
 */
#include "speech/tavo/brivo_norix/tts_data_file_loader.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "qx/in_process_host.h"
#include "qx/instance.h"
#include "qx/module.h"
#include "speech/tavo/brivo_norix/plugin_test_util.h"

namespace {

using speech_tavo_brivo_norix::testing_util::Bytes;
using speech_tavo_brivo_norix::testing_util::Md5Hex;
using speech_tavo_brivo_norix::testing_util::ScratchDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The host needs a loaded module to create an instance; an instance with no behaviour of its own
// is enough to own the loader's host objects.
class PlainModule : public qx::Module {
 public:
  qx::Instance* CreateInstance(QX_Instance instance) override {
    return new qx::Instance(instance);
  }
};

qx::Module* CreatePlainModule() { return new PlainModule; }

// Records each listener call as a string, so a whole pass can be compared against an expected
// sequence with ElementsAre.
class RecordingListener : public TtsDataFileListener {
 public:
  void OnAllFilesLoaded() override { events.push_back("loaded"); }
  void OnProgressUpdate(int percent) override {
    events.push_back("percent:" + std::to_string(percent));
  }
  void OnLoadFailed() override { events.push_back("failed"); }

  // Progress events only ever precede the terminal one, so a terminal last event means the pass
  // has ended; Load and the tests' RunUntil calls stop on this.
  bool finished() const {
    return !events.empty() &&
           (events.back() == "loaded" || events.back() == "failed");
  }
  std::vector<std::string> events;
};

class TtsDataFileLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHost(0); }

  // The loader is reset before the host so that its file, URL and file-system objects are released
  // while the host that issued them still exists. piece_bytes is handed to the host as the size of
  // the pieces in which it delivers URL bodies.
  void StartHost(int32_t piece_bytes) {
    loader_.reset();
    host_.reset();
    qx::InProcessHost::Options options;
    options.file_system_root = cache_.path();
    options.url_base = source_.path();
    options.url_read_piece_bytes = piece_bytes;
    host_.reset(new qx::InProcessHost(options));
    ASSERT_TRUE(host_->LoadModule(&CreatePlainModule));
    instance_ = host_->CreateInstance();
    ASSERT_NE(instance_, 0);
    NewLoader();
  }

  // Clearing the events matters when a loader is replaced within one test: otherwise finished()
  // would already be true from the previous loader's pass.
  void NewLoader() {
    listener_.events.clear();
    loader_.reset(
        new TtsDataFileLoader(qx::InstanceHandle(instance_), &listener_));
  }

  // Puts `bytes` at the source under `name` and queues it.
  void AddSource(int kind, const std::string& name, const std::string& bytes) {
    source_.Write(name, bytes);
    // The URL and the cache path are both the name, and the digest and size come from the planted
    // bytes, so the record matches its source exactly.
    ASSERT_TRUE(
        loader_->AddFile(kind, name, name, Md5Hex(bytes), bytes.size()));
  }

  // Runs one pass; returns the printed lines.
  std::string Load() {
    // Without this, a terminal event from an earlier pass would end the wait before the new pass
    // had run.
    listener_.events.clear();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loader_->StartLoading());
    host_->RunUntil([this] { return listener_.finished(); }, 10000);
    return testing::internal::GetCapturedStdout();
  }

  // Index k counts loaded data and memory files in queue order, so it can shift when an earlier
  // record loads in a later pass.
  std::string LoadedBytes(int k) const {
    return std::string(reinterpret_cast<const char*>(loader_->file_data(k)),
                       loader_->file_size(k));
  }

  ScratchDir cache_, source_;
  std::unique_ptr<qx::InProcessHost> host_;
  QX_Instance instance_ = 0;
  RecordingListener listener_;
  std::unique_ptr<TtsDataFileLoader> loader_;
};

const int kData = TtsDataFileInfo::kDataFile;
const int kMemory = TtsDataFileInfo::kMemoryFile;

TEST_F(TtsDataFileLoaderTest, FetchesCachesAndThenReadsFromTheCache) {
  const std::string a = Bytes(100, 1), b = Bytes(300, 2), m = Bytes(50, 3);
  AddSource(kData, "en/a.dat", a);
  AddSource(kData, "b.dat", b);
  AddSource(kMemory, "en/m.dat", m);
  std::string out = Load();
  ASSERT_EQ(listener_.events.back(), "loaded") << out;
  // Progress rises strictly to 100 and is followed by exactly one "loaded".
  ASSERT_GE(listener_.events.size(), 2u);
  int last = 0;
  for (size_t i = 0; i + 1 < listener_.events.size(); ++i) {
    ASSERT_THAT(listener_.events[i], HasSubstr("percent:"));
    // substr(8) skips the eight characters of "percent:".
    const int percent = std::stoi(listener_.events[i].substr(8));
    EXPECT_GT(percent, last);
    last = percent;
  }
  EXPECT_EQ(last, 100);
  EXPECT_THAT(out, HasSubstr("Finished all 3 files!"));
  EXPECT_THAT(out, HasSubstr("Creating directory (incl ancestors): /en"));
  // A file at the root of the file system needs no directory.
  EXPECT_THAT(out, Not(HasSubstr("Creating directory (incl ancestors): /\n")));

  ASSERT_EQ(loader_->file_count(), 3);
  EXPECT_EQ(loader_->file_path(0), "en/a.dat");
  EXPECT_EQ(LoadedBytes(0), a);
  EXPECT_EQ(LoadedBytes(1), b);
  EXPECT_EQ(LoadedBytes(2), m);
  EXPECT_EQ(cache_.Read("en/a.dat"), a);
  EXPECT_EQ(cache_.Read("b.dat"), b);
  EXPECT_FALSE(cache_.Exists("en/m.dat"));  // Memory files are not cached.

  // A second loader finds both data files in the cache: nothing is fetched,
  // so nothing is reported as progress.
  source_.Remove("en/a.dat");
  source_.Remove("b.dat");
  NewLoader();
  ASSERT_TRUE(loader_->AddFile(kData, "en/a.dat", "en/a.dat", Md5Hex(a), 100));
  ASSERT_TRUE(loader_->AddFile(kData, "b.dat", "b.dat", Md5Hex(b), 300));
  out = Load();
  EXPECT_THAT(listener_.events, ElementsAre("loaded")) << out;
  EXPECT_THAT(out, Not(HasSubstr("LoadFromNetwork")));
  EXPECT_EQ(LoadedBytes(0), a);
  EXPECT_EQ(LoadedBytes(1), b);
}

TEST_F(TtsDataFileLoaderTest, ProgressOfAFileFetchedInPieces) {
  // With 200000 bytes arriving in 65536-byte pieces, progress after each piece is 65536/200000 =
  // 32.8, 131072/200000 = 65.5, 196608/200000 = 98.3 and finally 100 percent, each truncated to a
  // whole number.
  StartHost(65536);
  AddSource(kMemory, "m.dat", Bytes(200000, 4));
  const std::string out = Load();
  EXPECT_THAT(listener_.events,
              ElementsAre("percent:32", "percent:65", "percent:98",
                          "percent:100", "loaded"))
      << out;
  EXPECT_THAT(out, HasSubstr("Finished all 1 files!"));
}

TEST_F(TtsDataFileLoaderTest, BadCachedCopiesAreDeletedAndFetchedAgain) {
  const std::string a = Bytes(1000, 5), b = Bytes(1000, 6);
  AddSource(kData, "v/a.dat", a);
  AddSource(kData, "v/b.dat", b);
  // 999 bytes where 1000 are expected: the size check rejects record 0 before any digest is
  // computed.
  cache_.Write("v/a.dat", a.substr(0, 999));  // wrong size
  std::string damaged = b;
  damaged[500] ^= 1;
  // The size matches, so only the MD5 comparison can expose the flipped bit in record 1.
  cache_.Write("v/b.dat", damaged);  // right size, wrong content
  std::string out = Load();
  ASSERT_EQ(listener_.events.back(), "loaded") << out;
  EXPECT_THAT(out, HasSubstr("File 0 not on disk, deleting file."));
  EXPECT_THAT(out, HasSubstr("MD5 sums do not match for: v/b.dat"));
  EXPECT_THAT(out, HasSubstr("LoadFromNetwork 1"));
  EXPECT_EQ(LoadedBytes(0), a);
  EXPECT_EQ(LoadedBytes(1), b);
  EXPECT_EQ(cache_.Read("v/a.dat"), a);
  EXPECT_EQ(cache_.Read("v/b.dat"), b);

  // The next loading reads both from the cache.
  NewLoader();
  ASSERT_TRUE(loader_->AddFile(kData, "v/a.dat", "v/a.dat", Md5Hex(a), 1000));
  ASSERT_TRUE(loader_->AddFile(kData, "v/b.dat", "v/b.dat", Md5Hex(b), 1000));
  out = Load();
  EXPECT_THAT(listener_.events, ElementsAre("loaded"));
  EXPECT_THAT(out, Not(HasSubstr("LoadFromNetwork")));
}

TEST_F(TtsDataFileLoaderTest, FailuresEndThePassAndALaterPassRetries) {
  const std::string good = Bytes(3000, 7);
  std::string bad = good;
  bad[10] ^= 1;
  // The source differs from the expected digest at byte 10, so fetching succeeds but verification
  // fails, and the failed record must not reach the cache.
  source_.Write("a.dat", bad);  // The source itself is damaged.
  ASSERT_TRUE(loader_->AddFile(kData, "a.dat", "a.dat", Md5Hex(good), 3000));
  AddSource(kData, "ok.dat", Bytes(10, 8));
  std::string out = Load();
  ASSERT_EQ(listener_.events.back(), "failed") << out;
  EXPECT_THAT(out, HasSubstr("MD5 sums do not match for: a.dat"));
  EXPECT_THAT(out, HasSubstr("Loading failed: 1 of 2 files"));
  EXPECT_FALSE(cache_.Exists("a.dat"));  // Nothing unverified is cached.
  EXPECT_EQ(loader_->file_count(), 1);
  EXPECT_TRUE(loader_->has_unloaded_files());

  // Once the source is mended, the next pass fetches only what failed.
  source_.Write("a.dat", good);
  out = Load();
  EXPECT_EQ(listener_.events.back(), "loaded") << out;
  // No open is logged for record 1: ok.dat loaded in the first pass, so the retry pass starts only
  // a.dat.
  EXPECT_THAT(out, Not(HasSubstr("Open 1")));
  EXPECT_EQ(loader_->file_count(), 2);
  // a.dat now loads and takes index 0, because loaded files are listed in queue order and a.dat
  // was queued first.
  EXPECT_EQ(LoadedBytes(0), good);
  EXPECT_FALSE(loader_->has_unloaded_files());
}

TEST_F(TtsDataFileLoaderTest, WrongLengthsFail) {
  struct Case {
    const char* name;
    size_t actual;
    size_t announced;
    const char* message;
  };
  // long.dat carries the digest of its first 100 bytes, so only its length is wrong, and the fetch
  // stops at the 101st byte. For short.dat, substr(0, 100) of 99 bytes yields all 99, so size 100
  // cannot match. missing.dat is never written to the source, so the URL fetch itself fails.
  const Case cases[] = {
      {"long.dat", 101, 100, "Expected 100, got at least 101 bytes."},
      {"short.dat", 99, 100, "Expected 100, got 99 bytes."},
      {"missing.dat", 0, 100, "Could not fetch from url missing.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewLoader();
    const std::string bytes = Bytes(c.actual, 9);
    if (c.actual > 0) source_.Write(c.name, bytes);
    ASSERT_TRUE(loader_->AddFile(kMemory, c.name, c.name,
                                 Md5Hex(bytes.substr(0, c.announced)),
                                 c.announced));
    const std::string out = Load();
    EXPECT_THAT(listener_.events.back(), "failed");
    EXPECT_THAT(out, HasSubstr(c.message));
    EXPECT_EQ(loader_->file_count(), 0);
  }
}

TEST_F(TtsDataFileLoaderTest, HostFailuresFailThePass) {
  struct Case {
    qx::HostCall call;
    int skip;
    const char* message;
  };
  // skip counts matching calls that succeed before the fault fires. A skip of 1 lets the
  // cache-read open through and fails the open for writing. The file-system case fails on
  // completion, unlike the at_once case below.
  const Case cases[] = {
      // The first OpenFileIO reads the cache; the second opens for writing.
      {qx::HostCall::kOpenFileIO, 1, "Error opening file 0 for writing."},
      {qx::HostCall::kWriteFileIO, 0,
       "Error writing to file 0 after writing 0"},
      {qx::HostCall::kReadURLResponseBody, 0, "Read error"},
      {qx::HostCall::kOpenFileSystem, 0,
       "ERROR: Opening local persistent file system failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Removing the cached copy makes every case go to the network and write the cache again,
    // whatever an earlier case left behind.
    cache_.Remove("a.dat");
    NewLoader();
    AddSource(kData, "a.dat", Bytes(10, 10));
    qx::HostFault fault;
    fault.call = c.call;
    fault.skip = c.skip;
    host_->ClearFaults();
    host_->AddFault(fault);
    const std::string out = Load();
    EXPECT_EQ(listener_.events.back(), "failed") << out;
    EXPECT_THAT(out, HasSubstr(c.message));
  }
  host_->ClearFaults();
  // A file system that cannot even be asked for.
  NewLoader();
  qx::HostFault fault;
  fault.call = qx::HostCall::kOpenFileSystem;
  // at_once makes the open request itself fail: StartLoading returns false and no pass begins, so
  // loading() stays false.
  fault.at_once = true;
  host_->AddFault(fault);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loader_->StartLoading());
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("ERROR: Could not open local persistent file system."));
  EXPECT_FALSE(loader_->loading());
}

TEST_F(TtsDataFileLoaderTest, DeletionsAndEmptyFiles) {
  cache_.Write("old/x.dat", "stale");
  ASSERT_TRUE(loader_->AddDeletion("old/x.dat"));
  // Deleting a file that is not cached is logged but does not fail the pass, as the lone "loaded"
  // event shows.
  ASSERT_TRUE(loader_->AddDeletion("never/there.dat"));
  AddSource(kData, "empty.dat", "");
  const std::string out = Load();
  EXPECT_THAT(listener_.events, ElementsAre("loaded")) << out;
  EXPECT_FALSE(cache_.Exists("old/x.dat"));
  EXPECT_THAT(out, HasSubstr("Unable to delete never/there.dat"));
  // The finish message counts all three records, deletions included, while file_count below counts
  // only the data file.
  EXPECT_THAT(out, HasSubstr("Finished all 3 files!"));
  ASSERT_EQ(loader_->file_count(), 1);  // Deletions are not files.
  EXPECT_EQ(loader_->file_size(0), 0);
  EXPECT_TRUE(cache_.Exists("empty.dat"));
}

TEST_F(TtsDataFileLoaderTest, FilesQueuedDuringAPassJoinIt) {
  AddSource(kData, "a.dat", Bytes(10, 11));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loader_->StartLoading());
  // The second call finds a pass already opening the file system and returns true without starting
  // another.
  EXPECT_TRUE(loader_->StartLoading());  // A second start joins the first.
  // Queued while the file system opens, and again while files are in flight.
  AddSource(kData, "b.dat", Bytes(10, 12));
  host_->RunUntil(
      [this] {
        return loader_->files()[0]->state == TtsDataFileInfo::kInFlight;
      },
      1000);
  // c.dat is queued only once record 0 is in flight, so it joins a running pass rather than an
  // opening one; a single "loaded" shows both late records joined the same pass.
  AddSource(kMemory, "c.dat", Bytes(10, 13));
  host_->RunUntil([this] { return listener_.finished(); }, 10000);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(listener_.events.back(), "loaded") << out;
  EXPECT_EQ(
      std::count(listener_.events.begin(), listener_.events.end(), "loaded"),
      1);
  EXPECT_EQ(loader_->file_count(), 3);
  EXPECT_THAT(out, HasSubstr("Finished all 3 files!"));
}

TEST_F(TtsDataFileLoaderTest, AnEmptyQueueWaitsForFiles) {
  testing::internal::CaptureStdout();
  // A pass over an empty queue does not end at once: no event arrives in the wait, and the file
  // queued afterwards is loaded by that same pass.
  ASSERT_TRUE(loader_->StartLoading());
  host_->RunFor(50);
  EXPECT_TRUE(listener_.events.empty());
  AddSource(kMemory, "late.dat", Bytes(5, 14));
  host_->RunUntil([this] { return listener_.finished(); }, 10000);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(listener_.events.back(), "loaded");
}

TEST_F(TtsDataFileLoaderTest, RefusesUnsafeRecords) {
  // 32 lower-case hexadecimal digits form a valid digest, so every refusal in the first loop is
  // down to the path alone.
  const std::string md5(32, 'a');
  const char* bad_paths[] = {"",   "/abs.dat", "../up.dat", "a/../b", "a//b",
                             "a/", ".",        "./a",       "a\\b",   "a\nb"};
  testing::internal::CaptureStdout();
  for (const char* path : bad_paths) {
    EXPECT_FALSE(loader_->AddFile(kData, "u", path, md5, 1)) << path;
    EXPECT_FALSE(loader_->AddDeletion(path)) << path;
  }
  // Upper-case digits, 31 digits and a non-hexadecimal letter are each refused as malformed
  // digests.
  EXPECT_FALSE(loader_->AddFile(kData, "u", "p", std::string(32, 'A'), 1));
  EXPECT_FALSE(loader_->AddFile(kData, "u", "p", std::string(31, 'a'), 1));
  EXPECT_FALSE(loader_->AddFile(kData, "u", "p", std::string(32, 'g'), 1));
  EXPECT_FALSE(loader_->AddFile(kData, "u", "p", md5, -1));
  EXPECT_FALSE(loader_->AddFile(kData, "u", "p", md5,
                                TtsDataFileLoader::kMaxFileBytes + 1));
  EXPECT_FALSE(loader_->AddFile(TtsDataFileInfo::kDeletion, "u", "p", md5, 1));
  // Not one refusal queued anything.
  EXPECT_TRUE(loader_->files().empty());

  for (int i = 0; i < TtsDataFileLoader::kMaxFiles; ++i) {
    EXPECT_TRUE(loader_->AddFile(i % 2 == 0 ? kData : kMemory, "u",
                                 "f" + std::to_string(i), md5, 1));
  }
  // Records f0 to f19 are accepted, so f20 would be the 21st data or memory file.
  EXPECT_FALSE(loader_->AddFile(kMemory, "u", "f20", md5, 1));
  // The file limit counts only data and memory files, so a deletion is still accepted.
  EXPECT_TRUE(loader_->AddDeletion("f20"));  // Deletions serve no file.
  // The expected total must stay countable.
  NewLoader();
  // kMaxFileBytes is 2^30. A second file of that size would bring the expected total to 2^31, one
  // more than kMaxTotalBytes, so big2 is refused.
  EXPECT_TRUE(loader_->AddFile(kData, "u", "big1", md5,
                               TtsDataFileLoader::kMaxFileBytes));
  EXPECT_FALSE(loader_->AddFile(kData, "u", "big2", md5,
                                TtsDataFileLoader::kMaxFileBytes));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Refusing file path '../up.dat'"));
  EXPECT_THAT(out, HasSubstr("at most 20 data and memory files"));
}

}  // namespace
