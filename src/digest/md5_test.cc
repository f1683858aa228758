/*
 * Checks MD5 against fixed digests for short inputs and for the lengths around one 64-byte block.
 * Each input is fed whole, byte by byte, in 7-byte pieces and through the one-call MD5_hash, and
 * all four must agree. A context that has been finished must give a correct digest after MD5_init
 * starts it again. A 10 MB pseudo-random file is compared with the system's md5sum, and that test
 * is skipped when md5sum cannot be run.
 */
#include "digest/md5.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Writes the 16 digest bytes as 32 lowercase hex digits, high nibble first, so a byte 0xd4 becomes
// "d4".
std::string Hex(const uint8_t* digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < MD5_DIGEST_SIZE; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

// Feeds `data` to one context in pieces of `piece` bytes.
std::string DigestInPieces(const std::string& data, size_t piece) {
  MD5_CTX ctx;
  MD5_init(&ctx);
  // The last piece may be shorter: 10 bytes in pieces of 7 give updates of 7 and then 3. Empty
  // data makes no update call, so MD5_final runs on a freshly started context.
  for (size_t at = 0; at < data.size(); at += piece) {
    const size_t n = std::min(piece, data.size() - at);
    MD5_update(&ctx, data.data() + at, static_cast<uint32_t>(n));
  }
  return Hex(MD5_final(&ctx));
}

struct Case {
  std::string input;
  const char* digest;
};

// The test suite of RFC 1321, then the block-boundary lengths: 55 bytes
// still fit the length field in the last block, 56 need one more block, 64
// are one whole block.
const Case kCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
};

TEST(Md5Test, StandardDigestsWholeAndByteByByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    // A piece one byte longer than the input means a single update with the whole input, or no
    // update at all for the empty string.
    EXPECT_EQ(DigestInPieces(c.input, c.input.size() + 1), c.digest);
    EXPECT_EQ(DigestInPieces(c.input, 1), c.digest);
    EXPECT_EQ(DigestInPieces(c.input, 7), c.digest);
    uint8_t digest[MD5_DIGEST_SIZE];
    // MD5_hash must return the buffer it was given, not a copy held elsewhere.
    EXPECT_EQ(
        MD5_hash(c.input.data(), static_cast<uint32_t>(c.input.size()), digest),
        digest);
    EXPECT_EQ(Hex(digest), c.digest);
  }
}

TEST(Md5Test, ContextCanBeStartedAgain) {
  MD5_CTX ctx;
  MD5_init(&ctx);
  EXPECT_EQ(ctx.f, &MD5_VTAB);
  EXPECT_EQ(MD5_VTAB.size, MD5_DIGEST_SIZE);
  MD5_update(&ctx, "junk", 4);
  // The first digest is thrown away. Only the digest after the second MD5_init is checked, which
  // shows that init resets the byte count and the chaining state.
  MD5_final(&ctx);
  MD5_init(&ctx);
  MD5_update(&ctx, "abc", 3);
  EXPECT_EQ(Hex(MD5_final(&ctx)), "900150983cd24fb0d6963f7d28e17f72");
}

// A 10 MB file of pseudo-random bytes, digested in the loader's pieces of
// 1 MiB and in uneven pieces, agrees with the system's md5sum.
TEST(Md5Test, AgreesWithMd5sumOnALargeFile) {
  std::string data(10 * 1000 * 1000, '\0');
  uint32_t x = 12345;
  for (char& ch : data) {
    // A linear congruential step that wraps modulo 2^32. Its top byte becomes the data byte, so
    // every run produces the same 10 MB.
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  const char* tmp = getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/md5_test_XXXXXX";
  // mkstemp overwrites the XXXXXX in the string in place, so afterwards path holds the real file
  // name used by md5sum and unlink.
  const int fd = mkstemp(&path[0]);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, data.data(), data.size()),
            static_cast<ssize_t>(data.size()));
  close(fd);

  FILE* pipe = popen(("md5sum " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[128] = {0};
  const bool got = fgets(line, sizeof(line), pipe) != nullptr;
  const int status = pclose(pipe);
  // The file is removed before any skip, so it is deleted whether or not md5sum ran.
  unlink(path.c_str());
  if (!got || status != 0) GTEST_SKIP() << "md5sum is not available";
  // md5sum prints the 32 hex digits first and the file name after them, so only the first 32
  // characters are kept.
  const std::string expected(line, 32);

  // Pieces of 1048576 bytes give 9 full pieces and a last one of 562816 bytes. Pieces of 1000003
  // bytes are 3 bytes past a multiple of 64, so every update after the first starts in the middle
  // of a block.
  EXPECT_EQ(DigestInPieces(data, 1048576), expected);
  EXPECT_EQ(DigestInPieces(data, 1000003), expected);
}

}  // namespace
