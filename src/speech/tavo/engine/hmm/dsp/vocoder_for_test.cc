/*
 * Renders test audio. RenderExcitation makes one Source for the requested excitation kind and asks
 * it for one frame of frame_shift samples per f0. The first failing frame drops the whole result.
 * Every source keeps a reference to the f0 vector, so that vector must outlive the source.
 * RenderVowel passes that excitation through MlsaVocoder, filtering a fixed vowel frame each
 * frame: an LSP frame with stage 1 and no postfilter, or a mel-cepstrum for the other filter
 * kinds. The ring-buffer cosine source is the one whose set-up and per-frame steps differ: it gets
 * a starting window of f0s, then one more f0 after each frame.
 */
#include "speech/tavo/engine/hmm/dsp/vocoder_for_test.h"

#include <memory>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/dsp/ap_bands.h"
#include "speech/tavo/engine/hmm/dsp/me_ap_excitation.h"
#include "speech/tavo/engine/hmm/dsp/me_embedded.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/pulse_excitation.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

using tavo::dsp::me::CosineExcitationImpl;
using tavo::dsp::me::CosineExcitationImplBuf;
using tavo::dsp::me::MeApExcitation;
using tavo::dsp::me::MeEmbedded;
using tavo::dsp::me::PulsesExcitationImpl;

// Frame after frame of one excitation kind.
class Source {
 public:
  virtual ~Source() = default;
  // Writes one frame of samples into out, or returns false.
  virtual bool Next(float* out) = 0;
};

class PulseSource : public Source {
 public:
  PulseSource(const std::vector<float>& f0s, const RenderOptions& o)
      : f0s_(f0s), pulses_(o.sample_rate, o.frame_shift) {}
  bool Next(float* out) override {
    // Each call takes the next f0, so calls must not outrun the track.
    pulses_.Generate(f0s_[frame_++], out);
    return true;
  }

 private:
  const std::vector<float>& f0s_;
  PulseExcitation pulses_;
  size_t frame_ = 0;
};

class ApServerSource : public Source {
 public:
  ApServerSource(const std::vector<float>& f0s, const RenderOptions& o)
      : f0s_(f0s), options_(o), me_(o.sample_rate) {
    tavo::dsp::me::ApBands bands(o.sample_rate);
    // A failed set-up leaves ok_ false, and every Next then fails.
    ok_ = me_.Init(false) && bands.Init(false);
    width_ = ok_ ? bands.num_bands() : 0;
    // One aperiodicity value per band per frame, all equal to ap_db.
    ap_.assign(f0s.size() * width_, o.ap_db);
  }
  bool Next(float* out) override {
    if (!ok_) return false;
    hmm::MatrixProxy<float> ap(ap_.data(), width_, f0s_.size());
    const int frames = static_cast<int>(f0s_.size());
    // The first frame goes through GenerateFirstFrame and later ones through GenerateFrame with
    // their frame index.
    if (frame_ == 0) {
      me_.GenerateFirstFrame(f0s_, ap, options_.frame_shift, frames, out);
    } else {
      me_.GenerateFrame(f0s_, ap, options_.frame_shift, frames, frame_, out,
                        false);
    }
    ++frame_;
    return true;
  }

 private:
  const std::vector<float>& f0s_;
  RenderOptions options_;
  MeApExcitation me_;
  bool ok_ = false;
  size_t width_ = 0;
  std::vector<float> ap_;
  unsigned frame_ = 0;
};

template <typename Impl>
class EmbeddedSource : public Source {
 public:
  EmbeddedSource(const std::vector<float>& f0s, const RenderOptions& o)
      : f0s_(f0s) {
    tavo::dsp::me::ApBands bands(o.sample_rate);
    ok_ = me_.Initialize(o.frame_shift, o.sample_rate) && bands.Init(false);
    if (ok_) ap_.assign(bands.num_bands(), o.ap_db);
    // SetUp runs only after the aperiodicity row exists.
    if (ok_) ok_ = SetUp();
  }
  bool Next(float* out) override {
    if (!ok_) return false;
    const bool ok = me_.GenerateFrame(ap_.data(), out);
    ++frame_;
    AfterFrame();
    return ok;
  }

 private:
  // By default the whole f0 track is handed over at once.
  bool SetUp() { return me_.SetUtterance(f0s_); }
  void AfterFrame() {}

  const std::vector<float>& f0s_;
  MeEmbedded<Impl> me_;
  bool ok_ = false;
  std::vector<float> ap_;
  size_t frame_ = 0;
};

// The ring generator gets its first values at set-up and one more per frame.
template <>
bool EmbeddedSource<CosineExcitationImplBuf>::SetUp() {
  // The starting window is filled up to the generator's initial count.
  const size_t count = me_.generator()->initial_count();
  std::vector<float> first;
  for (size_t i = 0; i < count; ++i) {
    // Indices past the end repeat the last f0; the track is non-empty, because RenderExcitation
    // returns before making a source for an empty one.
    first.push_back(f0s_[i < f0s_.size() ? i : f0s_.size() - 1]);
  }
  // The total frame count is passed alongside the window.
  return me_.SetUtterance(first, static_cast<unsigned>(f0s_.size()));
}

