// The in-process host's file systems through the qx wrappers.

#include "qx/local_files.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "qx/file_io.h"
#include "qx/file_ref.h"
#include "qx/file_system.h"
#include "qx/qx_test_util.h"

namespace qx {
namespace {

using testing_util::HostTest;
using testing_util::TempDir;

// Each case pairs an input path with its expected normal form, where null means
// NormalizeFileSystemPath must refuse it. The cases check three things: repeated and trailing
// slashes collapse, names that merely contain dots are kept, and empty, relative, "." and ".."
// paths are refused.
TEST(FileSystemPathTest, NormalFormsAndRefusals) {
  struct Case {
    const char* path;
    const char* normalized;  // null: refused
  };
  const Case cases[] = {
      {"/", "/"},           {"/a/b.dat", "/a/b.dat"},
      {"/a//b/", "/a/b"},   {"/..a/b..", "/..a/b.."},
      {"", nullptr},        {"a/b", nullptr},
      {"/a/../b", nullptr}, {"/..", nullptr},
      {"/./a", nullptr},
  };
  for (const Case& c : cases) {
    std::string normalized;
    bool ok = NormalizeFileSystemPath(c.path, &normalized);
    EXPECT_EQ(ok, c.normalized != nullptr) << c.path;
    // The output is compared only when the call accepted a path it should accept, so a wrong
    // acceptance is reported once by the check above and not again here.
    if (ok && c.normalized != nullptr) {
      EXPECT_EQ(normalized, c.normalized);
    }
  }
  // The parent of the root is the root itself and its base name is empty, so walking up from any
  // path ends at "/".
  EXPECT_EQ(ParentFileSystemPath("/a/b"), "/a");
  EXPECT_EQ(ParentFileSystemPath("/a"), "/");
  EXPECT_EQ(ParentFileSystemPath("/"), "/");
  EXPECT_EQ(FileSystemBaseName("/a/b.dat"), "b.dat");
  EXPECT_EQ(FileSystemBaseName("/"), "");
}

// This fixture starts a host whose file system root is a "cache" directory inside a fresh
// temporary directory, not yet created. It then wraps a local temporary file system for the test
// instance. Each helper drives one asynchronous call through Await and returns its final result.
class LocalFilesTest : public HostTest {
 protected:
  void SetUp() override {
    InProcessHost::Options options;
    options.file_system_root = dir_.path() + "/cache";
    StartHost(options);
    fs_ =
        FileSystem(InstanceHandle(instance_), QX_FILESYSTEMTYPE_LOCALTEMPORARY);
    ASSERT_FALSE(fs_.is_null());
  }

  int32_t OpenFs() {
    // The size asked for is positive; a negative one is refused with QX_ERROR_BADARGUMENT, as the
    // -1 case in OpeningMakesTheDirectoryOnce shows.
    return Await(
        [&](const CompletionCallback& cb) { return fs_.Open(100000000, cb); });
  }
  int32_t Open(FileIO* io, const char* path, int32_t flags) {
    return Await([&](const CompletionCallback& cb) {
      return io->Open(FileRef(fs_, path), flags, cb);
    });
  }
  int32_t Write(FileIO* io, int64_t offset, const std::string& bytes) {
    return Await([&](const CompletionCallback& cb) {
      return io->Write(offset, bytes.data(), static_cast<int32_t>(bytes.size()),
                       cb);
    });
  }

