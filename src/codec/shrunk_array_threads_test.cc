// Shared reads of one reader from several threads at once.

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "codec/shrunk_array.h"
#include "gtest/gtest.h"

namespace {

TEST(ShrunkArrayThreadsTest, SharedGetFromSeveralThreadsReturnsTheInput) {
  // Frequent values, singles and rare values: profiled with lexicons.
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 20000; ++i) {
    const uint32_t h = i * 2654435761u;
    values.push_back(h % 4 != 0 ? h % 7 : (h % 16 == 0 ? h : 1000 + h % 300));
  }
  uint64_t header[2];
  std::vector<uint64_t> words;
  ShrunkArray::Write(values.data(), values.size(), 3, header, &words);
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(words.data(), header);
  const ShrunkArray::Reader& shared = *reader;

  constexpr int kThreads = 4;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread walks the array in its own order.
      for (uint32_t k = 0; k < values.size(); ++k) {
        const uint32_t i = (k * (2 * t + 1) + 97 * t) % values.size();
        if (shared.SharedGet(i) != values[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace
