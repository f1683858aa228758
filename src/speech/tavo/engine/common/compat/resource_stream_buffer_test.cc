// Reading file resources through standard input streams.

#include "speech/tavo/engine/common/compat/resource_stream_buffer.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

std::string Bytes(int n) {
  std::string bytes;
  // Byte i is i * 7 + 3 cut to a char, so nearby offsets hold different bytes and a misplaced read
  // shows.
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 7 + 3));
  return bytes;
}

// Records the element counts the stream buffer asks for.
class SpyResource : public MemoryResource {
 public:
  SpyResource(const void* buffer, int64_t length)
      : MemoryResource(buffer, length) {}
  // Records the count each read returns. Memory resources are asked for no more than they hold, so
  // it equals the request.
  int64_t read(void* ptr, int64_t sizeof_element, int64_t count) override {
    const int64_t n = MemoryResource::read(ptr, sizeof_element, count);
    reads.push_back(n);
    return n;
  }
  std::vector<int64_t> reads;
};

TEST(ResourceStreamBufferTest, DeliversTheBytesInPiecesOf512) {
  const std::string bytes = Bytes(1000);
  SpyResource resource(bytes.data(), bytes.size());
  ResourceStreamBuffer buffer(&resource);
  std::istream strm(&buffer);
  std::string got(1000, '\0');
  ASSERT_TRUE(strm.read(&got[0], 1000));
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(strm.get(), std::istream::traits_type::eof());
  EXPECT_TRUE(strm.eof());
  // 512, then the remaining 1000 − 512 = 488. At the end nothing is left, so no third read is made
  // and underflow reports end of file.
  EXPECT_THAT(resource.reads, ElementsAre(512, 488));
}

// Every kind of resource over one 1000-byte file.
class ResourceKindTest : public ::testing::TestWithParam<int> {
 protected:
  // bytes_ is declared before file_, so file_ is made from an already built string.
  ResourceKindTest() : bytes_(Bytes(1000)), file_(bytes_) {
    switch (GetParam()) {
      case 0:
        resource_ = std::make_unique<SimpleFileResource>();
        EXPECT_TRUE(resource_->Get(file_.path(), FileResource::kRead,
                                   FileResource::kNoHint));
        break;
      case 1:
        resource_.reset(
            MmapFileResource::Open(file_.path(), FileResource::kRead));
        break;
      default:
        resource_ = std::make_unique<MemoryResource>();
        EXPECT_TRUE(resource_->Get(file_.path(), FileResource::kRead,
                                   FileResource::kNoHint));
        break;
    }
  }

  std::string bytes_;
  TempFile file_;
  std::unique_ptr<FileResource> resource_;
};

TEST_P(ResourceKindTest, PositionsAndSeeks) {
  ASSERT_NE(resource_, nullptr);
  ResourceStreamBuffer buffer(resource_.get());
  std::istream strm(&buffer);
  strm.ignore(100);
  // The first refill took 512 bytes and 412 are unread, so Position gives 512 − 412 = 100.
  EXPECT_EQ(strm.tellg(), 100);

  strm.seekg(10, std::ios::cur);
  // The relative seek becomes a seek to 110 from the beginning, followed by a refill.
  EXPECT_EQ(strm.tellg(), 110);
  EXPECT_EQ(strm.get(), static_cast<unsigned char>(bytes_[110]));

  strm.seekg(600);
  EXPECT_EQ(strm.tellg(), 600);
  EXPECT_EQ(strm.get(), static_cast<unsigned char>(bytes_[600]));

  strm.seekg(-8, std::ios::end);
  // Eight bytes before the end of 1000 is 992.
  EXPECT_EQ(strm.tellg(), 992);
  std::string tail(8, '\0');
  EXPECT_TRUE(strm.read(&tail[0], 8));
  EXPECT_EQ(tail, bytes_.substr(992));
  EXPECT_EQ(strm.get(), std::istream::traits_type::eof());

  // Reading past the end set eofbit and failbit; clear lets the seek back to 0 work.
  strm.clear();
  strm.seekg(0);
  EXPECT_EQ(strm.get(), static_cast<unsigned char>(bytes_[0]));
}

TEST_P(ResourceKindTest, SeeksBeforeTheStartFail) {
  ASSERT_NE(resource_, nullptr);
  ResourceStreamBuffer buffer(resource_.get());
  std::istream strm(&buffer);
  strm.ignore(5);
  // 5 − 6 is negative, so the seek is refused before the resource moves and the read-ahead stays
  // as it was.
  strm.seekg(-6, std::ios::cur);
  EXPECT_TRUE(strm.fail());
  strm.clear();
  EXPECT_EQ(strm.tellg(), 5);
  EXPECT_EQ(strm.get(), static_cast<unsigned char>(bytes_[5]));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ResourceKindTest,
                         ::testing::Values(0, 1, 2));

TEST(ResourceStreamBufferTest, WritesAreRefused) {
  const std::string bytes = Bytes(10);
  MemoryResource resource(bytes.data(), bytes.size());
  ResourceStreamBuffer buffer(&resource);
  std::ostream out(&buffer);
  out << "text";
  // overflow reports end of file for the first character, so the stream sets badbit; the 0 that
  // sync returns on flush does not clear it.
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.flush().rdstate() & std::ios::badbit, std::ios::badbit);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
