/*
 * Reads the training pairs and aligns each spelling to its phones. Align gives the phones codes 1
 * to N in byte order and turns each pair into a Word. It then lists every unit of every complete
 * cut through UnitId and runs EM: Expect adds each word's expected unit counts from forward and
 * backward sums, the counts become probabilities_, and SetWeights derives weights_ from them.
 * Viterbi finally picks each word's best cut. Expect and Viterbi only look units up in the shared
 * unit_ids_ and units_, so they rely on Align having created every unit first; forward_ and
 * backward_ are scratch buffers reused across words.
 */
#include "speech/tavo/voice_build/g2p_alignment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace {

// The moves of a cut: (letters, phones) of one unit.
constexpr int kMoves[][2] = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}};

// Whether the cell (i letters, j phones) of a word of L letters and P
// phones lies on a complete cut: every letter gives at most two phones.
bool Alive(int i, int j, int l, int p) {
  // For "ox" with phones aa k s (l 2, p 3), cell (1, 1) is alive because the last letter can still
  // give the 2 phones that remain. Cell (1, 0) is not, since 3 phones would be left for one
  // letter.
  return j <= 2 * i && p - j <= 2 * (l - i);
}

}  // namespace

bool ReadG2pPairs(const std::string& text, const std::string& name,
                  std::vector<G2pPair>* pairs, int* skipped) {
  std::istringstream in(text);
  std::string line;
  std::set<std::string> phones;
  *skipped = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    // Strips the carriage return of CRLF lines, so it never ends up inside a phone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    G2pPair pair;
    bool ok = tab != std::string::npos && tab > 0;
    if (ok) {
      pair.spelling = string_utils::ToLower(line.substr(0, tab));
      // Checked after lower-casing, so capitals pass, but digits, apostrophes or blanks reject the
      // line.
      for (const char c : pair.spelling) ok = ok && c >= 'a' && c <= 'z';
      pair.phones = string_utils::SplitString(line.substr(tab + 1), ' ');
      ok = ok && !pair.phones.empty();
      for (const std::string& phone : pair.phones) {
        ok = ok && phone.find('\t') == std::string::npos;
      }
    }
    if (!ok) {
      TAVO_ERROR(
          "%s:%d: expected \"spelling<TAB>phones\" with letters a-z; "
          "line skipped",
          name.c_str(), number);
      ++*skipped;
      continue;
    }
    // Only lines that were kept add to the phone count.
    phones.insert(pair.phones.begin(), pair.phones.end());
    pairs->push_back(std::move(pair));
  }
  // The pairs read so far stay appended to *pairs even when this fails.
  if (phones.size() > kMaxG2pPhones) {
    TAVO_ERROR("%s: %zu phone symbols; a G2P transducer takes at most %zu",
               name.c_str(), phones.size(), kMaxG2pPhones);
    return false;
  }
  return true;
}

int G2pAligner::UnitId(const Word& word, int i, int dl, int j, int dp,
                       bool create) {
  const uint32_t l1 = word.letters[i];
  const uint32_t l2 = dl == 2 ? word.letters[i + 1] : 0;
  const uint32_t p1 = dp >= 1 ? word.phones[j] : 0;
  const uint32_t p2 = dp == 2 ? word.phones[j + 1] : 0;
  // A letter code is 1..26, and a missing second letter is 0, which gives 27 values. A phone code
  // is at most 127, and a missing phone is 0, which gives 128. So each unit gets its own key, and
  // the largest, ((26*27+26)*128+127)*128+127 = 11943935, fits in 32 bits.
  const uint32_t key = ((l1 * 27 + l2) * 128 + p1) * 128 + p2;
  const auto it = unit_ids_.find(key);
  if (it != unit_ids_.end()) return it->second;
  // Expect and Viterbi look up without creating, and they only reach alive moves of usable words,
  // all created by Align, so they never get -1.
  if (!create) return -1;
  G2pUnit unit;
  for (int k = 0; k < dl; ++k) {
    unit.letters.push_back(static_cast<char>('a' + word.letters[i + k] - 1));
  }
  for (int k = 0; k < dp; ++k) {
    unit.phones.push_back(phone_names_[word.phones[j + k] - 1]);
  }
  const int id = static_cast<int>(units_.size());
  units_.push_back(std::move(unit));
  unit_ids_.emplace(key, id);
  return id;
}

