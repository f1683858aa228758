/*
 * Computes MD5 digests through the HASH_VTAB interface, either incrementally or in one call.
 * MD5_init sets the chaining state and byte count; MD5_update buffers input in ctx->buf and hands
 * each full 64-byte block to Transform; MD5_final pads, appends the bit length and writes the
 * digest back into ctx->buf. Calls must go in the order init, any number of updates, then final,
 * since final reuses the same buffer and count. MD5_hash runs that sequence on a stack context.
 */
#include "digest/md5.h"

#include <string.h>

namespace {

// Per-round shift amounts, four per round.
const int kShifts[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The integer part of 2^32 times |sin(i + 1)|.
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
    0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
    0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8,
    0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92,
    0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Callers only pass shifts from kShifts, which lie between 4 and 23, so neither shift reaches 32.
inline uint32_t RotateLeft(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Folds the 64-byte block at ctx->buf into the chaining state.
void Transform(HASH_CTX* ctx) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p = ctx->buf + 4 * i;
    // Words are read little-endian: bytes 01 02 03 04 give 0x04030201.
    m[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  }
  uint32_t a = ctx->state[0];
  uint32_t b = ctx->state[1];
  uint32_t c = ctx->state[2];
  uint32_t d = ctx->state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f;
    int word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        word = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * i) % 16;
        break;
    }
    // Each step rotates the four registers so that b takes the new value and the old a, b and c
    // move into d, c and b.
    const uint32_t sum = a + f + kSines[i] + m[word];
    a = d;
    d = c;
    c = b;
    b = b + RotateLeft(sum, kShifts[round][i % 4]);
  }
  // The block's result is added onto the previous state rather than replacing it.
  ctx->state[0] += a;
  ctx->state[1] += b;
  ctx->state[2] += c;
  ctx->state[3] += d;
}

}  // namespace

extern "C" {

const HASH_VTAB MD5_VTAB = {MD5_init, MD5_update, MD5_final, MD5_hash,
                            MD5_DIGEST_SIZE};

void MD5_init(MD5_CTX* ctx) {
  ctx->f = &MD5_VTAB;
  ctx->count = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
}

void MD5_update(MD5_CTX* ctx, const void* data, uint32_t len) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The fill level is taken before count grows, so it reflects only bytes already buffered.
  size_t used = static_cast<size_t>(ctx->count % 64);
  ctx->count += len;
  while (len > 0) {
    const size_t take = 64 - used < len ? 64 - used : len;
    memcpy(ctx->buf + used, p, take);
    used += take;
    p += take;
    len -= static_cast<uint32_t>(take);
    // Only a full block is transformed; a partial tail waits in buf for the next update or for
    // final.
    if (used == 64) {
      Transform(ctx);
      used = 0;
    }
  }
}

const uint8_t* MD5_final(MD5_CTX* ctx) {
  // The bit length is captured before padding raises count. With used 10, 46 padding bytes reach
  // 56; with used 60, 60 bytes reach 120, one block further.
  const uint64_t bits = ctx->count * 8;
  static const uint8_t kPadding[64] = {0x80};
  // One 0x80 byte, then zeros up to 56 modulo 64.
  const uint32_t used = static_cast<uint32_t>(ctx->count % 64);
  MD5_update(ctx, kPadding, used < 56 ? 56 - used : 120 - used);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
  MD5_update(ctx, length, 8);

  // The digest overwrites buf, so the returned pointer stays valid only until the context is
  // reused.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      ctx->buf[4 * i + j] = static_cast<uint8_t>(ctx->state[i] >> (8 * j));
    }
  }
  return ctx->buf;
}

// digest must have room for MD5_DIGEST_SIZE bytes.
const uint8_t* MD5_hash(const void* data, uint32_t len, uint8_t* digest) {
  MD5_CTX ctx;
  MD5_init(&ctx);
  MD5_update(&ctx, data, len);
  memcpy(digest, MD5_final(&ctx), MD5_DIGEST_SIZE);
  return digest;
}

}  // extern "C"
