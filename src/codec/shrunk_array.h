// Shrunk arrays: read-only, randomly accessible, compressed arrays of
// unsigned integers.
//
// `ShrunkArray::Write` turns an array of 8-, 16- or 32-bit unsigned values
// into a stream of 64-bit words plus a two-word header (the "decode key"); a
// `ShrunkArray::Reader` bound to the words and the header returns the value at
// any index straight from the words, so the words can be used in place from a
// memory-mapped file.
//
// Frequent values are stored once in small tables (lexicons) and referred to
// by short indices; rare values are stored directly in one of up to four
// field widths; every value carries a 2-bit tag naming how it is stored (its
// profile). The array does not record how many values it holds: the owner
// keeps the count and must only ask for indices below it.
//
// Bit position b of the word stream is bit b % 64 of word b / 64 (bit 0 least
// significant); in files the words are stored least significant byte first.
//
//   std::vector<uint64_t> words;
//   uint64_t header[2];
//   ShrunkArray::Write(values.data(), values.size(), 3, header, &words);
//   std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
//   reader->Bind(words.data(), header);
//   uint64_t v = reader->Get(17);

#ifndef CODEC_SHRUNK_ARRAY_H_
#define CODEC_SHRUNK_ARRAY_H_

#include <cstdint>
#include <vector>

class ShrunkArray {
 public:
  static constexpr int kNumProfiles = 4;
  static constexpr int kProfileBits = 2;
  // Largest total width of the fields of values 32 to 95 of one block.
  static constexpr uint64_t kHalfBlockSizeMax = 4096;
  // Largest bit position the header and the position words can hold.
  static constexpr uint64_t kOffsetMax = (uint64_t{1} << 51) - 1;

  // Decodes one shrunk array. The words and the header are only read; they
  // must outlive the binding and stay unchanged while it lasts. The words
  // need only be 4-byte aligned (they are loaded byte-wise).
  class Reader {
   public:
    virtual ~Reader();

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Decodes the header and remembers the words; checks nothing. May be
    // called again to rebind.
    void Bind(const uint64_t* words, const uint64_t* header);

    // The value at `index`. Keeps a cursor, so ascending indices are cheaper;
    // must not run concurrently with any other call on this reader.
    uint64_t Get(uint32_t index);

    // The same value without the cursor and without changing anything; any
    // number of threads may call it on one bound reader at once.
    uint64_t SharedGet(uint32_t index) const;

   protected:
    Reader() = default;
  };

  // A new unbound reader, owned by the caller.
  static Reader* NewReader();

  // Encodes `n` values into `header` (two words) and appends the words to
  // `out`, choosing the smallest of the encodings the format offers. Bit
  // positions count from the first word of `out`, so a reader must be bound
  // to out->data(); callers pass an empty vector. `complexity` 3 runs the full
  // search; 1 and 2 try fewer encodings. T is uint8_t, uint16_t or uint32_t.
  // Invariant failures end the process through the line logger.
  template <typename T>
  static void Write(const T* values, uint32_t n, int complexity,
                    uint64_t* header, std::vector<uint64_t>* out);

  // Checks data read from outside before it is decoded: that `header` is
  // well formed for an array held in `num_words` words and, for `count` > 0,
  // that reading any of the first `count` values, in any order, through Get
  // or SharedGet stays inside those words. Logs an ERROR line and returns
  // false otherwise. With `count` 0 only the header is checked and no word is
  // read.
  static bool Validate(const uint64_t* words, uint64_t num_words,
                       const uint64_t* header, uint32_t count);

  // Whether every value of the array described by `header` is the same: an
  // array whose fields are 0 bits wide, which the words cannot bound, so a
  // reader of outside data checks one value instead of every one.
  static bool IsConstant(const uint64_t* header);
};

extern template void ShrunkArray::Write<uint8_t>(const uint8_t*, uint32_t, int,
                                                 uint64_t*,
                                                 std::vector<uint64_t>*);
extern template void ShrunkArray::Write<uint16_t>(const uint16_t*, uint32_t,
                                                  int, uint64_t*,
                                                  std::vector<uint64_t>*);
extern template void ShrunkArray::Write<uint32_t>(const uint32_t*, uint32_t,
                                                  int, uint64_t*,
                                                  std::vector<uint64_t>*);

#endif  // CODEC_SHRUNK_ARRAY_H_
