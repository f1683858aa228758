// The shrunk-array encoder.
//
// Write chooses, by an exact count of bits, the smallest of these encodings:
//   - plain: every value at the width of the largest (unprofiled);
//   - every distinct value in one lexicon (unprofiled, the last lexicon);
//   - profiled, four direct widths (values tagged by the narrowest that fits);
//   - profiled, up to three lexicons of the most frequent values, direct
//     widths for values that occur once, and the last lexicon for the rest.
// The search is deterministic: values are ranked by frequency (ties by
// value) and a candidate replaces the best so far only when strictly
// smaller, so equal inputs give identical words.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codec/shrunk_array.h"
#include "logging/decoder_logger.h"

namespace {

constexpr int kMaxWidth = 64;
constexpr int kNumProfiles = ShrunkArray::kNumProfiles;
constexpr int kProfileBits = ShrunkArray::kProfileBits;
constexpr uint64_t kOffsetMax = ShrunkArray::kOffsetMax;
constexpr int64_t kHalfBlockSizeMax = ShrunkArray::kHalfBlockSizeMax;

// Counts by bit width 0 to 64.
typedef std::array<int64_t, kMaxWidth + 1> Histogram;

// 0 for 0, else the position of the highest one-bit plus 1.
int BitWidth(uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

int PopCount(uint64_t v) { return __builtin_popcountll(v); }

template <typename T>
class Writer {
 public:
  Writer(const T* values, uint32_t n, int complexity, uint64_t* header,
         std::vector<uint64_t>* out)
      : values_(values),
        positions_(n),
        complexity_(complexity),
        header_(header),
        out_(out) {}

  void Write();

 private:
  // One entry of a direct-split table: the bits and the width of the next
  // narrower profile (the entry's own width when no split pays off).
  struct Split {
    int64_t cost;
    int split;
  };
  typedef std::array<Split, kMaxWidth + 1> SplitTable;

  struct ValueFreq {
    uint64_t value;
    int64_t freq;
  };

  // What the first k ranks of the repeated values cover.
  struct ValueInfo {
    int64_t positions;              // array elements holding them
    uint64_t value_max_prior;       // the largest of them (0 for k = 0)
    int width;                      // bit width of value_max_prior
    int64_t values_remaining_rank;  // snapshot of ranks >= k, or -1
  };

  // A choice of widths for some profiles and what it costs. Entries past
  // the profiles it covers (main: the profile count; lexicon: that plus
  // three) stay -1.
  struct Layout {
    int64_t main_bits = 0;
    int64_t lex_bits = 0;
    int64_t last_count = 0;  // entries of the last lexicon
    int main_widths[kNumProfiles] = {-1, -1, -1, -1};
    int lex_widths[7] = {-1, -1, -1, -1, -1, -1, -1};
    int64_t bits() const { return main_bits + lex_bits; }
  };

  void GatherStatistics();
  void FillDirectSplitTable(const Histogram& histogram);
  Split BestDirectSplit(const Histogram& histogram, int w, int level) const;
  int64_t LastLexSize(int64_t count, const Histogram& histogram,
                      int* widths) const;
  // The best layout of the profiles still to fill (relative profile 0 is
  // the first of them) for the repeated values from rank `values_covered`
  // on, costing fewer than `budget` bits; none when no layout does.
  std::optional<Layout> FindBestLexicons(int profiles_remaining,
                                         int min_main_width,
                                         int64_t values_covered,
                                         int64_t budget);
  // Its strategies: one profile left, which takes every remaining value in
  // the last lexicon; direct profiles for the singles and the last lexicon
  // for the rest; a lexicon of the most frequent values for this profile
  // and a recursive search for the others.
  std::optional<Layout> AllInLastLexicon(int64_t values_covered,
                                         int64_t budget) const;
  std::optional<Layout> DirectProfilesThenLastLexicon(int profiles_remaining,
                                                      int min_main_width,
                                                      int64_t values_covered,
                                                      int64_t budget) const;
  std::optional<Layout> LexiconThenRecurse(int profiles_remaining,
                                           int min_main_width,
                                           int64_t values_covered,
                                           int64_t budget);
  int LexiconWidth(const ValueInfo& from, const ValueInfo& to) const;
  void EncodeValue(uint64_t value, int* profile, uint64_t* code) const;
  void AppendBitField(uint64_t data, int width);
  void Emit();
  void EmitLastLexicon(int width_direct_max);
  void EmitBlocks();
  void WriteHeader();

  // Sum of histogram[v] for v in [from, to].
  static int64_t Sum(const Histogram& histogram, int from, int to) {
    int64_t sum = 0;
    for (int v = from; v <= to; ++v) sum += histogram[v];
    return sum;
  }

  const T* values_;
  const int64_t positions_;
  const int complexity_;
  uint64_t* const header_;
  std::vector<uint64_t>* const out_;

  // Statistics.
  int64_t distinct_ = 0;         // D
  int64_t values_repeated_ = 0;  // R
  int64_t values_single_ = 0;    // S = D - R
  int width_min_ = 0;
  int width_max_ = 0;
  int64_t padded_positions_ = 0;  // P
  int64_t profile_overhead_ = 0;  // bits of the block area
  Histogram singles_{};
  Histogram all_positions_{};
  std::vector<ValueFreq> value_freq_;  // repeated values by rank
  std::vector<uint64_t> single_values_;
  std::vector<ValueInfo> value_info_;  // R + 1 records
  std::vector<Histogram> snapshots_;

  // Search state; -1 marks an unused profile or lexicon.
  SplitTable tables_[3];
  int best_width_main_[kNumProfiles];
  int best_width_lex_[7];
  int64_t best_bits_main_ = 0;
  int64_t best_bits_lex_ = 0;
  int64_t best_last_count_ = 0;
  bool profiled_ = false;

  // Emission state.
  uint64_t bit_buffer_ = 0;
  int bits_buffered_ = 0;
  uint64_t offset_base_ = 0;
  std::unordered_map<uint64_t, uint64_t> code_map_;
  int direct_begin_ = 0;
  int direct_last_ = 0;
  T thresholds_[kNumProfiles] = {};
};

template <typename T>
void Writer<T>::Write() {
  CHECK_GE(complexity_, 1);
  CHECK_LE(complexity_, 3);
  if (positions_ == 0) {
    header_[0] = 0;
    header_[1] = 0;
    return;
  }
  GatherStatistics();
  if (width_max_ != 0) {
    CHECK_LE(positions_, std::numeric_limits<int64_t>::max() / width_max_)
        << ": ShrunkArray raw input too big";
  }

  // Plain: every value at the widest width.
  for (int& w : best_width_main_) w = -1;
  for (int& w : best_width_lex_) w = -1;
  best_width_main_[3] = width_max_;
  best_bits_main_ = positions_ * width_max_;
  best_bits_lex_ = 0;
  profiled_ = false;

  // Unprofiled, every distinct value in the last lexicon.
  if (const std::optional<Layout> layout =
          FindBestLexicons(1, 0, 0, best_bits_main_ + best_bits_lex_)) {
    best_width_main_[3] = layout->main_widths[0];
    std::copy(layout->lex_widths, layout->lex_widths + 4, &best_width_lex_[3]);
    best_bits_main_ = layout->main_bits;
    best_bits_lex_ = layout->lex_bits;
    best_last_count_ = layout->last_count;
  }
  if (complexity_ >= 2) {
    // Profiled, four direct widths.
    FillDirectSplitTable(all_positions_);
    const Split e = BestDirectSplit(all_positions_, width_max_, 2);
    const int64_t total = best_bits_main_ + best_bits_lex_;
    int64_t budget = total - 63 - profile_overhead_;
    // 63 covers the worst alignment gap before the block area.
    if (e.cost + profile_overhead_ + 63 < total) {
      profiled_ = true;
      for (int& w : best_width_lex_) w = -1;
      best_width_main_[3] = width_max_;
      best_width_main_[2] = e.split;
      best_width_main_[1] = tables_[2][e.split].split;
      best_width_main_[0] = tables_[1][best_width_main_[1]].split;
      best_bits_main_ = e.cost;
      best_bits_lex_ = 0;
      budget = e.cost;
    }
    if (complexity_ >= 3) {
      // Profiled with lexicons; the direct profiles now take only singles.
      FillDirectSplitTable(singles_);
      if (const std::optional<Layout> layout =
              FindBestLexicons(kNumProfiles, 0, 0, budget)) {
        profiled_ = true;
        std::copy(layout->main_widths, layout->main_widths + kNumProfiles,
                  best_width_main_);
        std::copy(layout->lex_widths, layout->lex_widths + 7, best_width_lex_);
        best_bits_main_ = layout->main_bits;
        best_bits_lex_ = layout->lex_bits;
        best_last_count_ = layout->last_count;
      }
    }
  }
  Emit();
  WriteHeader();
}

template <typename T>
void Writer<T>::GatherStatistics() {
  // Distinct values with their counts, in ascending value order.
  std::vector<T> sorted(values_, values_ + positions_);
  std::sort(sorted.begin(), sorted.end());
  std::vector<ValueFreq> distinct;
  for (int64_t i = 0; i < positions_;) {
    int64_t j = i + 1;
    while (j < positions_ && sorted[j] == sorted[i]) ++j;
    distinct.push_back({sorted[i], j - i});
    i = j;
  }
  std::vector<T>().swap(sorted);

  distinct_ = distinct.size();
  width_min_ = BitWidth(distinct.front().value);
  width_max_ = BitWidth(distinct.back().value);
  for (const ValueFreq& vf : distinct) {
    const int w = BitWidth(vf.value);
    all_positions_[w] += vf.freq;
    if (vf.freq == 1) {
      ++singles_[w];
      single_values_.push_back(vf.value);
    } else {
      value_freq_.push_back(vf);
    }
  }
  values_repeated_ = value_freq_.size();
  values_single_ = distinct_ - values_repeated_;

  // The padded count and the bits of the block area.
  const int64_t r = (positions_ - 1) % 128 + 1;
  if (r <= 64) {
    padded_positions_ = positions_ - r + 64;
  } else if (r <= 96) {
    padded_positions_ = positions_ - r + 96;
  } else {
    padded_positions_ = positions_;
  }
  profile_overhead_ = 2 * padded_positions_ + 64 * ((positions_ - 1) / 128 + 1);

  // Ranks: by count descending, equal counts by value ascending.
  std::sort(value_freq_.begin(), value_freq_.end(),
            [](const ValueFreq& a, const ValueFreq& b) {
              return a.freq != b.freq ? a.freq > b.freq : a.value < b.value;
            });

  const int64_t R = values_repeated_;
  value_info_.resize(R + 1);
  value_info_[0] = {0, 0, 0, -1};
  for (int64_t k = 1; k <= R; ++k) {
    const ValueInfo& prev = value_info_[k - 1];
    ValueInfo& vi = value_info_[k];
    vi.positions = prev.positions + value_freq_[k - 1].freq;
    vi.value_max_prior =
        std::max(prev.value_max_prior, value_freq_[k - 1].value);
    vi.width = BitWidth(vi.value_max_prior);
    vi.values_remaining_rank = -1;
  }
  // Snapshots of the widths of ranks k and higher, for every k with at most
  // three one-bits: the only counts that up to three power-of-two lexicons
  // can cover.
  Histogram remaining{};
  for (int64_t k = R; k >= 0; --k) {
    if (k < R) ++remaining[BitWidth(value_freq_[k].value)];
    if (PopCount(k) <= 3) {
      value_info_[k].values_remaining_rank = snapshots_.size();
      snapshots_.push_back(remaining);
    }
  }
}

template <typename T>
void Writer<T>::FillDirectSplitTable(const Histogram& histogram) {
  int64_t count = 0;
  for (int w = width_min_; w <= width_max_; ++w) {
    count += histogram[w];
    tables_[0][w] = {w * count, w};
  }
  for (int w = width_min_; w <= width_max_; ++w) {
    tables_[1][w] = BestDirectSplit(histogram, w, 0);
  }
  for (int w = width_min_; w <= width_max_; ++w) {
    tables_[2][w] = BestDirectSplit(histogram, w, 1);
  }
}

template <typename T>
typename Writer<T>::Split Writer<T>::BestDirectSplit(const Histogram& histogram,
                                                     int w, int level) const {
  const SplitTable& table = tables_[level];
  Split best = {table[w].cost, w};
  int64_t above = 0;  // values of widths s + 1 to w
  for (int s = w - 1; s >= width_min_; --s) {
    above += histogram[s + 1];
    const int64_t candidate = table[s].cost + w * above;
    if (candidate < best.cost) best = {candidate, s};
  }
  return best;
}

template <typename T>
int64_t Writer<T>::LastLexSize(int64_t count, const Histogram& histogram,
                               int* widths) const {
  // Entries in ascending value order are dealt into four consecutive runs;
  // run j becomes sub-lexicon j, whose width is that of its largest value.
  const int64_t run_size[4] = {(count + 3) / 4, (count + 2) / 4,
                               (count + 1) / 4, count / 4};
  int64_t values_pending = 0;
  int w = width_min_ - 1;
  int64_t bits = 0;
  for (int j = 0; j < 4; ++j) {
    while (values_pending < run_size[j]) {
      ++w;
      CHECK_LE(w, width_max_);
      values_pending += histogram[w];
    }
    widths[j] = std::max(w, 1);
    values_pending -= run_size[j];
    bits += run_size[j] * widths[j];
  }
  CHECK_EQ(values_pending, 0);
  return bits;
}

template <typename T>
std::optional<typename Writer<T>::Layout> Writer<T>::FindBestLexicons(
    int profiles_remaining, int min_main_width, int64_t values_covered,
    int64_t budget) {
  CHECK_GE(profiles_remaining, 1);
  CHECK_LE(values_covered, values_repeated_);
  CHECK_NE(value_info_[values_covered].values_remaining_rank, -1);
  if (profiles_remaining == 1) return AllInLastLexicon(values_covered, budget);
  // A lexicon here wins over direct profiles only when strictly smaller.
  const std::optional<Layout> direct = DirectProfilesThenLastLexicon(
      profiles_remaining, min_main_width, values_covered, budget);
  const std::optional<Layout> lexicon =
      LexiconThenRecurse(profiles_remaining, min_main_width, values_covered,
                         direct ? direct->bits() : budget);
  return lexicon ? lexicon : direct;
}

template <typename T>
std::optional<typename Writer<T>::Layout> Writer<T>::AllInLastLexicon(
    int64_t values_covered, int64_t budget) const {
  // The last profile takes every remaining distinct value into its lexicon.
  const ValueInfo& vi = value_info_[values_covered];
  const int64_t remaining_distinct = distinct_ - values_covered;
  Histogram histogram = snapshots_[vi.values_remaining_rank];
  for (int w = 0; w <= kMaxWidth; ++w) histogram[w] += singles_[w];
  const int m = remaining_distinct <= 1 ? 0 : BitWidth(remaining_distinct - 1);
  Layout layout;
  layout.main_bits = m * (positions_ - vi.positions);
  layout.lex_bits =
      LastLexSize(remaining_distinct, histogram, layout.lex_widths);
  if (layout.bits() >= budget) return std::nullopt;
  layout.last_count = remaining_distinct;
  layout.main_widths[0] = m;
  return layout;
}

template <typename T>
std::optional<typename Writer<T>::Layout>
Writer<T>::DirectProfilesThenLastLexicon(int profiles_remaining,
                                         int min_main_width,
                                         int64_t values_covered,
                                         int64_t budget) const {
  // Singles up to width w are direct; the remaining repeated values and the
  // wider singles go to the last lexicon. Relative profiles 0 to last - 1
  // are direct, the last holds the last lexicon, whose four widths follow
  // the other profiles' lexicon widths.
  const ValueInfo& vi = value_info_[values_covered];
  const int last = profiles_remaining - 1;
  Histogram h = snapshots_[vi.values_remaining_rank];
  int64_t count = values_repeated_ - values_covered;
  int64_t last_positions = positions_ - vi.positions - values_single_;
  const SplitTable& table = tables_[profiles_remaining - 2];
  int64_t best = budget;
  int direct_width = -1;  // the chosen widest direct width, or -1
  Layout layout;
  for (int w = width_max_; w >= width_min_; --w) {
    if (count >= (int64_t{1} << min_main_width)) {
      const int m = count <= 1 ? 0 : BitWidth(count - 1);
      const int64_t mb = m * last_positions;
      if (mb >= best) break;
      const int64_t c = table[w].cost + mb;
      if (c < best) {
        int widths[4];
        const int64_t lb = LastLexSize(count, h, widths);
        if (c + lb < best) {
          best = c + lb;
          direct_width = w;
          layout.main_widths[last] = m;
          std::copy(widths, widths + 4, &layout.lex_widths[last]);
          layout.main_bits = c;
          layout.lex_bits = lb;
          layout.last_count = count;
        }
      }
    }
    // Singles of width w no longer fit the narrower direct profiles.
    h[w] += singles_[w];
    count += singles_[w];
    last_positions += singles_[w];
  }
  if (direct_width < 0) return std::nullopt;
  // The widest direct profile gets the chosen width, each narrower one the
  // split of the table entry of the profile above it.
  layout.main_widths[last - 1] = direct_width;
  for (int k = last - 2; k >= 0; --k) {
    layout.main_widths[k] = tables_[k + 1][layout.main_widths[k + 1]].split;
  }
  for (int k = 0; k < last; ++k) layout.lex_widths[k] = -1;
  return layout;
}

template <typename T>
std::optional<typename Writer<T>::Layout> Writer<T>::LexiconThenRecurse(
    int profiles_remaining, int min_main_width, int64_t values_covered,
    int64_t budget) {
  // A lexicon of 2^m of the most frequent remaining values for this
  // profile, the rest found recursively; each size tried must beat the best
  // so far.
  const ValueInfo& vi = value_info_[values_covered];
  const int64_t remaining_repeated = values_repeated_ - values_covered;
  const int64_t remaining_distinct = distinct_ - values_covered;
  int64_t best = budget;
  std::optional<Layout> result;
  for (int m = min_main_width; m < 62; ++m) {
    const int64_t size = int64_t{1} << m;
    if (size > remaining_repeated) break;
    if (size + size / 2 >= remaining_distinct) break;
    const ValueInfo& nvi = value_info_[values_covered + size];
    const int64_t mb = m * (nvi.positions - vi.positions);
    if (mb >= best) continue;
    const int lw = LexiconWidth(vi, nvi);
    const int64_t lb = lw * size;
    if (best - mb - lb <= 0) continue;
    const std::optional<Layout> rest = FindBestLexicons(
        profiles_remaining - 1, m, values_covered + size, best - mb - lb);
    if (!rest) continue;
    Layout layout;
    layout.main_bits = rest->main_bits + mb;
    layout.lex_bits = rest->lex_bits + lb;
    layout.last_count = rest->last_count;
    CHECK_LT(layout.bits(), best);
    best = layout.bits();
    layout.main_widths[0] = m;
    layout.lex_widths[0] = lw;
    std::copy(rest->main_widths, rest->main_widths + profiles_remaining - 1,
              layout.main_widths + 1);
    std::copy(rest->lex_widths, rest->lex_widths + profiles_remaining + 2,
              layout.lex_widths + 1);
    result = layout;
  }
  return result;
}

template <typename T>
int Writer<T>::LexiconWidth(const ValueInfo& from, const ValueInfo& to) const {
  // The width of the largest value among the ranks from `from` up to (not
  // including) `to`.
  if (to.value_max_prior != from.value_max_prior) {
    CHECK_GT(to.value_max_prior, from.value_max_prior);
    return to.width;
  }
  CHECK_NE(to.values_remaining_rank, -1);
  const Histogram& before = snapshots_[from.values_remaining_rank];
  const Histogram& after = snapshots_[to.values_remaining_rank];
  int lw = to.width;
  while (lw >= width_min_ && before[lw] == after[lw]) --lw;
  CHECK_GE(lw, width_min_);
  return lw;
}

template <typename T>
void Writer<T>::EncodeValue(uint64_t value, int* profile,
                            uint64_t* code) const {
  const auto it = code_map_.find(value);
  if (it != code_map_.end()) {
    *profile = it->second % 4;
    *code = it->second / 4;
    return;
  }
  CHECK_LE(direct_begin_, direct_last_);
  *code = value;
  for (int p = direct_begin_; p < direct_last_; ++p) {
    if (thresholds_[p] >= value) {
      *profile = p;
      return;
    }
  }
  *profile = direct_last_;
}

template <typename T>
void Writer<T>::AppendBitField(uint64_t data, int width) {
  CHECK_GE(width, 0);
  CHECK_LE(width, 64);
  if (width < 64) CHECK_EQ(0u, data >> width);
  CHECK_LT(bits_buffered_, 64);
  bit_buffer_ |= data << bits_buffered_;
  bits_buffered_ += width;
  if (bits_buffered_ >= 64) {
    out_->push_back(bit_buffer_);
    bits_buffered_ -= 64;
    // Keep the data bits that did not fit.
    bit_buffer_ = bits_buffered_ > 0 ? data >> (width - bits_buffered_) : 0;
  }
}

template <typename T>
void Writer<T>::Emit() {
  bits_buffered_ = profiled_ ? static_cast<int>((-best_bits_lex_) & 63) : 0;
  bit_buffer_ = 0;
  CHECK_LE(out_->size(), (kOffsetMax - bits_buffered_ - best_bits_lex_) >> 6)
      << ": ShrunkArray capacity exceeded";
  offset_base_ = bits_buffered_ + best_bits_lex_ + 64 * out_->size();

  // Direct profiles: those after the lexicon profiles, up to profile 2 when
  // the last lexicon exists, else up to profile 3.
  const bool has_last_lexicon = best_width_lex_[3] >= 0;
  direct_last_ = has_last_lexicon ? 2 : 3;
  direct_begin_ = profiled_ ? 0 : 3;
  while (direct_begin_ <= direct_last_ && best_width_lex_[direct_begin_] >= 0) {
    ++direct_begin_;
  }
  for (int p = direct_begin_; p <= direct_last_; ++p) {
    const int w = best_width_main_[p];
    thresholds_[p] = static_cast<T>(w == 0 ? 0 : (uint64_t{1} << w) - 1);
  }
  const int width_direct_max = direct_begin_ <= direct_last_
                                   ? best_width_main_[direct_last_]
                                   : width_min_ - 1;
  CHECK_GE(width_direct_max + 1, width_min_);

  if (has_last_lexicon) EmitLastLexicon(width_direct_max);

  // Lexicons 2, 1, 0: consecutive ranks, lexicon 0 the most frequent; each
  // stored from its highest rank down.
  int64_t first_rank[3];
  int64_t rank = 0;
  for (int p = 0; p < 3; ++p) {
    first_rank[p] = rank;
    if (best_width_lex_[p] >= 0) rank += int64_t{1} << best_width_main_[p];
  }
  for (int p = 2; p >= 0; --p) {
    if (best_width_lex_[p] < 0) continue;
    const int64_t size = int64_t{1} << best_width_main_[p];
    for (int64_t r = first_rank[p] + size - 1; r >= first_rank[p]; --r) {
      const uint64_t value = value_freq_[r].value;
      AppendBitField(value, best_width_lex_[p]);
      code_map_[value] = (r - first_rank[p]) * 4 + p;
    }
  }

  if (profiled_) EmitBlocks();

  for (int64_t i = 0; i < positions_; ++i) {
    int profile;
    uint64_t code;
    EncodeValue(values_[i], &profile, &code);
    AppendBitField(code, best_width_main_[profile]);
  }
  if (bits_buffered_ > 0) out_->push_back(bit_buffer_);

  CHECK_LE(offset_base_, kOffsetMax);
  for (int p = 0; p < kNumProfiles; ++p) {
    CHECK_GE(best_width_main_[p], -1);
    CHECK_LE(best_width_main_[p], 64);
  }
  for (int l = 0; l < 7; ++l) {
    CHECK_GE(best_width_lex_[l], -1);
    CHECK_LE(best_width_lex_[l], 64);
  }
  for (int l = 4; l < 7; ++l) {
    if (has_last_lexicon) {
      CHECK_GE(best_width_lex_[l], 1);
    } else {
      CHECK_EQ(best_width_lex_[l], -1);
    }
  }
  for (int p = 0; p < kNumProfiles; ++p) {
    if (best_width_lex_[p] >= 0) {
      CHECK_LE(best_width_main_[p], 64 - kProfileBits);
    }
  }
}

template <typename T>
void Writer<T>::EmitLastLexicon(int width_direct_max) {
  int64_t values_lex_nonlast = 0;
  for (int p = 0; p < 3; ++p) {
    if (best_width_lex_[p] >= 0) {
      values_lex_nonlast += int64_t{1} << best_width_main_[p];
    }
  }
  CHECK_LE(values_lex_nonlast, values_repeated_);
  // The repeated values below the other lexicons, and the singles too wide
  // for every direct profile.
  std::vector<uint64_t> members;
  for (int64_t r = values_lex_nonlast; r < values_repeated_; ++r) {
    members.push_back(value_freq_[r].value);
  }
  for (uint64_t v : single_values_) {
    if (BitWidth(v) > width_direct_max) members.push_back(v);
  }
  const int64_t count = members.size();
  CHECK_LE(count, int64_t{1} << best_width_main_[3]);
  CHECK_EQ(count, best_last_count_);
  std::sort(members.begin(), members.end());

  // Run j (sub-lexicon j) holds the entries whose index is j modulo 4.
  int64_t i_for_sublex[4] = {(count + 3) / 4, (count + 2) / 4, (count + 1) / 4,
                             count / 4};
  int64_t run_start[4];
  run_start[0] = 0;
  for (int j = 1; j < 4; ++j)
    run_start[j] = run_start[j - 1] + i_for_sublex[j - 1];
  for (int64_t i = count - 1; i >= 0; --i) {
    const int j = i % 4;
    --i_for_sublex[j];
    const uint64_t value = members[run_start[j] + i_for_sublex[j]];
    AppendBitField(value, best_width_lex_[3 + j]);
    code_map_[value] = i * 4 + 3;
  }
  CHECK_EQ(i_for_sublex[0], 0);
}

template <typename T>
void Writer<T>::EmitBlocks() {
  CHECK_EQ(bits_buffered_, 0);
  uint64_t offset = offset_base_ + profile_overhead_;
  uint64_t block_start = 0;  // B of the current block
  uint64_t tags = 0;
  for (int64_t i = 0; i < padded_positions_; ++i) {
    const uint64_t value = i < positions_ ? values_[i] : values_[0];
    int profile;
    uint64_t code;
    EncodeValue(value, &profile, &code);
    tags |= static_cast<uint64_t>(profile) << (2 * (i % 32));
    offset += best_width_main_[profile];
    if (i % 128 == 31) {
      CHECK_LE(offset, kOffsetMax) << ": ShrunkArray capacity exceeded";
      block_start = offset;
    }
    if (i % 128 == 95) {
      const int64_t size = offset - block_start;
      CHECK_LE(size, kHalfBlockSizeMax);
      out_->push_back(size + (block_start << 13));
    }
    if (i % 32 == 31) {
      out_->push_back(tags);
      tags = 0;
    }
  }
  if (padded_positions_ % 128 == 64) out_->push_back(block_start << 13);
  // A partial tag word stays in the buffer; the value fields follow it.
  bit_buffer_ = tags;
  bits_buffered_ = (2 * padded_positions_) % 64;
}

template <typename T>
void Writer<T>::WriteHeader() {
  auto width = [](int w) { return static_cast<uint64_t>(w > 0 ? w : 0); };
  auto width_minus_1 = [](int w) {
    return static_cast<uint64_t>(w - 1 > 0 ? w - 1 : 0);
  };
  header_[0] = width(best_width_main_[3]) |
               width_minus_1(best_width_lex_[6]) << 7 | offset_base_ << 13;
  header_[1] =
      width(best_width_main_[0]) | width(best_width_lex_[0]) << 7 |
      width(best_width_main_[1]) << 14 | width(best_width_lex_[1]) << 21 |
      width(best_width_main_[2]) << 28 | width(best_width_lex_[2]) << 35 |
      width(best_width_lex_[3]) << 42 |
      width_minus_1(best_width_lex_[4]) << 49 |
      width_minus_1(best_width_lex_[5]) << 55 |
      static_cast<uint64_t>(profiled_) << 63;
}

}  // namespace

template <typename T>
void ShrunkArray::Write(const T* values, uint32_t n, int complexity,
                        uint64_t* header, std::vector<uint64_t>* out) {
  Writer<T>(values, n, complexity, header, out).Write();
}

template void ShrunkArray::Write<uint8_t>(const uint8_t*, uint32_t, int,
                                          uint64_t*, std::vector<uint64_t>*);
template void ShrunkArray::Write<uint16_t>(const uint16_t*, uint32_t, int,
                                           uint64_t*, std::vector<uint64_t>*);
template void ShrunkArray::Write<uint32_t>(const uint32_t*, uint32_t, int,
                                           uint64_t*, std::vector<uint64_t>*);
