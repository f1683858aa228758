// FST file headers, read and write options, body regions and alignment.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include "gtest/gtest.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/mapped_file.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace nlp_fst {
namespace {

using ::speech::tavo::TempFile;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Returns the object bytes of `value`, sizeof(T) of them in host byte order. The tests build their
// expected file contents from these bytes, so the expectations match what the library writes on
// the same machine. For example, Raw<int32_t>(2) is four bytes.
template <typename T>
std::string Raw(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Builds a name the way the header stores one: an int32 byte count, then the bytes with no
// terminator. Name("vector") is 4 + 6 = 10 bytes.
std::string Name(const std::string& s) {
  return Raw<int32_t>(static_cast<int32_t>(s.size())) + s;
}

// The bytes of a header, field by field.
std::string HeaderBytes(const std::string& fst_type,
                        const std::string& arc_type, int32_t version,
                        int32_t flags, uint64_t props, int64_t start,
                        int64_t nstates, int64_t narcs) {
  // Concatenates the fields in the order FstHeader::Write emits them, so a whole written header
  // can be compared byte for byte.
  return Raw<int32_t>(kFstMagicNumber) + Name(fst_type) + Name(arc_type) +
         Raw(version) + Raw(flags) + Raw(props) + Raw(start) + Raw(nstates) +
         Raw(narcs);
}

// A default header has an empty type and arc type and zero counts. Its start is -1, which stands
// for no start state.
TEST(FstHeaderTest, NewHeaderHoldsDefaults) {
  const FstHeader hdr;
  EXPECT_EQ(hdr.FstType(), "");
  EXPECT_EQ(hdr.ArcType(), "");
  EXPECT_EQ(hdr.Version(), 0);
  EXPECT_EQ(hdr.GetFlags(), 0);
  EXPECT_EQ(hdr.Properties(), 0u);
  EXPECT_EQ(hdr.Start(), -1);
  EXPECT_EQ(hdr.NumStates(), 0);
  EXPECT_EQ(hdr.NumArcs(), 0);
}

TEST(FstHeaderTest, WritesTheByteLayoutAndReadsItBack) {
  FstHeader hdr;
  hdr.SetFstType("vector");
  hdr.SetArcType("standard");
  hdr.SetVersion(2);
  hdr.SetFlags(0);
  hdr.SetProperties(0x0000156a5a950003ULL);
  hdr.SetStart(0);
  hdr.SetNumStates(3);
  hdr.SetNumArcs(0);
  std::ostringstream out;
  EXPECT_TRUE(hdr.Write(out, "mem"));
  const std::string bytes = out.str();
  // 4 (magic) + 10 ("vector" with its count) + 12 ("standard" with its count) + 4 (version) + 4
  // (flags) + 8 (properties) + 3 × 8 (start, states, arcs) = 66.
  ASSERT_EQ(bytes.size(), 66u);
  // Pins the leading four bytes literally, so a change of magic value or of byte order fails here
  // and not only in a round trip.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xd6\xfd\xb2\x7e", 4));
  EXPECT_EQ(bytes, HeaderBytes("vector", "standard", 2, 0,
                               0x0000156a5a950003ULL, 0, 3, 0));

  std::istringstream in(bytes + "body");
  FstHeader back;
  ASSERT_TRUE(back.Read(in, "mem"));
  EXPECT_EQ(back.FstType(), "vector");
  EXPECT_EQ(back.ArcType(), "standard");
  EXPECT_EQ(back.Version(), 2);
  EXPECT_EQ(back.Properties(), 0x0000156a5a950003ULL);
  EXPECT_EQ(back.Start(), 0);
  EXPECT_EQ(back.NumStates(), 3);
  EXPECT_EQ(in.tellg(), 66);  // The body follows, untouched.
}

// A name count of zero or less reads as an empty name and consumes only its four count bytes, so
// "standard" is found right after it. The minimum is spelled -2147483647 - 1 because the literal
// 2147483648 does not fit in int, and negating it would narrow inside the int32_t list.
TEST(FstHeaderTest, EmptyOrNegativeTypeNamesConsumeOnlyTheirCount) {
  for (const int32_t count : {0, -1, -2147483647 - 1}) {
    const std::string bytes =
        Raw<int32_t>(kFstMagicNumber) + Raw(count) + Name("standard") +
        Raw<int32_t>(1) + Raw<int32_t>(0) + Raw<uint64_t>(0) +
        Raw<int64_t>(-1) + Raw<int64_t>(0) + Raw<int64_t>(0);
    std::istringstream in(bytes);
    FstHeader hdr;
    ASSERT_TRUE(hdr.Read(in, "mem")) << count;
    EXPECT_EQ(hdr.FstType(), "") << count;
    EXPECT_EQ(hdr.ArcType(), "standard") << count;
    EXPECT_EQ(hdr.Version(), 1) << count;
  }
}

// The magic check comes first and is reported as "Bad FST header". An empty stream or a 3-byte
// stream fails the same way as wrong magic bytes. Every later shortfall is reported as "read
// failed". The 10-byte cut is 4 magic bytes, 4 count bytes and 2 of "const". A name count far
// larger than the data must also end in a failed read.
TEST(FstHeaderTest, BadHeadersAreReportedAndRefused) {
  const std::string good = HeaderBytes("const", "log", 1, 4, 0, -1, 0, 0);
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty stream", "", "ERROR: FstHeader::Read: Bad FST header: src\n"},
      {"wrong magic", "\x74\xfb\xb2\x7e" + good.substr(4),
       "ERROR: FstHeader::Read: Bad FST header: src\n"},
      {"magic cut short", good.substr(0, 3),
       "ERROR: FstHeader::Read: Bad FST header: src\n"},
      {"cut inside the type name", good.substr(0, 10),
       "ERROR: FstHeader::Read: read failed: src\n"},
      {"cut inside the counts", good.substr(0, good.size() - 1),
       "ERROR: FstHeader::Read: read failed: src\n"},
      {"huge type name length",
       Raw<int32_t>(kFstMagicNumber) + Raw<int32_t>(0x7fffffff) +
           std::string(100, 'x'),
       "ERROR: FstHeader::Read: read failed: src\n"},
      {"type name longer than the stream",
       Raw<int32_t>(kFstMagicNumber) + Raw<int32_t>(200) + "vector",
       "ERROR: FstHeader::Read: read failed: src\n"},
  };
  // Each case gets a fresh stream and header, and stderr must hold exactly the one expected line.
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    FstHeader hdr;
    CaptureStderr();
    EXPECT_FALSE(hdr.Read(in, "src")) << c.what;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
  }
}

