/*
 * Reads, writes and compares the flexible density pools, where each PDF is a vector of float
 * Gaussians (mean, variance) indexed by state and then by PDF. StandardPdfPool has two layouts:
 * durations, with one PDF count shared by every state and values stored state-minor, and the other
 * pools, with a dimension, per-state counts and one means-then-variances block per PDF.
 * StandardF0PdfPool reads F0 densities in a regular or a GTD layout and keeps a voicing flag per
 * density. Loaders check each count against the bytes left before allocating, and savers check the
 * shape with HasShape before writing. Both pool kinds share FlexibleEqual through the StreamsOf
 * and SameVoicing overloads.
 */
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pool.h"

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/pdf_pools/pool_io.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// These overloads let one template walk both pool kinds: a plain PDF is its own list of streams,
// and it never disagrees on voicing.
const std::vector<OneDimPdf>& StreamsOf(const std::vector<OneDimPdf>& pdf) {
  return pdf;
}
const std::vector<OneDimPdf>& StreamsOf(const F0Pdf& pdf) {
  return pdf.streams;
}
bool SameVoicing(const std::vector<OneDimPdf>&, const std::vector<OneDimPdf>&) {
  return true;
}
// Only F0 densities carry a voicing decision, so this is the one place that decision enters the
// comparison.
bool SameVoicing(const F0Pdf& a, const F0Pdf& b) {
  return a.voiced == b.voiced;
}

// The flexible comparison, shared by the plain and the F0 pools.
template <typename Pdf>
bool FlexibleEqual(uint32_t dimension, uint32_t other_dimension,
                   const std::vector<std::vector<Pdf>>& mine,
                   const std::vector<std::vector<Pdf>>& theirs,
                   float tolerance) {
  // Checks run from the outside in: dimension, then state count, then each state. The first state
  // that differs ends the walk, so a single comparison logs at most one "PDFs for dimension" line.
  if (dimension != other_dimension) {
    TAVO_ERROR("Vector dimensions differ: %d vs %d",
               static_cast<int>(dimension), static_cast<int>(other_dimension));
    return false;
  }
  if (mine.size() != theirs.size()) {
    TAVO_ERROR("Sizes (number of PDFs) differ: %d vs. %d",
               static_cast<int>(mine.size()), static_cast<int>(theirs.size()));
    return false;
  }
  for (size_t s = 0; s < mine.size(); ++s) {
    // Stops at the first mismatch: a different PDF count, stream count or voicing, or a stream the
    // comparator rejects. The number logged below is the state index s.
    bool same = mine[s].size() == theirs[s].size();
    for (size_t p = 0; same && p < mine[s].size(); ++p) {
      const std::vector<OneDimPdf>& a = StreamsOf(mine[s][p]);
      const std::vector<OneDimPdf>& b = StreamsOf(theirs[s][p]);
      same = a.size() == b.size() && SameVoicing(mine[s][p], theirs[s][p]);
      for (size_t d = 0; same && d < a.size(); ++d) {
        same = PdfComparator<OneDimPdf>::Equal(a[d], b[d], tolerance);
      }
    }
    if (!same) {
      TAVO_ERROR("PDFs for dimension %d differ", static_cast<int>(s));
      return false;
    }
  }
  return true;
}

// Reads `num_states` PDF counts after checking that they fit the file.
bool ReadCounts(FileResource* file, unsigned int num_states,
                std::vector<int32_t>* counts) {
  // Counts are only assigned once they are known to fit the remaining bytes, so a huge num_states
  // fails instead of allocating.
  ByteBudget budget(BytesLeft(file));
  if (!budget.Take(num_states, sizeof(int32_t))) return false;
  counts->assign(num_states, 0);
  return ReadValues(file, counts);
}

// On file, the means of all dimensions come first, then all the variances. For dimension 2 this
// reads {m0, m1, v0, v1}. The scratch buffer is passed in so one vector serves every PDF.
bool ReadPdf(FileResource* file, uint32_t dimension,
             std::vector<OneDimPdf>* pdf, std::vector<float>* scratch) {
  scratch->resize(2 * static_cast<size_t>(dimension));
  if (!ReadValues(file, scratch)) return false;
  pdf->resize(dimension);
  for (uint32_t d = 0; d < dimension; ++d) {
    (*pdf)[d].mean = (*scratch)[d];
    (*pdf)[d].variance = (*scratch)[dimension + d];
  }
  return true;
}

// Whether `densities` has `num_states` states whose PDFs each hold
// `dimension` entries (and, for durations, the same PDF count in every
// state): the shape the writers emit. Logs when it does not.
template <typename Pdf>
bool HasShape(const std::vector<std::vector<Pdf>>& densities,
              unsigned int num_states, uint32_t dimension,
              bool same_count_everywhere) {
  // Durations are saved with one PDF count taken from state 0, so every state must match it. The
  // other pools write a count per state.
  bool ok = densities.size() == num_states;
  for (size_t s = 0; ok && s < densities.size(); ++s) {
    ok = !same_count_everywhere || densities[s].size() == densities[0].size();
    for (size_t p = 0; ok && p < densities[s].size(); ++p) {
      ok = StreamsOf(densities[s][p]).size() == dimension;
    }
  }
  if (!ok) {
    TAVO_ERROR("Pool does not hold %u states of PDFs of dimension %u",
               num_states, dimension);
  }
  return ok;
}

}  // namespace

