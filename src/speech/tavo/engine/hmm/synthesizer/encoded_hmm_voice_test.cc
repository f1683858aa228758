// The voices of both HMM synthesizers in four encodings: the factory,
// loading, saving, comparison, re-encoding from the flexible synthetic voice
// and damaged files.

#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/math/lloyd_max.h"
#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/tree_agreement_for_test.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Wraps a voice class template so that a typed test can take either synthesizer family as a single
// type parameter. Make goes through that family's factory, which reads the header to choose the
// encoding class.
template <template <class> class Family>
struct FamilyTag {
  static HmmVoice* Make(FileResource* file) {
    return AbstractVoiceFactory<Family>::Make(file);
  }
};
using Whole = FamilyTag<SpecializedHmmVoice>;
using Streaming = FamilyTag<embedded::SpecializedHmmVoice>;

// Voice type 5 is the default; the load-and-save test shows that type 5 has mixed excitation and
// type 0 does not. A failed write is only an expectation, so the bytes are returned anyway.
std::string SyntheticVoice(unsigned int voice_type = 5,
                           unsigned int sample_rate = 16000) {
  TestHmmVoiceOptions options;
  options.voice_type = voice_type;
  options.sample_rate = sample_rate;
  bool ok = false;
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return WriteTestHmmVoice(options, file); },
      &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

// A voice with the resource it was read from (mapped voices use it in
// place).
struct Loaded {
  std::unique_ptr<TestResource> resource;
  std::unique_ptr<HmmVoice> voice;
};

// Voice-info line, factory and Load as the synthesizer runs them; a null
// voice when any step fails.
template <class Family>
Loaded LoadVoice(const std::string& bytes, ResourceKind kind) {
  Loaded loaded;
  loaded.resource = std::make_unique<TestResource>(bytes, kind);
  FileResource* file = loaded.resource->get();
  // The voice-info line is consumed before the factory runs, as in the synthesizer; on kUnknown
  // the result keeps the resource but has no voice.
  if (VoiceInfo().Load(file) == VoiceInfo::kUnknown) return loaded;
  std::unique_ptr<HmmVoice> voice(Family::Make(file));
  // Make returns null for a refused header, and a failed Load drops the voice, so callers need
  // only check voice for null.
  if (voice != nullptr && voice->Load(file, nullptr)) {
    loaded.voice = std::move(voice);
  }
  return loaded;
}

std::string SaveVoice(const HmmVoice& voice) {
  bool ok = false;
  const std::string bytes =
      WriteToBytes([&](FileResource* file) { return voice.Save(file); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

const SpecializedHmmVoiceBase<StandardHmmVoiceTraits>& AsFlexible(
    const HmmVoice& voice) {
  return dynamic_cast<const SpecializedHmmVoiceBase<StandardHmmVoiceTraits>&>(
      voice);
}

// The source voice re-encoded into traits T; the file it saves.
template <class T>
std::string Reencode(const HmmVoice& source) {
  // A fresh, empty target. A failed CompressFrom is only an expectation, so whatever the target
  // holds is still saved and returned.
  SpecializedHmmVoice<T> target;
  EXPECT_TRUE(target.CompressFrom(source));
  return SaveVoice(target);
}

std::string ReplaceOnce(std::string text, const std::string& from,
                        const std::string& to) {
  // Only the first occurrence is replaced; a missing pattern fails the test and returns the text
  // unchanged.
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// ---------------------------------------------------------------- factory

template <class Family>
class FactoryTest : public ::testing::Test {};
using Families = ::testing::Types<Whole, Streaming>;
TYPED_TEST_SUITE(FactoryTest, Families);

TYPED_TEST(FactoryTest, ChoosesTheClassFromTheCompressionSection) {
  struct Case {
    const char* start;
    int compression;  // -1: refused.
    const char* error;
  };
  // A compression of -1 means Make must return null and log the error text. A file with no
  // COMPRESSION section gives the flexible class. The value is parsed as a leading integer: "2 and
  // text" gives 2 and "x2" gives 0. 99999999999999 saturates to 2147483647 and is refused as out
  // of range.
  const Case cases[] = {
      {"  <BRASK-HMM-VOICE>\n   <DSP>\n", COMPRESSION_FLEXIBLE, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n0\n</COMPRESSION>\n", 0, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n1\n</COMPRESSION>\n", 1, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n2\n</COMPRESSION>\n", 2, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n3\n</COMPRESSION>\n", 3, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n2 and text\n</COMPRESSION>\n", 2, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\nx2\n</COMPRESSION>\n", 0, ""},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n4\n</COMPRESSION>\n", -1,
       "Invalid compression type: 4"},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n-1\n</COMPRESSION>\n", -1,
       "Invalid compression type: -1"},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n99999999999999\n</COMPRESSION>\n", -1,
       "Invalid compression type: 2147483647"},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n1\n<CHECKSUM>\n", -1,
       "Closing tag \"COMPRESSION\" not found"},
      {"<BRASK-HMM-VOICE>\n<COMPRESSION>\n1\n", -1,
       "Closing tag \"COMPRESSION\" not found"},
      {"<UNIT-SELECTION-VOICE>\n", -1, "Invalid opening tag in HMM voice"},
      {"", -1, "Invalid opening tag in HMM voice"},
  };
  for (const Case& c : cases) {
    // Each case is run under every resource kind, so stdio and mapped reading must agree.
    for (const ResourceKind kind : kAllResourceKinds) {
      SCOPED_TRACE(std::string(c.start) + ResourceKindName(kind));
      TestResource resource(c.start, kind);
      LogCapture log;
      std::unique_ptr<HmmVoice> voice(TypeParam::Make(resource.get()));
      if (c.compression < 0) {
        EXPECT_EQ(voice, nullptr);
        EXPECT_THAT(LogTexts(log, Error), Contains(HasSubstr(c.error)));
        continue;
      }
      ASSERT_NE(voice, nullptr);
      EXPECT_EQ(voice->compression_type(), c.compression);
      EXPECT_TRUE(LogTexts(log, Warn).empty());
      // The factory leaves the resource at the opening tag, so Load can then read the voice from
      // its start.
      EXPECT_EQ(file_utils::getline(resource.get()), "<BRASK-HMM-VOICE>");
    }
  }
}