void G2pAligner::Expect(const Word& word, std::vector<double>* counts) {
  const int l = static_cast<int>(word.letters.size());
  const int p = static_cast<int>(word.phones.size());
  const int width = p + 1;
  // Cell (i, j) is at i * width + j: i letters and j phones consumed.
  forward_.assign(static_cast<size_t>((l + 1) * width), 0.0);
  backward_.assign(forward_.size(), 0.0);
  forward_[0] = 1.0;
  for (int i = 0; i < l; ++i) {
    for (int j = 0; j <= p; ++j) {
      const double from = forward_[i * width + j];
      if (from == 0.0) continue;
      for (const auto& move : kMoves) {
        const int ni = i + move[0], nj = j + move[1];
        if (ni > l || nj > p || !Alive(ni, nj, l, p)) continue;
        const int unit = UnitId(word, i, move[0], j, move[1], false);
        forward_[ni * width + nj] += from * weights_[unit];
      }
    }
  }
  const double total = forward_[l * width + p];
  // A zero or NaN total, e.g. from underflow on a long word, leaves this word out of the counts.
  if (!(total > 0.0)) return;
  backward_[l * width + p] = 1.0;
  for (int i = l - 1; i >= 0; --i) {
    for (int j = p; j >= 0; --j) {
      if (forward_[i * width + j] == 0.0) continue;
      double sum = 0.0;
      for (const auto& move : kMoves) {
        const int ni = i + move[0], nj = j + move[1];
        if (ni > l || nj > p || !Alive(ni, nj, l, p)) continue;
        const int unit = UnitId(word, i, move[0], j, move[1], false);
        // The count added below is the unit's posterior: forward into this cell, times the unit
        // weight and the backward sum after it, divided by the sum over all cuts.
        const double through = weights_[unit] * backward_[ni * width + nj];
        sum += through;
        (*counts)[unit] += forward_[i * width + j] * through / total;
      }
      backward_[i * width + j] = sum;
    }
  }
}

std::vector<int> G2pAligner::Viterbi(const Word& word) {
  const int l = static_cast<int>(word.letters.size());
  const int p = static_cast<int>(word.phones.size());
  const int width = p + 1;
  // Log probabilities: long words would underflow a product.
  const double kNone = -std::numeric_limits<double>::infinity();
  std::vector<double> best(static_cast<size_t>((l + 1) * width), kNone);
  std::vector<int> back_move(best.size(), -1);
  best[0] = 0.0;
  for (int i = 0; i < l; ++i) {
    for (int j = 0; j <= p; ++j) {
      const double from = best[i * width + j];
      if (from == kNone) continue;
      for (int m = 0; m < 5; ++m) {
        const int ni = i + kMoves[m][0], nj = j + kMoves[m][1];
        if (ni > l || nj > p || !Alive(ni, nj, l, p)) continue;
        const int unit = UnitId(word, i, kMoves[m][0], j, kMoves[m][1], false);
        const double score = from + std::log(weights_[unit]);
        // Ties keep the earlier move, so the cut is the same on every run.
        if (score > best[ni * width + nj]) {
          best[ni * width + nj] = score;
          back_move[ni * width + nj] = m;
        }
      }
    }
  }
  std::vector<int> units;
  if (best[l * width + p] == kNone) return units;
  // Walks back from the end cell along the stored moves, so units come out last first and are
  // reversed below.
  for (int i = l, j = p; i > 0 || j > 0;) {
    const int m = back_move[i * width + j];
    i -= kMoves[m][0];
    j -= kMoves[m][1];
    units.push_back(UnitId(word, i, kMoves[m][0], j, kMoves[m][1], false));
  }
  std::reverse(units.begin(), units.end());
  return units;
}

