// The flexible density pools: every mean and variance a float in growable
// arrays, copied from the file. The reference form that the other encodings
// are derived from.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOL_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOL_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

// Densities indexed [state][PDF], each a PdfVector of `dimension` entries.
template <typename PdfVector>
class StandardPdfPoolBase {
 public:
  std::vector<std::vector<PdfVector>> densities;

  uint32_t dimension() const { return dimension_; }
  void set_dimension(uint32_t dimension) { dimension_ = dimension; }
  uint32_t num_pdfs(unsigned int state) const {
    return static_cast<uint32_t>(densities[state].size());
  }
  // Copies density [state][pdf] into `out`, resized to `dimension`. The
  // indices come from this voice's trees and are not checked.
  void LookupPdf(unsigned int state, int pdf, PdfVector* out) const;
  // Same dimension and shape, every mean and variance within `tolerance`;
  // logs the first difference.
  bool Equal(const StandardPdfPoolBase& other, float tolerance) const;

 protected:
  uint32_t dimension_ = 0;
};

extern template class StandardPdfPoolBase<std::vector<OneDimPdf>>;

// Durations (dimension 1, the same PDF count in every state), mel-cepstra or
// mixed excitation.
class StandardPdfPool : public StandardPdfPoolBase<std::vector<OneDimPdf>> {
 public:
  // Reads the pool's part of the payload for `num_states` states: the PDF
  // count and the state-minor means and variances of durations, or the
  // dimension, the per-state counts and the densities of the other pools.
  bool Load(FileResource* file, unsigned int num_states, bool is_duration);
  bool Save(FileResource* file, unsigned int num_states,
            bool is_duration) const;
};

// A log-F0 density: one Gaussian per F0 stream and the voicing decision.
struct F0Pdf {
  std::vector<OneDimPdf> streams;
  bool voiced = false;
  // The first stream's voiced weight as read; 0 after a GTD-form read.
  float voiced_weight = 0.0f;
};

class StandardF0PdfPool {
 public:
  std::vector<std::vector<F0Pdf>> densities;
  uint32_t stream_count = 0;
  // Read in the globally tied form; saved in that form again.
  bool gtd_form = false;

  uint32_t dimension() const { return stream_count; }
  uint32_t num_pdfs(unsigned int state) const {
    return static_cast<uint32_t>(densities[state].size());
  }
  // Reads the stream count, the per-state counts and the densities, in the
  // regular form (mean, variance, voiced and unvoiced weight per stream) or,
  // with `gtd`, the GTD form (means, variances, one unvoiced weight).
  bool LoadF0(FileResource* file, unsigned int num_states, bool gtd);
  bool SaveF0(FileResource* file, unsigned int num_states) const;
  // The flexible comparison over the streams, and the voicing decisions.
  bool EqualF0(const StandardF0PdfPool& other, float tolerance) const;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_STANDARD_PDF_POOL_H_
