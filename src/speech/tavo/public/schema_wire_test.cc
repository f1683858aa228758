// The binary encoding of the engine's schemas, row by row: each message is
// built from its text form, serialised and compared with the expected bytes,
// then parsed back from those bytes and compared with what was built.

#include <memory>
#include <string>

#include "google/protobuf/util/message_differencer.h"
#include "gtest/gtest.h"
#include "speech/tavo/public/schema_test_util.h"

namespace speech {
namespace tavo {
namespace {

using schema_test::FromHex;
using schema_test::FromText;
using schema_test::ToHex;
using schema_test::ToText;

// One row: the full type name as the generated pool knows it, its text form, and the expected
// encoding as blank-separated hexadecimal pairs; empty text and empty bytes mean an empty message.
struct WireCase {
  const char* type;
  const char* text;
  const char* bytes;
};

// A negative int32 or int64 is written as the ten-byte varint of its 64-bit
// sign extension.
#define MINUS_ONE "FF FF FF FF FF FF FF FF FF 01"

// The bytes follow the wire format: a key is the varint of (field number << 3) | wire type. So
// "08" is field 1 varint, "1D" is field 3 fixed32, and "85 01" is 5 + 1 * 128 = 133, which is
// field 16, wire type 5. Floats are four little-endian bytes, so 1.0 is "00 00 80 3F". Varints
// take seven bits a byte: 8080 is "90 3F" (16 + 63 * 128), 300 is "AC 02", and 26855169 << 3 | 2 =
// 214841354 is "8A F0 B8 66".
const WireCase kWireCases[] = {
    // Empty messages write nothing.
    {"speech.tavo.markup.Sentence", "", ""},
    {"speech.tavo.Sentence", "", ""},
    {"speech.GetSupportedVoicesRequest", "", ""},
    {"speech.tavo.hmm.LinearTransformProto", "", ""},
    {"speech.tavo.FeatureData", "", ""},
    {"speech.tavo.AcousticFeature", "", ""},
    {"speech.tavo.Address", "", ""},
    {"speech.tavo.Telephone", "", ""},
    {"speech.tavo.CostFunctions", "", ""},

    // The engine-specific request: the key of field 26855169 with wire type
    // 2 takes four bytes.
    {"speech.SynthesisEngineSpecificRequest", "[speech.tavo.tavo_request] {}",
     "8A F0 B8 66 00"},
    {"speech.SynthesisEngineSpecificRequest",
     "[speech.tavo.tavo_request] { sentence { say { text: 'hi' } } }",
     "8A F0 B8 66 08 0A 06 0A 04 0A 02 68 69"},
    {"speech.SynthesisEngineSpecificRequest",
     "[speech.tavo.tavo_request] { tavo2_sentence { say { digit: '7' "
     "words: 'a' } } }",
     "8A F0 B8 66 0B 12 09 0A 07 7A 01 37 82 01 01 61"},

    // Two-byte tags.
    {"speech.tavo.markup.Say", "pause: 1.5", "85 01 00 00 C0 3F"},
    {"speech.tavo.markup.Say", "foreign_language: 'x'", "A2 01 01 78"},
    {"speech.tavo.Say", "digit: '7' words: 'a'", "7A 01 37 82 01 01 61"},
    {"speech.tavo.Say", "voicemod { f0_scale: 1 }", "A2 01 05 15 00 00 80 3F"},
    {"speech.tavo.Say", "word_sequence { id: 'w' variant: '' }",
     "8A 01 05 0A 01 77 12 00"},

    // Packed repeated fields: one record, the byte length, the values.
    {"speech.tavo.hmm.SpeakerTransformsProto",
     "transforms { blocks { vals: 1 } bias: 0.5 } "
     "classes_to_xforms: [0, 1, 300]",
     "0A 0E 0A 06 0A 04 00 00 80 3F 12 04 00 00 00 3F 12 04 00 01 AC 02"},
    {"speech.tavo.FeatureData", "bool_features: [true, false, true]",
     "0A 03 01 00 01"},
    {"speech.tavo.FeatureData", "int_features: [1, -1]", "12 0B 01 " MINUS_ONE},
    {"speech.tavo.FeatureData", "float_features: 1", "1A 04 00 00 80 3F"},
    {"speech.tavo.FeatureData", "string_features: ['ab', 'c']",
     "22 02 61 62 22 01 63"},

    // Unpacked repeated scalars: one record per value.
    {"speech.tavo.ling_utt.Val", "name: 'f' fvval: [1, 2] ivval: -1",
     "0A 01 66 25 00 00 80 3F 25 00 00 00 40 28 " MINUS_ONE},
    {"speech.tavo.CostFunctionTable", "name: '' size: 3 weights: [1, 2, 3]",
     "0A 00 10 03 1D 00 00 80 3F 1D 00 00 00 40 1D 00 00 40 40"},
    {"speech.tavo.BaseType2", "model_id: [1, 2] name: 'b'",
     "08 01 08 02 12 01 62"},

    // A present field is written even when it holds the default.
    {"speech.tavo.hmm.SpeakerTransformsProto",
     "xform_type: TRANSFORM_CMLLR_MEANCOV inverted_blocks: true "
     "voice_checksum: 0",
     "18 02 20 01 28 00"},
    {"speech.tavo.HmmDiagsProto.HmmModel.State", "num_frames: 0 voiced: false",
     "08 00 10 00"},
    {"speech.tavo.Telephone", "style: 1", "20 01"},
    {"speech.tavo.AcousticFeature", "size: 1", "10 01"},
    {"speech.tavo.Address", "preserve_order: true", "50 01"},
    {"speech.tavo.Thoroughfare", "preserve_order: true", "38 01"},
    {"speech.tavo.Cardinal", "integer: '1' preserve_order: false",
     "0A 01 31 18 00"},
    {"speech.tavo.markup.Alternative", "key: 1 dsp: false", "08 01 10 00"},
    {"speech.tavo.Connector", "type: ''", "0A 00"},
    {"speech.tavo.Sentence", "style {}", "22 00"},
    {"speech.tavo.Sentence", "exclude {}", "2A 00"},
    {"speech.tavo.Money", "amount {} currency: ''", "0A 00 1A 00"},

    // Negative numbers take ten bytes.
    {"speech.tavo.Time", "hours: -1", "08 " MINUS_ONE},
    {"speech.tavo.Style", "fraction: -1", "08 " MINUS_ONE},
    {"speech.tavo.Money", "amount {} quantity: -1 currency: ''",
     "0A 00 10 " MINUS_ONE " 1A 00"},
    {"speech.tavo.output_info.Word", "token_index: -1", "08 " MINUS_ONE},
    {"speech.tavo.NavigationFeature",
     "feature: 'f' stream: 's' position: -1 s_position: 2",
     "0A 01 73 10 " MINUS_ONE " 18 02 22 01 66"},

    // Fields are written in number order, not in declaration order.
    {"speech.tavo.Unit2",
     "id: 1 start_pm: 2 num_pm_to_mid: 3 num_pm_to_end: 4 left_join {} "
     "right_join {} target {} start: 0.5 end: 1 filename: 'f'",
     "10 01 28 02 30 03 38 04 42 00 4A 00 52 01 66 5A 00 65 00 00 00 3F "
     "75 00 00 80 3F"},
    {"speech.tavo.Voice",
     "base_type { name: 'b' } filenames: 'w' "
     "cost_functions {}",
     "0A 01 77 1A 00 3A 03 12 01 62"},
    {"speech.tavo.CostFunction", "weight: 1 ctype: TABLE ftype: BOOL",
     "0D 00 00 80 3F 10 01 30 02"},
    {"speech.tavo.Question", "comp: LT q { ival: 1 } conj: OR",
     "28 02 32 02 18 01 38 02"},

    // Assorted fields of the remaining schemas.
    {"speech.tavo.Electronic", "port: 8080", "28 90 3F"},
    {"speech.tavo.Telephone", "number_part: ['0', '12']",
     "12 01 30 12 02 31 32"},
    {"speech.tavo.Date", "short_year: true", "38 01"},
    {"speech.tavo.Date", "style: 5", "28 05"},
    {"speech.tavo.Cardinal", "integer: '12'", "0A 02 31 32"},
    {"speech.tavo.markup.Date", "month: MONTH12", "10 0C"},
    {"speech.tavo.LexiconProto.Entry", "id: 'a' c: '' syn: FOREIGN",
     "0A 01 61 22 00 28 05"},
    {"speech.tavo.VoiceMod", "f0_target { t: 0 v: 100 }",
     "0A 0A 0D 00 00 00 00 15 00 00 C8 42"},
    {"speech.tavo.output_info.Utterance",
     "token { end { unicode_index: 3 } } "
     "word { token_index: 0 syllable { phoneme { end_time_sec: 0.5 } } }",
     "0A 04 12 02 08 03 12 0B 08 00 12 07 0A 05 0D 00 00 00 3F"},
    {"speech.SpeechSynthesizerRequest", "ssml: 'x' encoding: MP3",
     "0A 01 78 18 04"},
    {"speech.AudioEncoding", "encoding: SPEEX", "08 03"},
};

#undef MINUS_ONE

// Each row is built from its text, serialised and compared with its bytes, then parsed back from
// those bytes and compared with what was built. An ASSERT failure ends the whole test at that row,
// while EXPECT failures let the remaining rows run.
TEST(SchemaWireTest, BuildSerialiseParseBack) {
  for (const WireCase& c : kWireCases) {
    // All rows run inside one test, so this tags every failure with the row's type and text.
    SCOPED_TRACE(std::string(c.type) + " {" + c.text + "}");
    std::unique_ptr<google::protobuf::Message> built = FromText(c.type, c.text);
    ASSERT_NE(built, nullptr);
    // FromText accepts partial messages, so this is where a row that lacks a required field fails,
    // before serialisation would refuse it.
    ASSERT_TRUE(built->IsInitialized()) << built->InitializationErrorString();

    std::string bytes;
    ASSERT_TRUE(built->SerializeToString(&bytes));
    // Both sides pass through ToHex, so the expected text's spacing does not matter and a mismatch
    // prints as readable pairs.
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex(c.bytes)));
    // Cross-checks the computed size against the bytes actually written.
    EXPECT_EQ(built->ByteSizeLong(), bytes.size());

    // An empty message of the same type, with no second lookup by name.
    std::unique_ptr<google::protobuf::Message> parsed(built->New());
    // Parses the row's expected bytes, not the serialised ones, so the row's encoding is checked
    // to decode even when the byte comparison above failed.
    ASSERT_TRUE(parsed->ParseFromString(FromHex(c.bytes)));
    // On a mismatch, prints both one-line text forms so the differing field can be seen.
    EXPECT_TRUE(
        google::protobuf::util::MessageDifferencer::Equals(*built, *parsed))
        << "built:  " << ToText(*built) << "\nparsed: " << ToText(*parsed);
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
