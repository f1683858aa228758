// All densities of one voice: durations, mel-cepstra, mixed excitation and
// log F0, in one of the four encodings (given by the three pool types).
//
// A plain pool type provides Load(file, n, is_duration), Save(file, n,
// is_duration), dimension() and Equal(other, tolerance); an F0 pool type
// provides LoadF0(file, n, gtd), SaveF0(file, n), dimension() (its stream
// count) and EqualF0(other, tolerance).
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_PDF_POOLS_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_PDF_POOLS_H_

#include <cstdint>

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

template <typename DurationPool, typename SpectrumPool, typename F0Pool>
class PdfPools {
 public:
  PdfPools() = default;
  PdfPools(const PdfPools&) = delete;
  PdfPools& operator=(const PdfPools&) = delete;

  // Reads the MODELS payload at the position: the state count N, then the
  // pools. `has_me` is the voice's mixed-excitation flag, `f0_gtd` its GTD
  // flag. Logs which pool failed ("hmm: Failed to load ..."); an unreadable
  // or negative N fails without a line.
  bool Load(FileResource* file, bool has_me, bool f0_gtd);
  // Writes the payload; false at the first failed write.
  bool Save(FileResource* file, bool has_me) const;
  // Counts and dimensions exactly, densities within `tolerance`; logs the
  // first difference and the pool it is in.
  bool Equal(const PdfPools& other, float tolerance) const;

  int32_t num_states = 0;
  uint32_t mcp_dimension = 0;
  uint32_t me_dimension = 0;
  uint32_t f0_stream_count = 0;
  DurationPool durations;
  SpectrumPool mcp;
  SpectrumPool me;
  F0Pool f0;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_PDF_POOLS_H_