void G2pAligner::SetWeights() {
  weights_.resize(probabilities_.size());
  for (size_t u = 0; u < probabilities_.size(); ++u) {
    // E.g. "ph" to f or "x" to k s has length 2 and weighs p squared. Two one-letter units of 0.1
    // then weigh 0.01 together, the same as one two-letter unit of 0.1, which would otherwise be
    // favoured tenfold.
    const size_t length =
        std::max<size_t>(units_[u].letters.size(), units_[u].phones.size());
    weights_[u] =
        length == 2 ? probabilities_[u] * probabilities_[u] : probabilities_[u];
  }
}

bool G2pAligner::Align(const std::vector<G2pPair>& pairs, int iterations,
                       std::vector<std::vector<int>>* sequences,
                       std::vector<size_t>* unalignable) {
  // Phone codes in byte order of the symbols, so that runs agree.
  std::map<std::string, uint8_t> codes;
  for (const G2pPair& pair : pairs) {
    for (const std::string& phone : pair.phones) codes.emplace(phone, 0);
  }
  // Codes must stay below 128 to fit UnitId's key, whatever the source of the pairs.
  if (codes.size() > kMaxG2pPhones) {
    TAVO_ERROR("%zu phone symbols; a G2P transducer takes at most %zu",
               codes.size(), kMaxG2pPhones);
    return false;
  }
  phone_names_.clear();
  // Codes start at 1 because 0 stands for a missing phone in UnitId's key.
  for (auto& code : codes) {
    phone_names_.push_back(code.first);
    code.second = static_cast<uint8_t>(phone_names_.size());
  }

  std::vector<Word> words(pairs.size());
  std::vector<bool> usable(pairs.size(), false);
  size_t usable_count = 0;
  for (size_t w = 0; w < pairs.size(); ++w) {
    Word& word = words[w];
    for (const char c : pairs[w].spelling) {
      // Other characters are dropped here, but the length check below then marks the pair
      // unalignable.
      if (c >= 'a' && c <= 'z')
        word.letters.push_back(static_cast<uint8_t>(c - 'a' + 1));
    }
    for (const std::string& phone : pairs[w].phones) {
      word.phones.push_back(codes[phone]);
    }
    const int l = static_cast<int>(word.letters.size());
    const int p = static_cast<int>(word.phones.size());
    // Alive(l, p, l, p) means p <= 2 * l: "ox" may have at most 4 phones.
    usable[w] = l > 0 && p > 0 &&
                l == static_cast<int>(pairs[w].spelling.size()) &&
                Alive(l, p, l, p);
    if (!usable[w]) {
      unalignable->push_back(w);
      continue;
    }
    ++usable_count;
    // Every unit of every complete cut.
    for (int i = 0; i < l; ++i) {
      for (int j = 0; j <= p; ++j) {
        if (!Alive(i, j, l, p)) continue;
        for (const auto& move : kMoves) {
          const int ni = i + move[0], nj = j + move[1];
          if (ni > l || nj > p || !Alive(ni, nj, l, p)) continue;
          // Every unit of every usable word is made here, so units_, probabilities_, weights_ and
          // counts all share one index.
          UnitId(word, i, move[0], j, move[1], true);
        }
      }
    }
  }
  if (usable_count == 0) {
    TAVO_ERROR("No training pair can be aligned");
    return false;
  }

  // A uniform start, e.g. 0.01 each for 100 units.
  probabilities_.assign(units_.size(),
                        1.0 / static_cast<double>(units_.size()));
  SetWeights();
  std::vector<double> counts(units_.size());
  for (int round = 0; round < iterations; ++round) {
    std::fill(counts.begin(), counts.end(), 0.0);
    for (size_t w = 0; w < words.size(); ++w) {
      if (usable[w]) Expect(words[w], &counts);
    }
    double total = 0.0;
    for (const double count : counts) total += count;
    if (!(total > 0.0)) break;
    // A floor keeps every unit possible for the cuts that need it.
    for (size_t u = 0; u < counts.size(); ++u) {
      // Normalised over all units together, so probabilities_ is one joint distribution, not one
      // per letter group.
      probabilities_[u] = std::max(counts[u] / total, 1e-12);
    }
    SetWeights();
  }

  sequences->assign(pairs.size(), {});
  for (size_t w = 0; w < words.size(); ++w) {
    if (usable[w]) (*sequences)[w] = Viterbi(words[w]);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
