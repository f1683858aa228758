// The MD5 message digest of RFC 1321, as a plain C interface.
//
//   MD5_CTX ctx;
//   MD5_init(&ctx);
//   MD5_update(&ctx, piece1, size1);   // any number of pieces, in order
//   MD5_update(&ctx, piece2, size2);
//   const uint8_t* digest = MD5_final(&ctx);  // 16 bytes, in the context
//
// The context is a plain record owned by the caller; it may live on the
// stack. The digest returned by MD5_final stays valid until the context is
// used again or goes away.

#ifndef DIGEST_MD5_H_
#define DIGEST_MD5_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MD5_DIGEST_SIZE 16

struct HASH_CTX;

// The routines of one hash. Nothing calls through the table; a context only
// points to the table of its hash to say which hash it is.
typedef struct HASH_VTAB {
  void (*const init)(struct HASH_CTX*);
  void (*const update)(struct HASH_CTX*, const void*, uint32_t);
  const uint8_t* (*const final)(struct HASH_CTX*);
  const uint8_t* (*const hash)(const void*, uint32_t, uint8_t*);
  int size;
} HASH_VTAB;

typedef struct HASH_CTX {
  const HASH_VTAB* f;
  uint64_t count;   // Bytes added so far.
  uint8_t buf[64];  // The incomplete block; the digest once finished.
  uint32_t state[8];
} HASH_CTX;

typedef HASH_CTX MD5_CTX;

extern const HASH_VTAB MD5_VTAB;

// Starts a digest: routine table, byte count 0, the standard chaining values.
void MD5_init(MD5_CTX* ctx);
// Adds `len` bytes at `data`.
void MD5_update(MD5_CTX* ctx, const void* data, uint32_t len);
// Pads, writes the 16 digest bytes into the context and returns them.
const uint8_t* MD5_final(MD5_CTX* ctx);
// The digest of `len` bytes at `data`, written to `digest` (16 bytes), which
// is returned.
const uint8_t* MD5_hash(const void* data, uint32_t len, uint8_t* digest);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // DIGEST_MD5_H_