// FstReadOptions takes its mode from FLAGS_fst_read_mode when it is constructed, so the flag is
// set before each construction. Matching is exact and case-sensitive: "Map" and "" log an error
// and fall back to kRead. The saved flag is restored at the end by hand.
TEST(FstOptionsTest, ReadModeComesFromTheFlag) {
  const std::string saved = FLAGS_fst_read_mode;
  const struct {
    const char* flag;
    FstReadOptions::ReadMode mode;
    const char* message;
  } cases[] = {
      {"read", FstReadOptions::kRead, ""},
      {"map", FstReadOptions::kMap, ""},
      {"Map", FstReadOptions::kRead, "ERROR: Unknown file read mode Map\n"},
      {"", FstReadOptions::kRead, "ERROR: Unknown file read mode \n"},
  };
  for (const auto& c : cases) {
    FLAGS_fst_read_mode = c.flag;
    CaptureStderr();
    const FstReadOptions opts("src");
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.flag;
    EXPECT_EQ(opts.mode, c.mode) << c.flag;
    EXPECT_EQ(opts.source, "src");
    EXPECT_EQ(opts.header, nullptr);
    EXPECT_EQ(opts.input_symbols, nullptr);
    EXPECT_EQ(opts.output_symbols, nullptr);
    EXPECT_TRUE(opts.keep_input_symbols);
    EXPECT_TRUE(opts.keep_output_symbols);
  }
  FLAGS_fst_read_mode = saved;
}

// align is copied from FLAGS_fst_align at construction. The other write switches default to true.
TEST(FstOptionsTest, WriteOptionsAlignFromTheFlag) {
  const bool saved = FLAGS_fst_align;
  FLAGS_fst_align = true;
  EXPECT_TRUE(FstWriteOptions("x").align);
  FLAGS_fst_align = false;
  const FstWriteOptions opts("x");
  EXPECT_FALSE(opts.align);
  EXPECT_TRUE(opts.write_header);
  EXPECT_TRUE(opts.write_input_symbols);
  EXPECT_TRUE(opts.write_output_symbols);
  FLAGS_fst_align = saved;
}

// Padding is counted from the start of the stream up to the next multiple of 16. For example, 17
// bytes get 15 zero bytes and reach 32, while 16 and 32 get none. AlignInput skips the same count,
// so it lands at start + padding. The trailing "next" gives the skip real bytes to consume.
TEST(AlignTest, PadsAndSkipsToMultiplesOfSixteen) {
  const struct {
    int start;
    int padding;
  } cases[] = {{0, 0}, {1, 15}, {15, 1}, {16, 0}, {17, 15}, {32, 0}};
  for (const auto& c : cases) {
    std::stringstream strm;
    strm << std::string(c.start, 'a');
    ASSERT_TRUE(AlignOutput(strm));
    const std::string bytes = strm.str();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.start + c.padding));
    EXPECT_EQ(bytes.substr(c.start), std::string(c.padding, '\0'));

    std::istringstream in(bytes + "next");
    in.ignore(c.start);
    ASSERT_TRUE(AlignInput(in));
    EXPECT_EQ(in.tellg(), c.start + c.padding) << c.start;
  }
}