// The copy replaces whatever `out` held, for example a 50-entry vector. It then leaves `out` at
// exactly dimension_ entries.
template <typename PdfVector>
void StandardPdfPoolBase<PdfVector>::LookupPdf(unsigned int state, int pdf,
                                               PdfVector* out) const {
  *out = densities[state][pdf];
  out->resize(dimension_);
}

template <typename PdfVector>
bool StandardPdfPoolBase<PdfVector>::Equal(const StandardPdfPoolBase& other,
                                           float tolerance) const {
  return FlexibleEqual(dimension_, other.dimension_, densities, other.densities,
                       tolerance);
}

// Explicit instantiation that matches the header's extern declaration, so other translation units
// use this definition.
template class StandardPdfPoolBase<std::vector<OneDimPdf>>;

bool StandardPdfPool::Load(FileResource* file, unsigned int num_states,
                           bool is_duration) {
  // Clearing first keeps earlier densities from surviving a load that fails.
  densities.clear();
  std::vector<float> values;
  // Duration layout: m, then for each PDF num_states means followed by num_states variances. With
  // 2 states and 2 PDFs, the floats {1, 3, 10, 30, 2, 4, 20, 40} give state 0 the pairs (1, 10)
  // and (2, 20).
  if (is_duration) {
    dimension_ = 1;
    int32_t m = 0;
    if (!ReadValue(file, &m)) return false;
    ByteBudget budget(BytesLeft(file));
    // All m PDFs are charged at once as 2 floats per state each. With no states, no floats follow,
    // so the check is skipped.
    if (num_states > 0 &&
        !budget.Take(m, 2 * sizeof(float) * static_cast<int64_t>(num_states))) {
      return false;
    }
    if (m < 0) return false;
    densities.assign(num_states, std::vector<std::vector<OneDimPdf>>(
                                     m, std::vector<OneDimPdf>(1)));
    values.resize(num_states);
    // The num_states guard keeps a nonzero m from reading empty value blocks when there are no
    // states.
    for (int32_t p = 0; p < m && num_states > 0; ++p) {
      if (!ReadValues(file, &values)) return false;
      for (unsigned int s = 0; s < num_states; ++s) {
        densities[s][p][0].mean = values[s];
      }
      if (!ReadValues(file, &values)) return false;
      for (unsigned int s = 0; s < num_states; ++s) {
        densities[s][p][0].variance = values[s];
      }
    }
    return true;
  }
  // Dimension is read even with zero states; in that case no counts follow it.
  if (!ReadValue(file, &dimension_)) return false;
  densities.resize(num_states);
  if (num_states == 0) return true;
  std::vector<int32_t> counts;
  if (!ReadCounts(file, num_states, &counts)) return false;
  ByteBudget budget(BytesLeft(file));
  // Each state's PDFs are charged at 2*dimension floats apiece before the resize, so an oversized
  // count fails before allocating.
  for (unsigned int s = 0; s < num_states; ++s) {
    if (!budget.Take(counts[s],
                     2 * sizeof(float) * static_cast<int64_t>(dimension_))) {
      return false;
    }
    densities[s].resize(counts[s]);
    for (std::vector<OneDimPdf>& pdf : densities[s]) {
      if (!ReadPdf(file, dimension_, &pdf, &values)) return false;
    }
  }
  return true;
}

bool StandardPdfPool::Save(FileResource* file, unsigned int num_states,
                           bool is_duration) const {
  // The shape is checked before anything is written, so a refused pool leaves no partial bytes
  // from this call.
  if (!HasShape(densities, num_states, dimension_, is_duration)) return false;
  if (is_duration) {
    // The single shared count comes from state 0; HasShape has already made every state agree with
    // it.
    const int32_t m =
        densities.empty() ? 0 : static_cast<int32_t>(densities[0].size());
    if (!WriteValue(file, m)) return false;
    std::vector<float> means(num_states);
    std::vector<float> variances(num_states);
    for (int32_t p = 0; p < m; ++p) {
      for (unsigned int s = 0; s < num_states; ++s) {
        means[s] = densities[s][p][0].mean;
        variances[s] = densities[s][p][0].variance;
      }
      if (!WriteValues(file, means.data(), num_states) ||
          !WriteValues(file, variances.data(), num_states)) {
        return false;
      }
    }
    return true;
  }
  if (!WriteValue(file, dimension_)) return false;
  for (unsigned int s = 0; s < num_states; ++s) {
    if (!WriteValue(file, static_cast<int32_t>(densities[s].size()))) {
      return false;
    }
  }
  // Mirrors ReadPdf: all means first, then all variances, one block per PDF in state order.
  std::vector<float> values(2 * static_cast<size_t>(dimension_));
  for (unsigned int s = 0; s < num_states; ++s) {
    for (const std::vector<OneDimPdf>& pdf : densities[s]) {
      for (uint32_t d = 0; d < dimension_; ++d) {
        values[d] = pdf[d].mean;
        values[dimension_ + d] = pdf[d].variance;
      }
      if (!WriteValues(file, values.data(), values.size())) return false;
    }
  }
  return true;
}