// ---------------------------------------------------------- load and save

template <class Family>
class VoiceTest : public ::testing::Test {};
TYPED_TEST_SUITE(VoiceTest, Families);

TYPED_TEST(VoiceTest, EveryEncodingLoadsAndSavesTheSameBytes) {
  for (const unsigned int voice_type : {5u, 0u}) {
    const std::string flexible = SyntheticVoice(voice_type);
    Loaded source = LoadVoice<Whole>(flexible, ResourceKind::kStdio);
    ASSERT_NE(source.voice, nullptr);
    // The flexible file and its three re-encodings come from one loaded source. They pair with
    // compression types 0, 3, 2 and 1: flexible, lossless, 8-bit codes and 16-bit codes.
    const std::string files[] = {
        flexible, Reencode<BinaryHmmVoiceTraits>(*source.voice),
        Reencode<QuantizedHmmVoiceTraits<uint8_t>>(*source.voice),
        Reencode<QuantizedHmmVoiceTraits<uint16_t>>(*source.voice)};
    const int compression[] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
      // Compact files carry voice-info type 3, flexible ones type 2.
      EXPECT_EQ(files[i].substr(0, 8), i == 0 ? "VIRELLE2" : "VIRELLE3");
      for (const ResourceKind kind : kAllResourceKinds) {
        SCOPED_TRACE(std::to_string(i) + ResourceKindName(kind));
        Loaded loaded = LoadVoice<TypeParam>(files[i], kind);
        ASSERT_NE(loaded.voice, nullptr);
        EXPECT_EQ(loaded.voice->compression_type(), compression[i]);
        EXPECT_EQ(loaded.voice->GetCepstralOrder(), 25 * 3 - 1);
        EXPECT_EQ(loaded.voice->has_mixed_excitation(), voice_type == 5);
        // Each loaded file is saved again. Compact files must come back byte for byte on this
        // first round.
        const std::string saved = SaveVoice(*loaded.voice);
        if (i == 0) {
          Loaded again = LoadVoice<TypeParam>(saved, kind);
          ASSERT_NE(again.voice, nullptr);
          // The text trees list their questions in reverse order of
          // reading, so the file comes back after two rounds.
          EXPECT_TRUE(SaveVoice(*again.voice) == files[i]);
        } else {
          EXPECT_TRUE(saved == files[i]);
        }
      }
    }
  }
}