  TempDir dir_;
  FileSystem fs_;
};

// The first open creates the root directory. A second open of the same file system gets
// QX_ERROR_INPROGRESS at once. The -1 size still gets QX_ERROR_BADARGUMENT on the already open
// file system, so the argument is checked before the open state.
TEST_F(LocalFilesTest, OpeningMakesTheDirectoryOnce) {
  EXPECT_FALSE(dir_.Exists("cache"));
  EXPECT_EQ(OpenFs(), QX_OK);
  EXPECT_TRUE(dir_.Exists("cache"));
  EXPECT_EQ(OpenFs(), QX_ERROR_INPROGRESS) << "open already, at once";
  EXPECT_EQ(
      Await([&](const CompletionCallback& cb) { return fs_.Open(-1, cb); }),
      QX_ERROR_BADARGUMENT);
}

TEST_F(LocalFilesTest, NoDirectoryRefusesToOpen) {
  // The file system wrapper is dropped before the host is reset. The host is then rebuilt with
  // default options, which set no file system root, so opening has nowhere to go and is refused.
  fs_ = FileSystem();
  host_.reset();
  host_.reset(new InProcessHost(InProcessHost::Options()));
  ASSERT_TRUE(host_->LoadModule(&testing_util::CreateRecordingModule));
  instance_ = host_->CreateInstance();
  fs_ = FileSystem(InstanceHandle(instance_), QX_FILESYSTEMTYPE_LOCALTEMPORARY);
  EXPECT_EQ(OpenFs(), QX_ERROR_NOACCESS);
}

TEST_F(LocalFilesTest, ReferencesNamePathsInside) {
  // The reference keeps the path as given and derives its name and parent from it, like
  // ParentFileSystemPath and FileSystemBaseName.
  FileRef ref(fs_, "/voices/en/a.dat");
  ASSERT_FALSE(ref.is_null());
  EXPECT_EQ(ref.GetPath().AsString(), "/voices/en/a.dat");
  EXPECT_EQ(ref.GetName().AsString(), "a.dat");
  FileRef parent = ref.GetParent();
  EXPECT_EQ(parent.GetPath().AsString(), "/voices/en");
  EXPECT_EQ(FileRef(fs_, "/").GetParent().GetPath().AsString(), "/");
  // Paths that climb with ".." or are relative are refused when the reference is made, which
  // leaves a null reference.
  EXPECT_TRUE(FileRef(fs_, "/voices/../../etc/passwd").is_null());
  EXPECT_TRUE(FileRef(fs_, "relative").is_null());
}

TEST_F(LocalFilesTest, WriteThenReadBack) {
  ASSERT_EQ(OpenFs(), QX_OK);
  // The parent must exist first.
  FileIO io{InstanceHandle(instance_)};
  EXPECT_EQ(
      Open(&io, "/v/en/a.dat", QX_FILEOPENFLAG_WRITE | QX_FILEOPENFLAG_CREATE),
      QX_ERROR_FILENOTFOUND);
  FileRef dir(fs_, "/v/en");
  EXPECT_EQ(Await([&](const CompletionCallback& cb) {
              return dir.MakeDirectory(QX_MAKEDIRECTORYFLAG_NONE, cb);
            }),
            QX_ERROR_FILENOTFOUND);
  EXPECT_EQ(Await([&](const CompletionCallback& cb) {
              return dir.MakeDirectory(QX_MAKEDIRECTORYFLAG_WITH_ANCESTORS, cb);
            }),
            QX_OK);
  EXPECT_EQ(Await([&](const CompletionCallback& cb) {
              return dir.MakeDirectory(QX_MAKEDIRECTORYFLAG_WITH_ANCESTORS, cb);
            }),
            QX_OK)
      << "an existing directory is no obstacle";
  EXPECT_EQ(Await([&](const CompletionCallback& cb) {
              return dir.MakeDirectory(QX_MAKEDIRECTORYFLAG_EXCLUSIVE, cb);
            }),
            QX_ERROR_FILEEXISTS);

  // Each byte is i*7 truncated to a char, so neighbouring bytes differ and a chunk written at the
  // wrong offset shows up in the comparison. For example, i = 37 gives 259, stored as 3.
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>(i * 7);
  FileIO writer{InstanceHandle(instance_)};
  ASSERT_EQ(Open(&writer, "/v/en/a.dat",
                 QX_FILEOPENFLAG_WRITE | QX_FILEOPENFLAG_CREATE |
                     QX_FILEOPENFLAG_TRUNCATE),
            QX_OK);
  // The body is written in two calls. The second starts at offset 65536 and carries the remaining
  // 100000 - 65536 = 34464 bytes. Each call returns the count it wrote.
  EXPECT_EQ(Write(&writer, 0, content.substr(0, 65536)), 65536);
  EXPECT_EQ(Write(&writer, 65536, content.substr(65536)), 100000 - 65536);
  // The file system path "/v/en/a.dat" lands at "cache/v/en/a.dat" under the temporary directory,
  // that is, under the configured root.
  EXPECT_EQ(dir_.ReadFile("cache/v/en/a.dat"), content);

  FileIO reader{InstanceHandle(instance_)};
  ASSERT_EQ(Open(&reader, "/v/en/a.dat", QX_FILEOPENFLAG_READ), QX_OK);
  QX_FileInfo info = {};
  EXPECT_EQ(Await([&](const CompletionCallback& cb) {
              return reader.Query(&info, cb);
            }),
            QX_OK);
  EXPECT_EQ(info.size, 100000);
  EXPECT_EQ(info.type, QX_FILETYPE_REGULAR);
  EXPECT_EQ(info.system_type, QX_FILESYSTEMTYPE_LOCALTEMPORARY);
  std::string back;
  std::vector<char> buffer(65536);
  // Each read starts where the collected bytes end, and the loop stops at the first read that
  // returns 0. If each read fills what remains, the reads return 65536, then 34464, then 0.
  for (;;) {
    int32_t n = Await([&](const CompletionCallback& cb) {
      return reader.Read(static_cast<int64_t>(back.size()), buffer.data(),
                         static_cast<int32_t>(buffer.size()), cb);
    });
    ASSERT_GE(n, 0);
    if (n == 0) break;
    back.append(buffer.data(), n);
  }
  EXPECT_EQ(back, content);
  // A file opened only for reading refuses writes with QX_ERROR_NOACCESS. After Close, a read
  // fails at once with QX_ERROR_FAILED, and Await also checks that its callback never ran.
  EXPECT_EQ(Write(&reader, 0, "x"), QX_ERROR_NOACCESS) << "opened for reading";
  reader.Close();
  EXPECT_EQ(Await([&](const CompletionCallback& cb) {
              return reader.Read(0, buffer.data(), 10, cb);
            }),
            QX_ERROR_FAILED);
}

TEST_F(LocalFilesTest, OpenAndDeleteErrors) {
  ASSERT_EQ(OpenFs(), QX_OK);
  dir_.WriteFile("cache/present.dat", "abc");
  struct Case {
    const char* path;
    int32_t flags;
    int32_t result;
  };
  // Flags of 0 and READ combined with TRUNCATE are refused as bad arguments. EXCLUSIVE with CREATE
  // fails on an existing file, and the root, being a directory, cannot be opened as a file.
  const Case cases[] = {
      {"/missing.dat", QX_FILEOPENFLAG_READ, QX_ERROR_FILENOTFOUND},
      {"/present.dat", QX_FILEOPENFLAG_READ, QX_OK},
      {"/present.dat",
       QX_FILEOPENFLAG_WRITE | QX_FILEOPENFLAG_CREATE |
           QX_FILEOPENFLAG_EXCLUSIVE,
       QX_ERROR_FILEEXISTS},
      {"/", QX_FILEOPENFLAG_READ, QX_ERROR_NOTAFILE},
      {"/present.dat", 0, QX_ERROR_BADARGUMENT},
      {"/present.dat", QX_FILEOPENFLAG_READ | QX_FILEOPENFLAG_TRUNCATE,
       QX_ERROR_BADARGUMENT},
  };
  for (const Case& c : cases) {
    // Each case gets its own FileIO, so one case's open cannot affect the next.
    FileIO io{InstanceHandle(instance_)};
    EXPECT_EQ(Open(&io, c.path, c.flags), c.result) << c.path << " " << c.flags;
  }

  dir_.WriteFile("cache/sub/x", "1");
  auto remove = [&](const char* path) {
    FileRef ref(fs_, path);
    return Await([&](const CompletionCallback& cb) { return ref.Delete(cb); });
  };
  // A directory that still holds an entry cannot be deleted and gives the generic QX_ERROR_FAILED.
  // After its only file goes it can be. A second delete reports it missing, and the root is
  // refused with QX_ERROR_NOACCESS.
  EXPECT_EQ(remove("/sub"), QX_ERROR_FAILED) << "not empty";
  EXPECT_EQ(remove("/sub/x"), QX_OK);
  EXPECT_FALSE(dir_.Exists("cache/sub/x"));
  EXPECT_EQ(remove("/sub"), QX_OK);
  EXPECT_EQ(remove("/sub"), QX_ERROR_FILENOTFOUND);
  EXPECT_EQ(remove("/"), QX_ERROR_NOACCESS);
}

TEST_F(LocalFilesTest, OneOperationAtATime) {
  ASSERT_EQ(OpenFs(), QX_OK);
  dir_.WriteFile("cache/a", "abcdef");
  FileIO io{InstanceHandle(instance_)};
  ASSERT_EQ(Open(&io, "/a", QX_FILEOPENFLAG_READ), QX_OK);
  char first[3];
  char second[3];
  testing_util::Completion one;
  testing_util::Completion two;
  // The first read is left pending. A second read on the same FileIO before it completes is
  // refused at once with QX_ERROR_INPROGRESS, and its callback never runs, as runs still being 0
  // shows. Once the first completes, the same read is accepted.
  EXPECT_EQ(io.Read(0, first, 3, one.Callback()), QX_OK_COMPLETIONPENDING);
  EXPECT_EQ(io.Read(3, second, 3, two.Callback()), QX_ERROR_INPROGRESS);
  host_->RunUntilIdle();
  EXPECT_EQ(one.result, 3);
  EXPECT_EQ(two.runs, 0);
  EXPECT_EQ(io.Read(3, second, 3, two.Callback()), QX_OK_COMPLETIONPENDING);
  host_->RunUntilIdle();
  EXPECT_EQ(std::string(second, 3), "def");
}

TEST_F(LocalFilesTest, FaultsFailChosenCalls) {
  // The open of the file system fails once at once, then once through its
  // completion; the third attempt opens it.
  host_->AddFault({HostCall::kOpenFileSystem, QX_ERROR_NOSPACE, true});
  EXPECT_EQ(OpenFs(), QX_ERROR_NOSPACE);
  host_->AddFault({HostCall::kOpenFileSystem, QX_ERROR_NOACCESS});
  EXPECT_EQ(OpenFs(), QX_ERROR_NOACCESS);
  EXPECT_FALSE(dir_.Exists("cache")) << "the failed call did no work";
  EXPECT_EQ(OpenFs(), QX_OK);

  dir_.WriteFile("cache/a", std::string(10, 'x'));
  FileIO io{InstanceHandle(instance_)};
  ASSERT_EQ(Open(&io, "/a", QX_FILEOPENFLAG_READ), QX_OK);
  // With skip 1 and times 2, the fault lets the first read through, fails the next two and then
  // lets reads through again. This gives the results 4, failed, failed, 4 for four reads of 4
  // bytes.
  HostFault fault{HostCall::kReadFileIO, QX_ERROR_FAILED};
  fault.skip = 1;
  fault.times = 2;
  host_->AddFault(fault);
  char buffer[4];
  std::vector<int32_t> results;
  for (int i = 0; i < 4; ++i) {
    results.push_back(Await([&](const CompletionCallback& cb) {
      return io.Read(0, buffer, 4, cb);
    }));
  }
  EXPECT_EQ(results,
            (std::vector<int32_t>{4, QX_ERROR_FAILED, QX_ERROR_FAILED, 4}));

  // A creation fault makes exactly one later creation come back null. The FileIO made right after
  // it is valid again.
  host_->AddFault({HostCall::kCreateFileIO});
  EXPECT_TRUE(FileIO(InstanceHandle(instance_)).is_null());
  EXPECT_FALSE(FileIO(InstanceHandle(instance_)).is_null());
  host_->AddFault({HostCall::kCreateFileRef});
  EXPECT_TRUE(FileRef(fs_, "/a").is_null());
}

}  // namespace
}  // namespace qx