template <>
void EmbeddedSource<CosineExcitationImplBuf>::AfterFrame() {
  const size_t next = me_.generator()->pushed_count();
  // Pushes the f0 that follows the ones already pushed, clamped to the last.
  me_.generator()->push_f0(f0s_[next < f0s_.size() ? next : f0s_.size() - 1]);
}

std::unique_ptr<Source> MakeSource(ExcitationKind kind,
                                   const std::vector<float>& f0s,
                                   const RenderOptions& o) {
  switch (kind) {
    case ExcitationKind::kPulses:
      return std::unique_ptr<Source>(new PulseSource(f0s, o));
    case ExcitationKind::kApServer:
      return std::unique_ptr<Source>(new ApServerSource(f0s, o));
    case ExcitationKind::kCosine:
      return std::unique_ptr<Source>(
          new EmbeddedSource<CosineExcitationImpl>(f0s, o));
    case ExcitationKind::kCosineRing:
      return std::unique_ptr<Source>(
          new EmbeddedSource<CosineExcitationImplBuf>(f0s, o));
    case ExcitationKind::kEmbeddedPulses:
      return std::unique_ptr<Source>(
          new EmbeddedSource<PulsesExcitationImpl>(f0s, o));
  }
  // Kinds outside the switch give nullptr.
  return nullptr;
}

}  // namespace

const std::vector<ExcitationKind>& AllExcitationKinds() {
  static const std::vector<ExcitationKind> kinds = {
      ExcitationKind::kPulses, ExcitationKind::kApServer,
      ExcitationKind::kCosine, ExcitationKind::kCosineRing,
      ExcitationKind::kEmbeddedPulses};
  return kinds;
}

const char* ExcitationName(ExcitationKind kind) {
  switch (kind) {
    case ExcitationKind::kPulses:
      return "pulses";
    case ExcitationKind::kApServer:
      return "ap_server";
    case ExcitationKind::kCosine:
      return "ap_embedded";
    case ExcitationKind::kCosineRing:
      return "ap_embedded_ring";
    case ExcitationKind::kEmbeddedPulses:
      return "ap_embedded_pulses";
  }
  return "";
}

std::vector<float> RenderExcitation(ExcitationKind kind,
                                    const std::vector<float>& f0s,
                                    const RenderOptions& options) {
  // Zero-filled, frames times frame_shift samples.
  std::vector<float> out(f0s.size() * options.frame_shift);
  if (f0s.empty()) return out;
  std::unique_ptr<Source> source = MakeSource(kind, f0s, options);
  for (size_t f = 0; f < f0s.size(); ++f) {
    if (!source->Next(out.data() + f * options.frame_shift)) {
      TAVO_ERROR("excitation %s failed at frame %zu", ExcitationName(kind), f);
      // A failing frame discards everything rendered so far.
      return {};
    }
  }
  return out;
}

std::vector<int16_t> RenderVowel(ExcitationKind kind,
                                 const std::vector<float>& f0s,
                                 const RenderOptions& options) {
  const std::vector<float> excitation = RenderExcitation(kind, f0s, options);
  // An empty excitation, from failure or an empty track, gives empty audio.
  if (excitation.empty()) return {};
  SynthParams params;
  params.sample_rate = options.sample_rate;
  params.frame_period = options.frame_shift;
  params.alpha = options.alpha;
  params.postfilter_coef = options.beta;
  const float fs = static_cast<float>(options.sample_rate);
  // Stage 0 for the mel-cepstral filters.
  unsigned stage = 0;
  std::vector<float> vowel;
  if (options.filter == FilterKind::kLsp) {
    // No LSP postfilter (beta 1); the vowel's all-pole model.
    stage = 1;
    params.gamma_stage = 1;
    params.gamma = -1;
    params.postfilter_coef = 1;
    vowel = VowelLspFrame(options.order, options.alpha, fs, options.log_gain);
  } else {
    // The warped-lattice filter is chosen only for kWarpedLattice.
    params.mcep_wlf = options.filter == FilterKind::kWarpedLattice;
    vowel =
        VowelMelCepstrum(options.order, options.alpha, fs, options.log_gain);
  }
  MlsaVocoder vocoder;
  // The size check also catches an empty frame from VowelLspFrame.
  if (vowel.size() != static_cast<size_t>(options.order) + 1 ||
      !vocoder.Initialize(params, options.order, options.sample_rate,
                          options.frame_shift, stage, true)) {
    return {};
  }
  std::vector<float> frame = vowel;
  // The first frame produces no samples.
  vocoder.FilterFirstFrame(params, frame.data(), options.order);
  std::vector<int16_t> out(excitation.size());
  for (size_t f = 0; f < f0s.size(); ++f) {
    // The vocoder takes the frame through a non-const pointer, so each frame starts from a fresh
    // copy of the vowel.
    frame = vowel;
    vocoder.FilterNextFrame(params, frame.data(), options.order,
                            out.data() + f * options.frame_shift,
                            excitation.data() + f * options.frame_shift);
  }
  return out;
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