TYPED_TEST(VoiceTest, TwoLoadsAreEquivalentAndChangedPoolsAreNot) {
  const std::string flexible = SyntheticVoice();
  Loaded source = LoadVoice<Whole>(flexible, ResourceKind::kStdio);
  ASSERT_NE(source.voice, nullptr);
  const std::string files[] = {
      flexible, Reencode<QuantizedHmmVoiceTraits<uint8_t>>(*source.voice)};
  for (const std::string& file : files) {
    // Both copies are loaded from mapped resources of the same bytes, so any difference would come
    // from reading, not from the input.
    Loaded a = LoadVoice<TypeParam>(file, ResourceKind::kMapped);
    Loaded b = LoadVoice<TypeParam>(file, ResourceKind::kMapped);
    ASSERT_NE(a.voice, nullptr);
    ASSERT_NE(b.voice, nullptr);
    LogCapture log;
    EXPECT_TRUE(a.voice->IsEquivalent(*b.voice, 1e-6f));
    // The log line shows that trees are skipped by the comparison, so only the other parts decide
    // the result.
    EXPECT_THAT(LogTexts(log), Contains("Trees are not being evaluated"));
  }
  // The other sample rate: configurations differ.
  Loaded a = LoadVoice<TypeParam>(flexible, ResourceKind::kStdio);
  Loaded other =
      LoadVoice<TypeParam>(SyntheticVoice(5, 22050), ResourceKind::kStdio);
  ASSERT_NE(other.voice, nullptr);
  EXPECT_EQ(other.voice->sample_rate(), 22050u);
  {
    LogCapture log;
    // Voices that differ only in sample rate (16000 against 22050) must compare unequal at the
    // configuration step.
    EXPECT_FALSE(a.voice->IsEquivalent(*other.voice, 1e-6f));
    EXPECT_THAT(LogTexts(log), Contains("Configurations are not equivalent"));
  }
  // One mean changed in the binary payload of the cepstral pool: the
  // lossless file keeps floats, so flip one of them.
  const std::string lossless = Reencode<BinaryHmmVoiceTraits>(*source.voice);
  Loaded original = LoadVoice<TypeParam>(lossless, ResourceKind::kStdio);
  ASSERT_NE(original.voice, nullptr);
  const auto& pools =
      dynamic_cast<const SpecializedHmmVoiceBase<BinaryHmmVoiceTraits>&>(
          *original.voice)
          .pdf_pools();
  // The raw bytes of the first cepstral element serve as a search pattern. Searching from
  // "<MODELS>" puts the edit in the pool payload rather than in an earlier section. A mean shifted
  // by 1.0 is far above the 1e-3 tolerance used below.
  const OneDimPdf first = pools.mcp.element(0, 0);
  const std::string pattern(reinterpret_cast<const char*>(&first),
                            sizeof(first));
  OneDimPdf changed = first;
  changed.mean += 1.0f;
  const std::string replaced(reinterpret_cast<const char*>(&changed),
                             sizeof(changed));
  const size_t models = lossless.find("<MODELS>");
  const size_t at = lossless.find(pattern, models);
  // The pattern must occur, or the damaged file would equal the original.
  ASSERT_NE(at, std::string::npos);
  std::string damaged = lossless;
  damaged.replace(at, pattern.size(), replaced);
  Loaded modified = LoadVoice<TypeParam>(damaged, ResourceKind::kMapped);
  ASSERT_NE(modified.voice, nullptr);
  LogCapture log;
  EXPECT_FALSE(original.voice->IsEquivalent(*modified.voice, 1e-3f));
  EXPECT_THAT(LogTexts(log), Contains("Trees are not being evaluated"));
  EXPECT_THAT(LogTexts(log), Contains("Pdfs are not equivalent"));
}

