// URL loading of the in-process host: "file:" URLs and plain paths.

#include "qx/url_loader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "qx/local_url.h"
#include "qx/qx_test_util.h"
#include "qx/url_request_info.h"

namespace qx {
namespace {

using testing_util::Completion;
using testing_util::HostTest;
using testing_util::TempDir;

// Each case resolves url against base. The path is compared only for successful cases, since on
// failure the output is not inspected.
TEST(ResolveLocalUrlTest, Table) {
  struct Case {
    const char* url;
    const char* base;
    int32_t result;
    const char* path;
  };
  // The cases show the following. Only file: URLs are percent-decoded, and their scheme is matched
  // without regard to case. Query and fragment are dropped. A relative path is joined to the base,
  // which may be a path or a file: URL, or to "./" when the base is empty. A named host other than
  // localhost, another scheme, a broken escape, an escaped NUL and an empty URL are refused.
  const Case cases[] = {
      {"file:///data/a.dat", "", QX_OK, "/data/a.dat"},
      {"FILE:///data/a.dat", "", QX_OK, "/data/a.dat"},
      {"file://localhost/data/a%20b.dat", "", QX_OK, "/data/a b.dat"},
      {"file:///data/a.dat?x=1#top", "", QX_OK, "/data/a.dat"},
      {"file:/data/a.dat", "", QX_OK, "/data/a.dat"},
      {"/data/a.dat", "/ignored", QX_OK, "/data/a.dat"},
      {"voices/a.dat", "/base", QX_OK, "/base/voices/a.dat"},
      {"voices/a.dat", "file:///base/", QX_OK, "/base/voices/a.dat"},
      {"voices/a.dat", "", QX_OK, "./voices/a.dat"},
      {"a%41.dat", "/b", QX_OK, "/b/a%41.dat"},  // plain paths stay as given
      {"file:///a%4", "", QX_ERROR_BADARGUMENT, nullptr},
      {"file:///a%00b", "", QX_ERROR_BADARGUMENT, nullptr},
      {"", "", QX_ERROR_BADARGUMENT, nullptr},
      {"file://server/share/a", "", QX_ERROR_NOTSUPPORTED, nullptr},
      {"http://example.com/a.dat", "", QX_ERROR_NOTSUPPORTED, nullptr},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ResolveLocalUrl(c.url, c.base, &path), c.result) << c.url;
    if (c.path != nullptr) {
      EXPECT_EQ(path, c.path) << c.url;
    }
  }
}

class UrlLoaderTest : public HostTest {
 protected:
  // Serves URLs from the temporary directory through a file: base. Each read is capped at
  // piece_bytes, as the piece sizes the tests expect show.
  void Start(int32_t piece_bytes, bool optional_at_once = true) {
    InProcessHost::Options options;
    options.url_base = "file://" + dir_.path();
    options.url_read_piece_bytes = piece_bytes;
    options.complete_optional_at_once = optional_at_once;
    StartHost(options);
  }

  // Every request asks to record download progress, which GetDownloadProgress needs, and allows
  // cross-origin requests.
  URLRequestInfo Request(const std::string& url) {
    URLRequestInfo request{InstanceHandle(instance_)};
    EXPECT_TRUE(request.SetURL(url));
    EXPECT_TRUE(request.SetMethod("GET"));
    EXPECT_TRUE(request.SetRecordDownloadProgress(true));
    EXPECT_TRUE(request.SetAllowCrossOriginRequests(true));
    return request;
  }

  int32_t Open(URLLoader* loader, const std::string& url) {
    URLRequestInfo request = Request(url);
    // Await runs the main loop while Open is pending, so this returns the final result either way.
    return Await([&](const CompletionCallback& cb) {
      return loader->Open(request, cb);
    });
  }

  // Reads the whole body; the sizes of the pieces go to *pieces.
  std::string ReadBody(URLLoader* loader, std::vector<int32_t>* pieces) {
    std::string body;
    std::vector<char> buffer(65536);
    // Loops until a read gives 0 (end of body) or an error. The last value, 0 or the error code,
    // is recorded in pieces too.
    for (;;) {
      int32_t n = Await([&](const CompletionCallback& cb) {
        return loader->ReadResponseBody(buffer.data(), 65536, cb);
      });
      pieces->push_back(n);
      if (n <= 0) break;
      body.append(buffer.data(), n);
    }
    return body;
  }

  TempDir dir_;
};

TEST_F(UrlLoaderTest, FetchesInPieces) {
  Start(65536);
  std::string content(200000, 'a');
  // Through the char cast, byte i holds i mod 256, so a piece placed at the wrong offset would
  // change the body.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
  dir_.WriteFile("voice.dat", content);
  // The same file is reached as a path relative to the base, as a file: URL and as an absolute
  // path. All three resolve to the same response URL.
  for (const std::string& url :
       {std::string("voice.dat"), "file://" + dir_.path() + "/voice.dat",
        dir_.path() + "/voice.dat"}) {
    URLLoader loader{InstanceHandle(instance_)};
    ASSERT_EQ(Open(&loader, url), QX_OK) << url;
    URLResponseInfo response = loader.GetResponseInfo();
    EXPECT_EQ(response.GetStatusCode(), 200);
    EXPECT_EQ(response.GetURL().AsString(),
              "file://" + dir_.path() + "/voice.dat");
    std::vector<int32_t> pieces;
    EXPECT_EQ(ReadBody(&loader, &pieces), content);
    // 200000 = 3 * 65536 + 3392; the final 0 is the read at the end of the body.
    EXPECT_EQ(pieces, (std::vector<int32_t>{65536, 65536, 65536, 3392, 0}));
    int64_t received = 0;
    int64_t total = 0;
    EXPECT_TRUE(loader.GetDownloadProgress(&received, &total));
    EXPECT_EQ(received, 200000);
    EXPECT_EQ(total, 200000);
  }
}

TEST_F(UrlLoaderTest, FailuresOfOpenAndRead) {
  Start(0);
  dir_.WriteFile("a.dat", "abc");
  {
    URLLoader loader{InstanceHandle(instance_)};
    // A failed Open leaves no response, and a later read fails with QX_ERROR_FAILED rather than
    // reporting the end of the body.
    EXPECT_EQ(Open(&loader, "missing.dat"), QX_ERROR_FILENOTFOUND);
    EXPECT_TRUE(loader.GetResponseInfo().is_null());
    char buffer[4];
    EXPECT_EQ(Await([&](const CompletionCallback& cb) {
                return loader.ReadResponseBody(buffer, 4, cb);
              }),
              QX_ERROR_FAILED)
        << "nothing open";
  }
  {
    URLLoader loader{InstanceHandle(instance_)};
    EXPECT_EQ(Open(&loader, "http://example.com/a.dat"), QX_ERROR_NOTSUPPORTED);
  }
  {
    URLLoader loader{InstanceHandle(instance_)};
    // The directory exists but is not a file.
    EXPECT_EQ(Open(&loader, dir_.path()), QX_ERROR_NOTAFILE);
  }
  {
    URLLoader loader{InstanceHandle(instance_)};
    URLRequestInfo request = Request("a.dat");
    EXPECT_TRUE(request.SetMethod("POST"));
    // The setter refuses an int as the URL at once, while POST is accepted as a property and
    // refused only when Open runs.
    EXPECT_FALSE(request.SetProperty(QX_URLREQUESTPROPERTY_URL, Var(5)));
    EXPECT_EQ(Await([&](const CompletionCallback& cb) {
                return loader.Open(request, cb);
              }),
              QX_ERROR_NOTSUPPORTED);
  }
  {
    URLLoader loader{InstanceHandle(instance_)};
    ASSERT_EQ(Open(&loader, "a.dat"), QX_OK);
    // A second Open on a loader that is already open fails; after Close, reads fail as well.
    EXPECT_EQ(Open(&loader, "a.dat"), QX_ERROR_FAILED) << "opened twice";
    loader.Close();
    char buffer[4];
    EXPECT_EQ(Await([&](const CompletionCallback& cb) {
                return loader.ReadResponseBody(buffer, 4, cb);
              }),
              QX_ERROR_FAILED);
  }
}

TEST_F(UrlLoaderTest, OptionalCallbacksMayFinishAtOnce) {
  for (bool at_once : {true, false}) {
    Start(2, at_once);
    dir_.WriteFile("a.dat", "abcde");
    URLLoader loader{InstanceHandle(instance_)};
    ASSERT_EQ(Open(&loader, "a.dat"), QX_OK);
    char buffer[8];
    Completion completion;
    // With pieces of 2 bytes and an optional callback, the read either returns its count of 2 at
    // once or is pending. In the pending case the callback delivers the 2 during RunUntilIdle.
    int32_t result = loader.ReadResponseBody(
        buffer, 8, completion.Callback(CompletionCallback::kOptional));
    // In at-once mode this shows that the callback still never runs after the loop has drained.
    host_->RunUntilIdle();
    if (at_once) {
      EXPECT_EQ(result, 2);
      EXPECT_EQ(completion.runs, 0);
    } else {
      EXPECT_EQ(result, QX_OK_COMPLETIONPENDING);
      EXPECT_EQ(completion.runs, 1);
      EXPECT_EQ(completion.result, 2);
    }
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Drops the loader's reference while the host still exists, before host_ is reset for the next
    // round.
    loader = URLLoader();
    host_.reset();
  }
}

TEST_F(UrlLoaderTest, ReadFaultInTheMiddleOfTheBody) {
  Start(4);
  dir_.WriteFile("a.dat", "0123456789");
  URLLoader loader{InstanceHandle(instance_)};
  ASSERT_EQ(Open(&loader, "a.dat"), QX_OK);
  HostFault fault{HostCall::kReadURLResponseBody, QX_ERROR_FAILED};
  // As the expected pieces show, the first read passes with 4 bytes and the second fails, so the
  // body stops at "0123" and the error code is the last piece.
  fault.skip = 1;
  host_->AddFault(fault);
  std::vector<int32_t> pieces;
  EXPECT_EQ(ReadBody(&loader, &pieces), "0123");
  EXPECT_EQ(pieces, (std::vector<int32_t>{4, QX_ERROR_FAILED}));
  // A fault on Open makes a new loader fail even though a.dat exists.
  host_->AddFault({HostCall::kOpenURLLoader, QX_ERROR_FAILED, true});
  URLLoader second{InstanceHandle(instance_)};
  EXPECT_EQ(Open(&second, "a.dat"), QX_ERROR_FAILED);
}

}  // namespace
}  // namespace qx