bool StandardF0PdfPool::LoadF0(FileResource* file, unsigned int num_states,
                               bool gtd) {
  densities.clear();
  // Recorded so that SaveF0 writes back in the layout that was read.
  gtd_form = gtd;
  if (!ReadValue(file, &stream_count)) return false;
  std::vector<int32_t> counts;
  if (!ReadCounts(file, num_states, &counts)) return false;
  // The GTD layout holds exactly three streams. This check comes after the counts have been read.
  if (gtd && stream_count != 3) {
    TAVO_ERROR("hmm: Expecting GTD F0 distribution");
    return false;
  }
  // Regular: 4 floats per stream (mean, variance, voiced weight, unvoiced weight), so 1 stream
  // gives 4. GTD: means, variances and one weight, so 3 streams give 7.
  const int64_t floats_per_pdf =
      gtd ? 2 * static_cast<int64_t>(stream_count) + 1
          : 4 * static_cast<int64_t>(stream_count);
  ByteBudget budget(BytesLeft(file));
  densities.resize(num_states);
  std::vector<float> values;
  for (unsigned int s = 0; s < num_states; ++s) {
    if (!budget.Take(counts[s], floats_per_pdf * sizeof(float))) return false;
    densities[s].resize(counts[s]);
    for (F0Pdf& pdf : densities[s]) {
      // Sized only once a density is known to fit the file.
      values.resize(floats_per_pdf);
      if (!ReadValues(file, &values)) return false;
      pdf.streams.resize(stream_count);
      if (gtd) {
        for (uint32_t k = 0; k < stream_count; ++k) {
          pdf.streams[k].mean = values[k];
          pdf.streams[k].variance = values[stream_count + k];
        }
        // The GTD weight is the unvoiced one: 0.5 counts as voiced, 0.51 as unvoiced.
        pdf.voiced = values[2 * stream_count] <= 0.5f;
        continue;
      }
      for (uint32_t k = 0; k < stream_count; ++k) {
        const float* stream = &values[4 * k];
        pdf.streams[k].mean = stream[0];
        pdf.streams[k].variance = stream[1];
        const float voiced = stream[2];
        const float unvoiced = stream[3];
        const double sum = voiced + unvoiced;
        // The weights must be non-negative and sum to 1 within 0.01. A NaN fails because every
        // comparison with it is false, and 0.3 + 0.6 = 0.9 fails as well.
        if (!(voiced >= 0 && unvoiced >= 0 && sum >= 0.99 && sum <= 1.01)) {
          return false;
        }
        // Only the first stream decides voicing; the weights of later streams are validated but
        // not kept.
        if (k == 0) {
          pdf.voiced = voiced > 0.5f;
          pdf.voiced_weight = voiced;
        }
      }
    }
  }
  return true;
}

bool StandardF0PdfPool::SaveF0(FileResource* file,
                               unsigned int num_states) const {
  if (!HasShape(densities, num_states, stream_count, false) ||
      !WriteValue(file, stream_count)) {
    return false;
  }
  for (unsigned int s = 0; s < num_states; ++s) {
    if (!WriteValue(file, static_cast<int32_t>(densities[s].size()))) {
      return false;
    }
  }
  std::vector<float> values;
  for (unsigned int s = 0; s < num_states; ++s) {
    for (const F0Pdf& pdf : densities[s]) {
      values.clear();
      if (gtd_form) {
        for (const OneDimPdf& stream : pdf.streams)
          values.push_back(stream.mean);
        for (const OneDimPdf& stream : pdf.streams) {
          values.push_back(stream.variance);
        }
        // Writes the unvoiced weight, 0 or 1, which LoadF0 reads back to the same decision.
        values.push_back(pdf.voiced ? 0.0f : 1.0f);
      } else {
        // Only the decision survives: weights are written as 1/0 or 0/1, so a loaded 0.6 saves as
        // 1.
        const float weight = pdf.voiced ? 1.0f : 0.0f;
        for (const OneDimPdf& stream : pdf.streams) {
          values.insert(values.end(),
                        {stream.mean, stream.variance, weight, 1.0f - weight});
        }
      }
      if (!WriteValues(file, values.data(), values.size())) return false;
    }
  }
  return true;
}

bool StandardF0PdfPool::EqualF0(const StandardF0PdfPool& other,
                                float tolerance) const {
  // Streams play the role of the dimension, so pools with different stream counts fail at the
  // first check.
  return FlexibleEqual(stream_count, other.stream_count, densities,
                       other.densities, tolerance);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
