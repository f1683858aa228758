// Shared reads of one reader from several threads at once.

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"

namespace {

// Encodes 20000 values of type T at complexity 3 into header and words, binds one reader to them,
// then has four threads read every element through a const reference and counts how often
// SharedGet differs from the input.
template <typename T>
void SharedReadsReturnTheInput() {
  // Frequent values, singles and rare values: profiled with lexicons.
  std::vector<T> values;
  for (uint32_t i = 0; i < 20000; ++i) {
    // Unsigned multiplication wraps modulo 2^32; the branch below sends h with h%4 != 0 to 0..6,
    // multiples of 16 to h>>3 (truncated by the cast for 8 and 16 bits), and the rest to 100..249.
    const uint32_t h = i * 2654435761u;
    values.push_back(static_cast<T>(
        h % 4 != 0 ? h % 7 : (h % 16 == 0 ? h >> 3 : 100 + h % 150)));
  }
  uint64_t header[2];
  std::vector<uint64_t> words;
  ShrunkArray::Write(values.data(), values.size(), 3, header, &words);
  // Bit 63 of header[1] is where the writer stores its profiled flag.
  ASSERT_TRUE(header[1] >> 63) << "expected a profiled array";
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(words.data(), header);
  const ShrunkArray::Reader& shared = *reader;

  constexpr int kThreads = 4;
  // Each thread increments only its own slot, and the slots are read only after every join.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks the array in its own order.
      for (uint32_t k = 0; k < values.size(); ++k) {
        // With 20000 values, k*(2t+1)+97t stays below 140300, so it never wraps; for t = 1, k = 0
        // gives 97 and k = 1 gives 100.
        const uint32_t i = (k * (2 * t + 1) + 97 * t) % values.size();
        if (shared.SharedGet(i) != values[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

TEST(ShrunkArrayThreadsTest, SharedGet8Bit) {
  SharedReadsReturnTheInput<uint8_t>();
}
TEST(ShrunkArrayThreadsTest, SharedGet16Bit) {
  SharedReadsReturnTheInput<uint16_t>();
}
TEST(ShrunkArrayThreadsTest, SharedGet32Bit) {
  SharedReadsReturnTheInput<uint32_t>();
}

}  // namespace
