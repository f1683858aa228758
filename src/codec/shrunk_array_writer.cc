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

  void GatherStatistics();
  void FillDirectSplitTable(const Histogram& histogram);
  Split BestDirectSplit(const Histogram& histogram, int w, int level) const;
  int64_t LastLexSize(int64_t count, const Histogram& histogram,
                      int* widths) const;
  bool FindBestLexicons(int profiles_remaining, int min_main_width,
                        int64_t values_covered, int64_t budget,
                        int64_t* main_bits, int64_t* lex_bits,
                        int64_t* last_count, int* main_widths, int* lex_widths);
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
  {
    int64_t main_bits, lex_bits, last_count;
    if (FindBestLexicons(1, 0, 0, best_bits_main_ + best_bits_lex_, &main_bits,
                         &lex_bits, &last_count, &best_width_main_[3],
                         &best_width_lex_[3])) {
      best_bits_main_ = main_bits;
      best_bits_lex_ = lex_bits;
      best_last_count_ = last_count;
    }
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
      int64_t main_bits, lex_bits, last_count;
      int main_widths[kNumProfiles];
      int lex_widths[7];
      if (FindBestLexicons(kNumProfiles, 0, 0, budget, &main_bits, &lex_bits,
                           &last_count, main_widths, lex_widths)) {
        profiled_ = true;
        std::copy(main_widths, main_widths + kNumProfiles, best_width_main_);
        std::copy(lex_widths, lex_widths + 7, best_width_lex_);
        best_bits_main_ = main_bits;
        best_bits_lex_ = lex_bits;
        best_last_count_ = last_count;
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
bool Writer<T>::FindBestLexicons(int profiles_remaining, int min_main_width,
                                 int64_t values_covered, int64_t budget,
                                 int64_t* main_bits, int64_t* lex_bits,
                                 int64_t* last_count, int* main_widths,
                                 int* lex_widths) {
  CHECK_GE(profiles_remaining, 1);
  CHECK_LE(values_covered, values_repeated_);
  const ValueInfo& vi = value_info_[values_covered];
  CHECK_NE(vi.values_remaining_rank, -1);
  const int64_t remaining_repeated = values_repeated_ - values_covered;
  const int64_t remaining_distinct = distinct_ - values_covered;
  const int64_t positions_left = positions_ - vi.positions;
  int64_t best = budget;

  if (profiles_remaining == 1) {
    // The last profile takes every remaining distinct value into its lexicon.
    Histogram histogram = snapshots_[vi.values_remaining_rank];
    for (int w = 0; w <= kMaxWidth; ++w) histogram[w] += singles_[w];
    const int m =
        remaining_distinct <= 1 ? 0 : BitWidth(remaining_distinct - 1);
    const int64_t mb = m * positions_left;
    int widths[4];
    const int64_t lb = LastLexSize(remaining_distinct, histogram, widths);
    if (mb + lb >= best) return false;
    *main_bits = mb;
    *lex_bits = lb;
    *last_count = remaining_distinct;
    main_widths[0] = m;
    std::copy(widths, widths + 4, lex_widths);
    return true;
  }

  // Relative profiles 0 to profiles_remaining - 1; the last holds the last
  // lexicon, whose four widths follow the other profiles' lexicon widths.
  const int last = profiles_remaining - 1;
  int work_main[kNumProfiles];
  int work_lex[7];
  int64_t work_main_bits = 0, work_lex_bits = 0, work_last_count = 0;
  int direct_width = -1;  // chosen widest direct width, or -1

  // A. Direct profiles for the rest: singles up to width w are direct, the
  // remaining repeated values and the wider singles go to the last lexicon.
  {
    Histogram h = snapshots_[vi.values_remaining_rank];
    int64_t count = remaining_repeated;
    int64_t last_positions = positions_left - values_single_;
    const SplitTable& table = tables_[profiles_remaining - 2];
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
            work_main[last] = m;
            std::copy(widths, widths + 4, &work_lex[last]);
            work_main_bits = c;
            work_lex_bits = lb;
            work_last_count = count;
          }
        }
      }
      // Singles of width w no longer fit the narrower direct profiles.
      h[w] += singles_[w];
      count += singles_[w];
      last_positions += singles_[w];
    }
  }

  // B. A lexicon of 2^m of the most frequent remaining values for this
  // profile, the rest found recursively.
  for (int m = min_main_width; m < 62; ++m) {
    const int64_t size = int64_t{1} << m;
    if (size > remaining_repeated) break;
    if (size + size / 2 >= remaining_distinct) break;
    const ValueInfo& nvi = value_info_[values_covered + size];
    const int64_t mb = m * (nvi.positions - vi.positions);
    if (mb >= best) continue;
    // The width of the largest value among ranks values_covered to
    // values_covered + size - 1.
    int lw;
    if (nvi.value_max_prior != vi.value_max_prior) {
      CHECK_GT(nvi.value_max_prior, vi.value_max_prior);
      lw = nvi.width;
    } else {
      CHECK_NE(nvi.values_remaining_rank, -1);
      const Histogram& before = snapshots_[vi.values_remaining_rank];
      const Histogram& after = snapshots_[nvi.values_remaining_rank];
      lw = nvi.width;
      while (lw >= width_min_ && before[lw] == after[lw]) --lw;
      CHECK_GE(lw, width_min_);
    }
    const int64_t lb = lw * size;
    if (best - mb - lb <= 0) continue;
    int64_t sub_main, sub_lex, sub_last;
    int local_main[kNumProfiles];
    int local_lex[7];
    if (FindBestLexicons(profiles_remaining - 1, m, values_covered + size,
                         best - mb - lb, &sub_main, &sub_lex, &sub_last,
                         local_main, local_lex)) {
      const int64_t total = sub_main + mb + sub_lex + lb;
      CHECK_LT(total, best);
      best = total;
      work_main[0] = m;
      work_lex[0] = lw;
      std::copy(local_main, local_main + profiles_remaining - 1, work_main + 1);
      std::copy(local_lex, local_lex + profiles_remaining + 2, work_lex + 1);
      direct_width = -1;
      work_main_bits = sub_main + mb;
      work_lex_bits = sub_lex + lb;
      work_last_count = sub_last;
    }
  }

  // C.
  if (best >= budget) return false;
  if (direct_width >= 0) {
    // The widest direct profile gets the chosen width, each narrower one the
    // split of the table entry of the profile above it.
    work_main[last - 1] = direct_width;
    for (int k = last - 2; k >= 0; --k) {
      work_main[k] = tables_[k + 1][work_main[k + 1]].split;
    }
    for (int k = 0; k < last; ++k) work_lex[k] = -1;
  }
  std::copy(work_main, work_main + profiles_remaining, main_widths);
  std::copy(work_lex, work_lex + profiles_remaining + 3, lex_widths);
  *main_bits = work_main_bits;
  *lex_bits = work_lex_bits;
  *last_count = work_last_count;
  return true;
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
