// Builds a message of each utterance-architecture schema through its
// generated code and checks the encodings that the field numbers, labels
// and defaults of the schemas decide.

#include <gtest/gtest.h>

#include <string>

#include "speech/tavo2/arch/aligner.pb.h"
#include "speech/tavo2/arch/frame.pb.h"
#include "speech/tavo2/arch/item.pb.h"
#include "speech/tavo2/arch/lattice.pb.h"
#include "speech/tavo2/arch/token.pb.h"

namespace speech {
namespace tavo {
namespace {

// Takes unsigned char values so that bytes above 0x7F can be listed without narrowing errors, then
// copies them into a std::string for comparison with serialized output.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Encode(const google::protobuf::Message& message) {
  std::string out;
  // The partial variant skips the required-field check, so a message that lacks required fields
  // still encodes and the test compares only its bytes.
  EXPECT_TRUE(message.SerializePartialToString(&out));
  return out;
}

// Each message below sets just enough to decide one point of the encoding, and the case names
// record that point.
TEST(ArchSchemaTest, EncodingsFollowFieldNumbersAndLabels) {
  UnitSlot slot;
  // A negative value in this integer field is written as a full-length sign-extended varint, which
  // is why the expected encoding is long.
  slot.set_best_back_index(-1);

  Aligner aligner;
  // Zero is written because setting a field makes it present; an unset field would add no bytes at
  // all.
  aligner.set_sent_score_ix(0);

  Lattice lattice;
  // An empty element of a repeated message field is still emitted, as a zero-length entry.
  lattice.add_column();

  Gaussian gaussian;
  // True is also this field's default, yet the explicit set still puts it on the wire.
  gaussian.set_diagonal(true);

  ProbabilityDistribution pdf;
  pdf.set_voicing_posterior(0);

  Token token;
  // Generated code writes fields in field-number order, not in the order they were set, so
  // phrase_break comes out ahead of variant.
  token.set_phrase_break(true);
  token.set_variant("x");

  Word word;
  word.set_id("sil");
  word.set_type(Word::WORD);

  WordSequence sequence;
  sequence.add_word();
  sequence.add_word();

  Specification spec;
  spec.set_name("a");
  // Asking for the mutable submessage is enough to make it present, so it is emitted empty and
  // ahead of name.
  spec.mutable_f();
  spec.add_durations(0);
  spec.add_durations(0);
  spec.add_durations(0);

  UtteranceP utterance;
  utterance.add_words()->set_id("sil");
  utterance.mutable_lattice();

  const struct {
    const char* what;
    const google::protobuf::Message* message;
    std::string bytes;
  } kCases[] = {
      {"UnitSlot best_back_index -1", &slot,
       Bytes(
           {0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
      {"Aligner sent_score_ix 0", &aligner, Bytes({0x20, 0x00})},
      {"Lattice with one empty column", &lattice, Bytes({0x0A, 0x00})},
      {"Gaussian diagonal true", &gaussian, Bytes({0x18, 0x01})},
      {"ProbabilityDistribution voicing 0", &pdf,
       Bytes({0x2D, 0x00, 0x00, 0x00, 0x00})},
      {"Token phrase_break before variant", &token,
       Bytes({0x48, 0x01, 0xF2, 0x01, 0x01, 0x78})},
      {"Word sil", &word, Bytes({0x22, 0x03, 0x73, 0x69, 0x6C, 0x30, 0x01})},
      {"WordSequence of two words", &sequence, Bytes({0x0A, 0x00, 0x0A, 0x00})},
      {"Specification f before name, packed durations", &spec,
       Bytes({0x4A, 0x00, 0x52, 0x01, 0x61, 0xF2, 0x01, 0x0C, 0, 0,
              0,    0,    0,    0,    0,    0,    0,    0,    0, 0})},
      {"UtteranceP words and lattice", &utterance,
       Bytes({0x1A, 0x05, 0x22, 0x03, 0x73, 0x69, 0x6C, 0x42, 0x00})},
  };
  // Each mismatch is reported with the case's label so a failure names the schema that changed.
  for (const auto& c : kCases) {
    EXPECT_EQ(Encode(*c.message), c.bytes) << c.what;
  }
}

TEST(ArchSchemaTest, DefaultsAndPresence) {
  // A declared default reads back without making the field present.
  EXPECT_TRUE(Gaussian().diagonal());
  EXPECT_FALSE(Gaussian().has_diagonal());
  EXPECT_EQ(Token().type(), Token::WORD);
  EXPECT_EQ(Word().type(), Word::WORD);
  // Type 2 lies in a gap of the Word enumeration, while Token declares more numbers.
  EXPECT_FALSE(Word_Type_IsValid(2));
  EXPECT_TRUE(Token_Type_IsValid(Token::WORD_NEEDS_VERBALIZATION));

  // The only required field of these schemas.
  FrameStreamSpec stream;
  // The required field sits inside voicing_spec, so it counts only once that submessage exists.
  EXPECT_TRUE(stream.IsInitialized());
  stream.mutable_voicing_spec();
  EXPECT_FALSE(stream.IsInitialized());
  // Any value, zero included, satisfies a required field.
  stream.mutable_voicing_spec()->set_dimensionality(0);
  EXPECT_TRUE(stream.IsInitialized());
}

TEST(ArchSchemaTest, ItemExtensionsAndUnknownTypesRoundTrip) {
  // Field 1500 lies in the extension range of Phoneme and is written back
  // after the known fields.
  const std::string in = Bytes({0xE0, 0x5D, 0x05, 0x52, 0x01, 0x70});
  Phoneme phoneme;
  ASSERT_TRUE(phoneme.ParseFromString(in));
  EXPECT_EQ(phoneme.name(), "p");
  EXPECT_EQ(Encode(phoneme), Bytes({0x52, 0x01, 0x70, 0xE0, 0x5D, 0x05}));

  // Word type 2 is not declared: the field stays absent and is kept.
  Word word;
  ASSERT_TRUE(word.ParseFromString(Bytes({0x30, 0x02})));
  // The undeclared number is kept among unknown fields rather than stored as the type.
  EXPECT_FALSE(word.has_type());
  // Re-encoding writes the kept unknown field back unchanged.
  EXPECT_EQ(Encode(word), Bytes({0x30, 0x02}));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