TYPED_TEST(VoiceTest, HeaderValuesAreCheckedAfterTheWholeFile) {
  const std::string flexible = SyntheticVoice();
  struct Case {
    const char* from;
    const char* to;
    const char* error;  // Empty: loads.
  };
  // Bounds are inclusive on the accepting side. 48000 Hz loads and 48001 does not; a frame period
  // of 2000 loads but 0 and 2001 do not; warping factors 0.0 and 1.0 load and 1.5 does not.
  // Breaking either voice tag refuses the file.
  const Case cases[] = {
      {"<SAMPLE-RATE>\n16000\n", "<SAMPLE-RATE>\n48000\n", ""},
      {"<SAMPLE-RATE>\n16000\n", "<SAMPLE-RATE>\n48001\n",
       "Invalid sampling rate: 48001 Hz"},
      {"<SAMPLE-RATE>\n16000\n", "<SAMPLE-RATE>\n0\n",
       "Invalid sampling rate: 0 Hz"},
      {"<FRAME-PERIOD>\n80\n", "<FRAME-PERIOD>\n2000\n", ""},
      {"<FRAME-PERIOD>\n80\n", "<FRAME-PERIOD>\n0\n",
       "Invalid frame period: 0"},
      {"<FRAME-PERIOD>\n80\n", "<FRAME-PERIOD>\n2001\n",
       "Invalid frame period: 2001"},
      {"<FREQ-WARPING>\n0.420\n", "<FREQ-WARPING>\n1.0\n", ""},
      {"<FREQ-WARPING>\n0.420\n", "<FREQ-WARPING>\n0.0\n", ""},
      {"<FREQ-WARPING>\n0.420\n", "<FREQ-WARPING>\n1.5\n",
       "Invalid frequency warping factor: 1.500000"},
      {"</BRASK-HMM-VOICE>", "</BRASK-HMM-VOICF>",
       "Closing tag \"BRASK-HMM-VOICE\" is missing"},
      {"<BRASK-HMM-VOICE>", "<BRASK-HMM-VOICF>",
       "Invalid opening tag in HMM voice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string bytes = ReplaceOnce(flexible, c.from, c.to);
    LogCapture log;
    Loaded loaded = LoadVoice<TypeParam>(bytes, ResourceKind::kMapped);
    // An empty error text means the edited file must load.
    if (*c.error == '\0') {
      EXPECT_NE(loaded.voice, nullptr);
    } else {
      EXPECT_EQ(loaded.voice, nullptr);
      EXPECT_THAT(LogTexts(log, Error), Contains(HasSubstr(c.error)));
    }
  }
}

TYPED_TEST(VoiceTest, LoadRefusesAnotherMagicLineOrEncoding) {
  using Voice = typename std::conditional<
      std::is_same<TypeParam, Whole>::value,
      SpecializedHmmVoice<BinaryHmmVoiceTraits>,
      embedded::SpecializedHmmVoice<BinaryHmmVoiceTraits>>::type;
  {
    Voice voice;
    // Leading and trailing spaces around a wrong tag still give the magic-line error.
    TestResource resource("  <SOMETHING-ELSE>  \n", ResourceKind::kStdio);
    LogCapture log;
    EXPECT_FALSE(voice.Load(resource.get(), nullptr));
    EXPECT_THAT(LogTexts(log, Error),
                Contains(HasSubstr("Not a Brask HMM voice file")));
  }
  // A flexible file given to a lossless voice: COMPRESSION unlike the class.
  Voice voice;
  TestResource resource(SyntheticVoice(), ResourceKind::kMapped);
  // Confirms that the voice-info line is accepted, so the refusal below comes from Load itself.
  ASSERT_EQ(VoiceInfo().Load(resource.get()), VoiceInfo::kHmm);
  LogCapture log;
  EXPECT_FALSE(voice.Load(resource.get(), nullptr));
  EXPECT_FALSE(LogTexts(log, Error).empty());
}

// Windows that cannot drive the pools are refused: an lf0 window count
// unlike the F0 stream count, an me dimension (3 x bands, odd) that two
// windows do not divide.
TYPED_TEST(VoiceTest, WindowsMustFitThePools) {
  const std::string flexible = SyntheticVoice();
  // The last window line of a stream. Removing it from the lf0 or me section leaves one window
  // fewer than the pools need.
  const std::string last = "3 1.000000 -2.000000 1.000000 \n";
  for (const char* stream : {"</lf0>", "</me>"}) {
    SCOPED_TRACE(stream);
    // The search starts at WINDOW-COEFFS so the closing tag found belongs to the window section.
    // rfind then finds that stream's final window line just before it.
    const size_t end = flexible.find(stream, flexible.find("<WINDOW-COEFFS>"));
    const size_t line = flexible.rfind(last, end);
    ASSERT_NE(line, std::string::npos);
    std::string bytes = flexible;
    bytes.erase(line, last.size());
    LogCapture log;
    Loaded loaded = LoadVoice<TypeParam>(bytes, ResourceKind::kMapped);
    EXPECT_EQ(loaded.voice, nullptr);
    EXPECT_FALSE(LogTexts(log, Error).empty());
  }
}

// ----------------------------------------------------------- re-encoding

TEST(ReencodeTest, LosslessKeepsEveryValueAndQuantizedStayInItsCodebooks) {
  Loaded source = LoadVoice<Whole>(SyntheticVoice(), ResourceKind::kStdio);
  ASSERT_NE(source.voice, nullptr);
  const auto& flexible = AsFlexible(*source.voice);
  const StandardPdfPools& from = flexible.pdf_pools();

  Loaded lossless = LoadVoice<Whole>(
      Reencode<BinaryHmmVoiceTraits>(*source.voice), ResourceKind::kMapped);
  ASSERT_NE(lossless.voice, nullptr);
  const auto& binary =
      dynamic_cast<const SpecializedHmmVoiceBase<BinaryHmmVoiceTraits>&>(
          *lossless.voice);
  // Compiled trees must give the flexible trees' answers on the test labels.
  ExpectSameAnswers(flexible.tree_registry(), binary.tree_registry(),
                    TestHmmVoiceLabels());
  const LosslessPdfPool& mcp = binary.pdf_pools().mcp;
  // Exact equality, not a tolerance: lossless encoding must keep every mean and variance bit for
  // bit, with the same state and pdf counts.
  ASSERT_EQ(mcp.num_states(), from.mcp.densities.size());
  for (unsigned int s = 0; s < mcp.num_states(); ++s) {
    ASSERT_EQ(mcp.pdf_count(s), from.mcp.num_pdfs(s));
    for (unsigned int p = 0; p < mcp.pdf_count(s); ++p) {
      for (unsigned int d = 0; d < mcp.dimension(); ++d) {
        const OneDimPdf value = mcp.element(s, p * mcp.dimension() + d);
        ASSERT_EQ(value.mean, from.mcp.densities[s][p][d].mean);
        ASSERT_EQ(value.variance, from.mcp.densities[s][p][d].variance);
      }
    }
  }
  // Voicing bit c(0) + ... + c(s-1) + p.
  const LosslessF0PdfPool& f0 = binary.pdf_pools().f0;
  // The offset sums the pdf counts of earlier states; with counts 3 and 2, state 1's pdf 0 is bit
  // 3. Both the raw bit and IsVoiced must agree with the source.
  uint32_t offset = 0;
  for (unsigned int s = 0; s < f0.num_states(); ++s) {
    for (unsigned int p = 0; p < f0.pdf_count(s); ++p) {
      ASSERT_EQ(f0.voicing.bits().get(offset + p),
                from.f0.densities[s][p].voiced);
      ASSERT_EQ(f0.voicing.IsVoiced(s, p), from.f0.densities[s][p].voiced);
    }
    offset += f0.pdf_count(s);
  }

  // The 8-bit file is written by the whole family but read by the streaming family from a
  // misaligned mapping, so the format is shared across families.
  Loaded eight = LoadVoice<Streaming>(
      Reencode<QuantizedHmmVoiceTraits<uint8_t>>(*source.voice),
      ResourceKind::kMappedMisaligned);
  ASSERT_NE(eight.voice, nullptr);
  const auto& quantized = dynamic_cast<
      const SpecializedHmmVoiceBase<QuantizedHmmVoiceTraits<uint8_t>>&>(
      *eight.voice);
  ExpectSameAnswers(flexible.tree_registry(), quantized.tree_registry(),
                    TestHmmVoiceLabels());
  const QuantizedPdfPool<uint8_t>& codes = quantized.pdf_pools().mcp;
  const uint32_t dimension = codes.dimension();
  for (unsigned int s = 0; s < codes.num_states(); ++s) {
    for (unsigned int p = 0; p < codes.pdf_count(s); ++p) {
      for (unsigned int d = 0; d < dimension; ++d) {
        // Each code names the nearest level of its dimension's codebooks.
        const uint8_t code = codes.element(s, p * dimension + d);
        const OneDimPdf& value = from.mcp.densities[s][p][d];
        std::vector<float> means, variances;
        // Each dimension has 32 mean levels and 8 variance levels, which fill an 8-bit code: 31 <<
        // 3 | 7 is 255.
        for (uint32_t i = 0; i < 32; ++i)
          means.push_back(codes.mean_level(d, i));
        for (uint32_t i = 0; i < 8; ++i) {
          variances.push_back(codes.variance_level(d, i));
        }
        // Quantizing must pick the nearest level, so decoding a code against the level tables
        // gives back the source value's nearest indices.
        ASSERT_EQ(QuantizedPdfPool<uint8_t>::MeanIndex(code),
                  scalar_quant::NearestLevel(means, value.mean));
        ASSERT_EQ(QuantizedPdfPool<uint8_t>::VarianceIndex(code),
                  scalar_quant::NearestLevel(variances, value.variance));
      }
    }
  }
}

TEST(ReencodeTest, CodesAndTies) {
  // In 8-bit codes the variance index takes the low 3 bits and the mean index the rest.
  EXPECT_EQ((31u << 3) | 7u, 255u);
  EXPECT_EQ(QuantizedPdfPool<uint8_t>::MeanIndex(255), 31u);
  EXPECT_EQ(QuantizedPdfPool<uint8_t>::VarianceIndex(255), 7u);
  // In 16-bit codes the variance index takes the low 8 bits: 258 is 1 * 256 + 2, giving mean 1 and
  // variance 2.
  EXPECT_EQ(QuantizedPdfPool<uint16_t>::MeanIndex(258), 1u);
  EXPECT_EQ(QuantizedPdfPool<uint16_t>::VarianceIndex(258), 2u);
  // Halfway between codewords 4 and 5: the lower index.
  const std::vector<float> levels = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(scalar_quant::NearestLevel(levels, 4.5f), 4u);
}

TEST(ReencodeTest, LogsTheFormatAndEachPool) {
  Loaded source = LoadVoice<Whole>(SyntheticVoice(0), ResourceKind::kStdio);
  ASSERT_NE(source.voice, nullptr);
  // A voice of type 0 has no mixed excitation, so its me pool has nothing to encode.
  SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>> target;
  LogCapture log;
  ASSERT_TRUE(target.CompressFrom(*source.voice));
  const std::vector<std::string> texts = LogTexts(log);
  EXPECT_THAT(texts,
              Contains(HasSubstr("Compression format: 8bit compression")));
  // The per-pool lines go out at debug level, which the engine drops; the
  // pool of a voice without mixed excitation stays empty.
  EXPECT_EQ(target.pdf_pools().me.num_states(), 0u);
  EXPECT_EQ(target.pdf_pools().me_dimension, 0u);
  // Nine phones give fewer duration densities than 32 mean levels.
  EXPECT_THAT(texts, Contains(HasSubstr("means: Too many clusters (32)")));
  // The type comes from the traits, not from the flexible source.
  EXPECT_EQ(target.compression_type(), COMPRESSION_8BIT);
}

TEST(ReencodeTest, RefusedTargetsAndSources) {
  Loaded source = LoadVoice<Whole>(SyntheticVoice(), ResourceKind::kStdio);
  ASSERT_NE(source.voice, nullptr);
  // A flexible target copies the pools and still reports false.
  SpecializedHmmVoice<StandardHmmVoiceTraits> flexible;
  EXPECT_FALSE(flexible.CompressFrom(*source.voice));
  EXPECT_TRUE(
      flexible.pdf_pools().Equal(AsFlexible(*source.voice).pdf_pools(), 0.0f));
  // Streaming voices are not re-encoded.
  embedded::SpecializedHmmVoice<BinaryHmmVoiceTraits> streaming;
  // The streaming class's CompressFrom fails for the same flexible source.
  EXPECT_FALSE(streaming.CompressFrom(*source.voice));
  // A compact source is refused with a line.
  Loaded compact = LoadVoice<Whole>(
      Reencode<BinaryHmmVoiceTraits>(*source.voice), ResourceKind::kStdio);
  ASSERT_NE(compact.voice, nullptr);
  SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>> target;
  LogCapture log;
  // A compact source fails the cast in CompressFrom, which logs an error naming its compression
  // type.
  EXPECT_FALSE(target.CompressFrom(*compact.voice));
  EXPECT_FALSE(LogTexts(log, Error).empty());
}

TEST(SynthesisTest, UnbuiltPathsFailWithALine) {
  Loaded whole = LoadVoice<Whole>(SyntheticVoice(), ResourceKind::kStdio);
  Loaded streaming =
      LoadVoice<Streaming>(SyntheticVoice(), ResourceKind::kStdio);
  ASSERT_NE(whole.voice, nullptr);
  ASSERT_NE(streaming.voice, nullptr);
  TreeMap params;
  for (const HmmVoice* voice : {whole.voice.get(), streaming.voice.get()}) {
    LogCapture log;
    // Each of the three unbuilt calls logs exactly one error line, hence three per voice.
    EXPECT_FALSE(voice->SynthesizeWhole(params, nullptr, nullptr));
    EXPECT_EQ(voice->InitializeBuffered(params, nullptr, nullptr), nullptr);
    EXPECT_EQ(voice->GenerateBuffered(nullptr, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(LogTexts(log, Error).size(), 3u);
  }
  LogCapture log;
  // The streaming family refuses whole-utterance synthesis with its own message.
  streaming.voice->SynthesizeWhole(params, nullptr, nullptr);
  EXPECT_THAT(LogTexts(log, Error),
              Contains(HasSubstr("Only buffered synthesis is supported in "
                                 "this mode")));
}

// ---------------------------------------------------------- damaged files

// Every encoding's file cut around each section boundary and mutated at
// random, read by both families from stdio and mapped resources: a refused
// voice, never a crash.
TYPED_TEST(VoiceTest, DamagedFilesAreRefused) {
  Loaded source = LoadVoice<Whole>(SyntheticVoice(), ResourceKind::kStdio);
  ASSERT_NE(source.voice, nullptr);
  // The flexible file is saved once from the loaded voice rather than taken as written, so every
  // file here is in saved form.
  const std::string files[] = {
      SaveVoice(*source.voice), Reencode<BinaryHmmVoiceTraits>(*source.voice),
      Reencode<QuantizedHmmVoiceTraits<uint8_t>>(*source.voice),
      Reencode<QuantizedHmmVoiceTraits<uint16_t>>(*source.voice)};
  // A fixed seed makes the random mutations repeatable across runs.
  std::mt19937 random(34);
  for (const std::string& file : files) {
    // Each section's tags, and within the stream sections the first of
    // each stream's tags.
    std::vector<size_t> cuts = {file.size() - 2};
    for (const char* name :
         {"BRASK-HMM-VOICE", "COMPRESSION", "CHECKSUM", "DSP", "VOICE-TYPE",
          "SAMPLE-RATE", "FRAME-PERIOD", "FREQ-WARPING", "MGC-GAMMA-STAGE",
          "F0-BOX-COX-LAMBDA", "TREES", "MODELS", "WINDOW-COEFFS",
          "GLOBAL-VARIANCE", "REGRESSION-CLASS-MAP", "mcp", "me", "lf0",
          "dur"}) {
      for (const std::string& tag :
           {"<" + std::string(name) + ">", "</" + std::string(name) + ">"}) {
        // Searching from byte 10 keeps at - 1 from wrapping around at position 0.
        const size_t at = file.find(tag, 10);
        if (at == std::string::npos) continue;
        // Cuts fall one byte before the tag, at it, one byte into it, and one byte past its end;
        // cuts beyond the file are dropped.
        for (const size_t cut : {at - 1, at, at + 1, at + tag.size() + 1}) {
          if (cut < file.size()) cuts.push_back(cut);
        }
      }
    }
    for (const size_t cut : cuts) {
      for (const ResourceKind kind :
           {ResourceKind::kStdio, ResourceKind::kMappedMisaligned}) {
        LogCapture log;
        Loaded loaded = LoadVoice<TypeParam>(file.substr(0, cut), kind);
        // Every truncated file must be refused with an error line under both stdio and misaligned
        // mapping.
        ASSERT_EQ(loaded.voice, nullptr) << cut;
        ASSERT_FALSE(LogTexts(log, Error).empty()) << cut;
      }
    }
    for (int round = 0; round < 25; ++round) {
      std::string mutated = file;
      // Each round writes 1 to 8 random bytes. A mutated file may still load, since a changed
      // value can be valid, so only a refusal must come with an error line.
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < changes; ++i) {
        mutated[random() % mutated.size()] = static_cast<char>(random());
      }
      for (const ResourceKind kind :
           {ResourceKind::kStdio, ResourceKind::kMapped}) {
        LogCapture log;
        Loaded loaded = LoadVoice<TypeParam>(mutated, kind);
        if (loaded.voice == nullptr) {
          EXPECT_FALSE(LogTexts(log, Error).empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
