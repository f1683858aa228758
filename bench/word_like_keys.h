// Word-like keys for the trie benchmarks: shared prefixes, lengths 4 to 14,
// the same every run.

#ifndef BENCH_WORD_LIKE_KEYS_H_
#define BENCH_WORD_LIKE_KEYS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {

inline std::vector<std::string> WordLikeKeys(int count) {
  static const char* const kStems[] = {"an", "be",  "con", "de",  "ex",
                                       "in", "pre", "re",  "sub", "un"};
  std::vector<std::string> keys;
  uint64_t state = 88172645463325252u;
  for (int i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::string key = kStems[state % 10];
    for (uint64_t rest = state >> 8; key.size() < 4 + (state >> 60) % 11;
         rest /= 26) {
      key.push_back(static_cast<char>('a' + rest % 26));
    }
    keys.push_back(key + std::to_string(i % 97));
  }
  return keys;
}

}  // namespace speech

#endif  // BENCH_WORD_LIKE_KEYS_H_