// A stream buffer that cannot tell its position.
class NoSeekBuffer : public std::streambuf {
 public:
  // The get area covers the buffer's own string, so reads work. seekoff and seekpos keep
  // std::streambuf's defaults, which return -1, so neither tellg nor tellp can report a position.
  explicit NoSeekBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(&bytes_[0], &bytes_[0], &bytes_[0] + bytes_.size());
  }
  // Accepting every character lets writes succeed while the position stays unknown.
  int_type overflow(int_type c) override { return c; }

 private:
  std::string bytes_;
};

// Both functions need the current position to compute padding. When the stream cannot give it,
// they log an error and return false.
TEST(AlignTest, UnknownPositionFails) {
  NoSeekBuffer buffer("abc");
  std::istream in(&buffer);
  CaptureStderr();
  EXPECT_FALSE(AlignInput(in));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: AlignInput: can't determine stream position\n");
  std::ostream out(&buffer);
  CaptureStderr();
  EXPECT_FALSE(AlignOutput(out));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: AlignOutput: can't determine stream position\n");
}

// Tests alignment against kFileAlignment, the same boundary the library uses for regions.
bool IsAligned(const void* p) {
  return reinterpret_cast<uintptr_t>(p) % kFileAlignment == 0;
}

// A zero-size region has null data. Every other size gets a non-null buffer on the alignment
// boundary that is not a mapping and is writable over its whole length.
TEST(MappedFileTest, AllocateGivesAlignedRegions) {
  std::unique_ptr<MappedFile> empty(MappedFile::Allocate(0));
  EXPECT_EQ(empty->data(), nullptr);
  EXPECT_EQ(empty->size(), 0u);
  for (const size_t size : {1, 15, 16, 1000}) {
    std::unique_ptr<MappedFile> region(MappedFile::Allocate(size));
    ASSERT_NE(region->data(), nullptr);
    EXPECT_TRUE(IsAligned(region->data()));
    EXPECT_EQ(region->size(), size);
    EXPECT_FALSE(region->is_mapped());
    std::memset(region->mutable_data(), 0x5a, size);  // Writable throughout.
  }
}

// Byte i is i*7+1 truncated to a char. Because 7 is odd, the values don't repeat within any 256
// bytes, so a region taken from an offset that is off by anything other than a multiple of 256
// compares unequal.
std::string Pattern(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

// Positions are multiples of 16, some small and some past the first 4096 bytes. Each mapping must
// log nothing, be marked mapped and aligned, hold exactly the file's bytes from that position, and
// leave the stream advanced by the size, as a read would.
TEST(MappedFileTest, MapsAlignedPositionsOfTheNamedFile) {
  const std::string bytes = Pattern(20000);
  TempFile file(bytes);
  for (const int64_t pos : {0, 16, 4096, 4112}) {
    std::ifstream in(file.path(), std::ios::binary);
    in.seekg(pos);
    CaptureStderr();
    std::unique_ptr<MappedFile> region(
        MappedFile::Map(&in, true, file.path(), 5000));
    EXPECT_EQ(GetCapturedStderr(), "") << pos;
    ASSERT_NE(region, nullptr) << pos;
    EXPECT_TRUE(region->is_mapped()) << pos;
    EXPECT_TRUE(IsAligned(region->data())) << pos;
    EXPECT_EQ(region->size(), 5000u);
    EXPECT_EQ(std::string(static_cast<const char*>(region->data()), 5000),
              bytes.substr(pos, 5000));
    EXPECT_EQ(in.tellg(), pos + 5000) << pos;
  }
}

// Mapping uses the source name to find the file, while the fallback reads from the stream. So with
// a nonexistent name, or a named file too short to cover position + size, the data still comes
// from the stream, after a warning. Read mode never warns. Position 3 is not a multiple of 16 and
// warns. Every fallback region is still aligned, and the stream still moves on by 100.
TEST(MappedFileTest, ReadsWhenMappingCannotBeDone) {
  const std::string bytes = Pattern(300);
  TempFile file(bytes);
  TempFile short_file(bytes.substr(0, 40));
  const std::string warning_at_3 =
      "WARNING: File mapping at offset 3 of file " + file.path() +
      " could not be honored, reading instead.\n";
  const struct {
    const char* what;
    bool map;
    int64_t pos;
    std::string source;
    std::string message;
  } cases[] = {
      {"read mode", false, 16, file.path(), ""},
      {"unaligned position", true, 3, file.path(), warning_at_3},
      {"no such file", true, 16, "/nonexistent/x.fst",
       "WARNING: File mapping at offset 16 of file /nonexistent/x.fst could "
       "not be honored, reading instead.\n"},
      {"named file too short", true, 16, short_file.path(),
       "WARNING: File mapping at offset 16 of file " + short_file.path() +
           " could not be honored, reading instead.\n"},
  };
  for (const auto& c : cases) {
    std::ifstream in(file.path(), std::ios::binary);
    in.seekg(c.pos);
    CaptureStderr();
    std::unique_ptr<MappedFile> region(
        MappedFile::Map(&in, c.map, c.source, 100));
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.what;
    ASSERT_NE(region, nullptr) << c.what;
    EXPECT_FALSE(region->is_mapped()) << c.what;
    EXPECT_TRUE(IsAligned(region->data())) << c.what;
    EXPECT_EQ(std::string(static_cast<const char*>(region->data()), 100),
              bytes.substr(c.pos, 100))
        << c.what;
    EXPECT_EQ(in.tellg(), c.pos + 100) << c.what;
  }
}

// From position 10, 91 bytes would need 101 of the 100 bytes, so Map returns null and leaves the
// stream failed. Exactly 100 bytes from 0 works. A size of 0 taken at the end still returns a
// region, with null data.
TEST(MappedFileTest, RefusesSizesBeyondTheStream) {
  std::istringstream in(Pattern(100));
  in.seekg(10);
  EXPECT_EQ(MappedFile::Map(&in, false, "mem", 91), nullptr);
  EXPECT_TRUE(in.fail());
  // A size near the top of the address space is refused without trying to
  // allocate it.
  std::istringstream in2(Pattern(100));
  EXPECT_EQ(MappedFile::Map(&in2, false, "mem", SIZE_MAX - 8), nullptr);
  std::istringstream in3(Pattern(100));
  std::unique_ptr<MappedFile> all(MappedFile::Map(&in3, false, "mem", 100));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->size(), 100u);
  std::unique_ptr<MappedFile> none(MappedFile::Map(&in3, false, "mem", 0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->data(), nullptr);
}

// 2500 of 3000 bytes arrive through a stream that cannot seek, and the region holds them in order.
// A claimed size of 2^40 with only 30 bytes present returns null.
TEST(MappedFileTest, StreamsThatCannotSeekAreReadAsTheBytesArrive) {
  NoSeekBuffer enough(Pattern(3000));
  std::istream in(&enough);
  std::unique_ptr<MappedFile> region(MappedFile::Map(&in, false, "pipe", 2500));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(region->data()), 2500),
            Pattern(2500));
  NoSeekBuffer too_short(Pattern(30));
  std::istream in2(&too_short);
  EXPECT_EQ(MappedFile::Map(&in2, false, "pipe", size_t{1} << 40), nullptr);
}

// The map format is an int64 pair count followed by that many int32 key/value pairs. Reading first
// clears the map, so {9, 9} is gone. For a repeated key the first value is kept, so key 1 keeps
// 10, not 30.
TEST(BinaryIoTest, ReadsIntMapsKeepingTheFirstValueOfAKey) {
  std::string bytes = Raw<int64_t>(3) + Raw<int32_t>(1) + Raw<int32_t>(10) +
                      Raw<int32_t>(2) + Raw<int32_t>(20) + Raw<int32_t>(1) +
                      Raw<int32_t>(30);
  std::istringstream in(bytes);
  std::unordered_map<int32_t, int32_t> map = {{9, 9}};
  EXPECT_TRUE(ReadType(in, &map));
  EXPECT_EQ(map, (std::unordered_map<int32_t, int32_t>{{1, 10}, {2, 20}}));

  // A count of zero or a negative count yields an empty map and success.
  for (const int64_t count : {int64_t{0}, int64_t{-5}}) {
    std::istringstream empty(Raw(count));
    EXPECT_TRUE(ReadType(empty, &map));
    EXPECT_TRUE(map.empty());
  }
  // A huge count reads what is there and leaves the stream failed.
  std::istringstream cut(Raw<int64_t>(INT64_MAX) + Raw<int32_t>(4) +
                         Raw<int32_t>(5));
  // An INT64_MAX count keeps the one pair that was present, then returns false with the stream
  // failed.
  EXPECT_FALSE(ReadType(cut, &map));
  EXPECT_EQ(map, (std::unordered_map<int32_t, int32_t>{{4, 5}}));
}

}  // namespace
}  // namespace nlp_fst
