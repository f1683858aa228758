// Parsing the engine's schemas: fields a reader does not know survive a
// round trip, missing required fields fail a checked parse and are named,
// absent fields read their defaults, and malformed input fails cleanly.

#include <memory>
#include <string>

#include "google/protobuf/descriptor.h"
#include "google/protobuf/descriptor.pb.h"
#include "google/protobuf/dynamic_message.h"
#include "google/protobuf/text_format.h"
#include "google/protobuf/unknown_field_set.h"
#include "gtest/gtest.h"
#include "speech/synthesizer/tessyn2/proto/engine_specific.pb.h"
#include "speech/tavo/public/schema_test_util.h"
#include "speech/tavo/public/tavo.pb.h"
#include "speech/tavo/public/virelle_markup.pb.h"
#include "speech/tavo2/public/virelle_markup.pb.h"

namespace speech {
namespace tavo {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using schema_test::FromHex;
using schema_test::FromText;
using schema_test::NewMessage;
using schema_test::ToHex;
using schema_test::ToText;

#define MINUS_ONE "FF FF FF FF FF FF FF FF FF 01"
#define F1 "00 00 80 3F"
#define F2 "00 00 00 40"
#define F3 "00 00 40 40"

// Bytes from another writer: what the reader makes of them, and what it
// writes back.
struct RoundTripCase {
  const char* type;
  const char* input;
  const char* text;  // the parsed message, unknown fields by number
  const char* output;
};

const RoundTripCase kRoundTripCases[] = {
    // Field numbers the schema does not declare are kept and written back
    // after the known fields.
    {"speech.tavo.markup.Sentence", "30 01 0A 00", "say { } 6: 1",
     "0A 00 30 01"},
    {"speech.tavo.Sentence", "1A 00 22 00", "style { } 3: \"\"", "22 00 1A 00"},
    {"speech.tavo.Say", "72 00 0A 01 61", "text: \"a\" 14: \"\"",
     "0A 01 61 72 00"},
    {"speech.tavo.Time", "40 07 5A 01 61", "field_order: \"a\" 8: 7",
     "5A 01 61 40 07"},
    {"speech.tavo.Voice", "12 00 0A 01 77", "filenames: \"w\" 2: \"\"",
     "0A 01 77 12 00"},
    {"speech.tavo.CostFunctionSetup", "08 01 1A 01 6E 10 02",
     "name: \"n\" 1: 1 2: 2", "1A 01 6E 08 01 10 02"},
    {"speech.SynthesisEngineSpecificRequest", "08 07 12 01 61 B8 3E 01",
     "1: 7 2: \"a\" 999: 1", "08 07 12 01 61 B8 3E 01"},
    {"speech.tavo.ling_utt.Val", "0A 01 61 58 01", "name: \"a\" 11: 1",
     "0A 01 61 58 01"},

    // A known number with another wire type is an unknown field too.
    {"speech.tavo.Date", "2A 01 41", "5: \"A\"", "2A 01 41"},
    {"speech.tavo.Address", "08 05", "1: 5", "08 05"},

    // Numbers an enumeration does not declare leave the field absent and are
    // kept under the field's number.
    {"speech.tavo.markup.Date", "10 0D", "2: 13", "10 0D"},
    {"speech.tavo.LexiconProto.Entry", "0A 01 61 22 00 28 0B",
     "id: \"a\" c: \"\" 5: 11", "0A 01 61 22 00 28 0B"},
    {"speech.tavo.hmm.SpeakerTransformsProto", "18 07", "3: 7", "18 07"},
    {"speech.SpeechSynthesizerRequest", "0A 01 78 18 09", "ssml: \"x\" 3: 9",
     "0A 01 78 18 09"},
    {"speech.SpeechSynthesizerError", "08 " MINUS_ONE,
     "1: 18446744073709551615", "08 " MINUS_ONE},
    {"speech.tavo.AcousticFeature", "18 03", "3: 3", "18 03"},
    {"speech.tavo.CostFunction", "30 04 10 01", "ftype: BOOL 6: 4",
     "10 01 30 04"},
    {"speech.tavo.CostFunctions", "48 03", "9: 3", "48 03"},

    // Packed and unpacked forms are both read, and written in the schema's
    // own form.
    {"speech.tavo.hmm.LinearTransformProto", "15 " F1 " 15 " F2,
     "bias: 1 bias: 2", "12 08 " F1 " " F2},
    {"speech.tavo.hmm.SpeakerTransformsProto", "10 01 12 01 02 10 03",
     "classes_to_xforms: 1 classes_to_xforms: 2 classes_to_xforms: 3",
     "12 03 01 02 03"},
    {"speech.tavo.ling_utt.Val", "0A 01 66 22 08 " F1 " " F2 " 2A 01 05",
     "name: \"f\" fvval: 1 fvval: 2 ivval: 5",
     "0A 01 66 25 " F1 " 25 " F2 " 28 05"},
    {"speech.tavo.FeatureData", "08 01 08 00",
     "bool_features: true bool_features: false", "0A 02 01 00"},
    {"speech.tavo.FeatureData", "10 05 12 02 06 07 10 08",
     "int_features: 5 int_features: 6 int_features: 7 int_features: 8",
     "12 04 05 06 07 08"},
    {"speech.tavo.FeatureData", "1A 04 " F1 " 1D " F2,
     "float_features: 1 float_features: 2", "1A 08 " F1 " " F2},
    {"speech.tavo.CostFunctionTable", "0A 00 10 03 1A 0C " F1 " " F2 " " F3,
     "name: \"\" size: 3 weights: 1 weights: 2 weights: 3",
     "0A 00 10 03 1D " F1 " 1D " F2 " 1D " F3},
    {"speech.tavo.BaseType2", "0A 02 01 02 12 01 62",
     "model_id: 1 model_id: 2 name: \"b\"", "08 01 08 02 12 01 62"},

    // Fields in another order are written back in number order.
    {"speech.tavo.CostFunction", "30 02 0D " F1 " 10 01",
     "weight: 1 ftype: BOOL ctype: TABLE", "0D " F1 " 10 01 30 02"},

    // A second occurrence of a message field merges into the first; varint
    // values are narrowed to the field's type.
    {"speech.tavo.Money", "0A 03 12 01 31 0A 03 1A 01 32 1A 00",
     "amount { integer_part: \"1\" fractional_part: \"2\" } currency: \"\"",
     "0A 06 12 01 31 1A 01 32 1A 00"},
    {"speech.tavo.Address", "50 02", "preserve_order: true", "50 01"},
    {"speech.tavo.Style", "08 FF FF FF FF 0F", "fraction: -1", "08 " MINUS_ONE},

    // Text that is not UTF-8 is kept unchanged.
    {"speech.tavo.Say", "0A 02 C3 28", "text: \"\\303(\"", "0A 02 C3 28"},
};

TEST(SchemaParseTest, RoundTripKeepsWhatTheSchemaDoesNotDeclare) {
  for (const RoundTripCase& c : kRoundTripCases) {
    SCOPED_TRACE(std::string(c.type) + " [" + c.input + "]");
    std::unique_ptr<Message> message = NewMessage(c.type);
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->ParsePartialFromString(FromHex(c.input)));
    EXPECT_EQ(ToText(*message), c.text);
    std::string bytes;
    ASSERT_TRUE(message->SerializePartialToString(&bytes));
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex(c.output)));
  }
}

// Missing required fields, anywhere in the tree.
struct RequiredCase {
  const char* type;
  const char* text;
  const char* missing;  // the library's list of missing paths; empty if none
};

const RequiredCase kRequiredCases[] = {
    // First-generation markup and what it imports.
    {"speech.tavo.markup.Sentence", "say { fraction { numerator: 1 } }",
     "say[0].fraction.denominator"},
    {"speech.tavo.markup.Say", "time {} date {}", ""},
    {"speech.tavo.markup.Money", "currency: 'x'", ""},
    {"speech.tavo.markup.Money", "minor {}", "minor.number"},
    {"speech.tavo.markup.Say",
     "measure { units: 'm' } percent {} telephone { part {} } "
     "wordsequence { word {} } alternative {}",
     "measure.number, telephone.part[0].number, wordsequence.word[0].id, "
     "percent.number, alternative.key"},
    {"speech.tavo.markup.Sentence", "entry { id: 'a' p { id: 'x' } }",
     "entry[0].c, entry[0].p[0].v"},
    {"speech.tavo.markup.Sentence", "say { voicemod { f0_target { t: 0 } } }",
     "say[0].voicemod.f0_target[0].v"},
    {"speech.tavo.markup.Sentence", "params { val { ival: 1 } }",
     "params.val[0].name"},
    {"speech.tavo.markup.Sentence", "transform { hmm_xforms {} } style {}", ""},
    {"speech.tavo.ling_utt.Utterance", "streams { items { val { name: '' } } }",
     "name, streams[0].name"},
    {"speech.tavo.LexiconProto", "w { id: 'a' c: '' }", "header"},
    {"speech.tavo.LexiconProto.ExpandedPronunciation", "syllable {}",
     "syllable[0].stress, syllable[0].vowel"},
    {"speech.tavo.output_info.Utterance", "token {} word {}",
     "word[0].token_index"},
    {"speech.tavo.hmm.SpeakerTransformsProto", "transforms { blocks {} }", ""},
    {"speech.tavo.HmmDiagsProto", "model { state {} }", ""},

    // The engine-specific request and the service messages.
    {"speech.tavo.TavoRequest", "", ""},
    {"speech.tavo.TavoRequest",
     "tavo2_sentence { say { word_sequence { variant: 'v' } } }",
     "tavo2_sentence.say[0].word_sequence[0].id"},
    {"speech.SynthesisEngineSpecificRequest",
     "[speech.tavo.tavo_request] { sentence { say { fraction { numerator: 1 "
     "} } } }",
     "(speech.tavo.tavo_request).sentence.say[0].fraction.denominator"},
    {"speech.SpeechSynthesizerRequest", "voice {} params {}",
     "ssml, voice.language"},
    {"speech.SpeechSynthesizerRequest",
     "ssml: '' engine_specific { [speech.tavo.tavo_request] { sentence { "
     "entry { id: 'a' } } } }",
     "engine_specific.(speech.tavo.tavo_request).sentence.entry[0].c"},
    {"speech.GetSupportedVoicesResponse", "voice { name: 'n' }",
     "voice[0].language"},
    {"speech.AudioEncoding", "sample_rate: 1", "encoding"},
    {"speech.SpeechSynthesizerError", "message: 'm'", "error"},
    {"speech.SpeechSynthesizerEvent", "audio: 'a'", "type"},

    // Second-generation markup and the classes it carries.
    {"speech.tavo.Say", "cardinal {} ordinal { integer: '' }",
     "cardinal.integer"},
    {"speech.tavo.Say",
     "decimal {} time {} date {} address {} telephone {} electronic {}", ""},
    {"speech.tavo.Sentence", "say { money { amount {} } }",
     "say[0].money.currency"},
    {"speech.tavo.Money", "", "amount, currency"},
    {"speech.tavo.Measure", "decimal {} fraction { numerator: '1' }",
     "fraction.denominator"},
    {"speech.tavo.Measure", "cardinal {}", "cardinal.integer"},
    {"speech.tavo.Sentence", "style {} exclude { exclude {} }", ""},

    // Unit-selection voice, cost functions and features.
    {"speech.tavo.Voice",
     "base_type {} model { target {} } unit { id: 1 left_join {} }",
     "base_type[0].name, model[0].name, unit[0].start_pm, "
     "unit[0].num_pm_to_mid, unit[0].num_pm_to_end, unit[0].right_join"},
    {"speech.tavo.Voice", "model { name: 'm' target {} } filenames: ''", ""},
    {"speech.tavo.Voice",
     "cost_functions { model_join { ctype: TABLE } sparse_table { name: '' "
     "default_weight: 0 entry { first: 'a' weight: 1 } } }",
     "cost_functions.model_join[0].ftype, "
     "cost_functions.sparse_table[0].entry[0].second"},
    {"speech.tavo.CostFunction", "", "ctype, ftype"},
    {"speech.tavo.CostFunction",
     "ctype: TABLE ftype: BOOL acoustic {} linguistic { stream: 's' }",
     "linguistic.feature"},
    {"speech.tavo.CostFunctionTable", "name: ''", "size"},
    {"speech.tavo.CostFunctionSetup", "", "name"},
    {"speech.tavo.Question", "q { q { nf { stream: 's' } } }",
     "q[0].q[0].nf.feature"},
    {"speech.tavo.FeatureSet", "acoustic {} custom: 'x'", ""},
};

TEST(SchemaParseTest, CheckedParseNamesMissingRequiredFields) {
  for (const RequiredCase& c : kRequiredCases) {
    SCOPED_TRACE(std::string(c.type) + " {" + c.text + "}");
    std::unique_ptr<Message> built = FromText(c.type, c.text);
    ASSERT_NE(built, nullptr);
    const bool complete = std::string(c.missing).empty();
    EXPECT_EQ(built->IsInitialized(), complete);
    EXPECT_EQ(built->InitializationErrorString(), c.missing);

    std::string bytes;
    ASSERT_TRUE(built->SerializePartialToString(&bytes));
    std::unique_ptr<Message> parsed(built->New());
    {
      schema_test::LogCapture log;
      EXPECT_EQ(parsed->ParseFromString(bytes), complete);
      if (!complete) {
        EXPECT_NE(log.text().find(std::string("missing required fields: ") +
                                  c.missing),
                  std::string::npos)
            << log.text();
      }
    }
    // A partial parse keeps everything that was read.
    parsed->Clear();
    ASSERT_TRUE(parsed->ParsePartialFromString(bytes));
    EXPECT_EQ(ToText(*parsed), ToText(*built));
  }
}

// A field that reads its default while absent; setting it and clearing the
// message brings the default back.
struct DefaultCase {
  const char* type;
  const char* path;   // dotted field names from the message
  const char* value;  // the default, in the text form of the field's value
  const char* set;    // text form of the message with the field set
};

const DefaultCase kDefaultCases[] = {
    {"speech.tavo.output_info.InputIndex", "unicode_index", "-1",
     "unicode_index: 4"},
    {"speech.tavo.output_info.Token", "end.unicode_index", "-1",
     "end { unicode_index: 4 }"},
    {"speech.tavo.output_info.Phoneme", "end_time_sec", "-1",
     "end_time_sec: 0.5"},
    {"speech.tavo.output_info.Word", "token_index", "-1", "token_index: 0"},
    {"speech.tavo.VoiceModPair", "deviation", "1", "deviation: 0"},
    {"speech.tavo.VoiceMod", "f0_scale", "0", "f0_scale: 1"},
    {"speech.tavo.LexiconProto.Entry", "syn", "UNSPECIFIED", "syn: NAME"},
    {"speech.tavo.markup.Date", "month", "MONTH1", "month: MONTH3"},
    {"speech.tavo.markup.Alternative", "dsp", "false", "dsp: true"},
    {"speech.tavo.markup.Sentence", "style.money", "\"\"",
     "style { money: 'd1' }"},
    {"speech.tavo.hmm.SpeakerTransformsProto", "xform_type",
     "TRANSFORM_CMLLR_MEANCOV", "xform_type: TRANSFORM_MAP"},
    {"speech.tavo.hmm.SpeakerTransformsProto", "inverted_blocks", "true",
     "inverted_blocks: false"},
    {"speech.tavo.hmm.SpeakerTransformsProto", "voice_checksum", "0",
     "voice_checksum: 7"},
    {"speech.tavo.HmmDiagsProto.HmmModel.State", "num_frames", "-1",
     "num_frames: 0"},
    {"speech.SpeechSynthesizerRequest", "encoding", "ANY", "encoding: MULAW"},
    {"speech.AudioEncoding", "encoding", "ANY", "encoding: MP3"},
    {"speech.AudioEncoding", "dynamic_range_compression", "false",
     "dynamic_range_compression: true"},
    {"speech.tavo.AcousticFeature", "size", "1", "size: 5"},
    {"speech.tavo.AcousticFeature", "orient", "EDGE", "orient: MID"},
    {"speech.tavo.Question", "comp", "EQ", "comp: LT"},
    {"speech.tavo.Question", "conj", "AND", "conj: OR"},
    {"speech.tavo.Question", "nf.feature", "\"\"", "nf { feature: 'f' }"},
    {"speech.tavo.CostFunction", "ctype", "TABLE", "ctype: EQUAL"},
    {"speech.tavo.CostFunction", "ftype", "BOOL", "ftype: STRING"},
    {"speech.tavo.CostFunctions", "unit_type", "PHONE", "unit_type: DIPHONE"},
    {"speech.tavo.Telephone", "style", "1", "style: 3"},
    {"speech.tavo.Electronic", "port", "80", "port: 8080"},
    {"speech.tavo.Cardinal", "preserve_order", "false", "preserve_order: true"},
    {"speech.tavo.Decimal", "negative", "false", "negative: true"},
    {"speech.tavo.Money", "amount.integer_part", "\"\"",
     "amount { integer_part: '5' }"},
    {"speech.tavo.Measure", "cardinal.integer", "\"\"",
     "cardinal { integer: '5' }"},
    {"speech.tavo.Address", "preserve_order", "true", "preserve_order: false"},
    {"speech.tavo.Address", "thoroughfare.preserve_order", "true",
     "thoroughfare { preserve_order: false }"},
    {"speech.tavo.Thoroughfare", "preserve_order", "true",
     "preserve_order: false"},
    {"speech.tavo.Sentence", "style.fraction", "0", "style { fraction: 2 }"},
};

// Walks `path` from `message` through singular message fields without
// creating anything. Returns the message holding the last field and sets
// `field` to it, or null when a name is not a field.
const Message* Resolve(const Message& message, const std::string& path,
                       const FieldDescriptor** field) {
  const Message* current = &message;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    const std::string name = path.substr(start, dot - start);
    *field = current->GetDescriptor()->FindFieldByName(name);
    if (*field == nullptr) return nullptr;
    if (dot == std::string::npos) return current;
    current = &current->GetReflection()->GetMessage(*current, *field);
    start = dot + 1;
  }
}

// Whether the last field of the path is present, and its value as text.
std::string Read(const Message& message, const std::string& path,
                 bool* present) {
  const FieldDescriptor* field = nullptr;
  const Message* holder = Resolve(message, path, &field);
  if (holder == nullptr) {
    ADD_FAILURE() << "no field " << path;
    return "";
  }
  *present = holder->GetReflection()->HasField(*holder, field);
  std::string value;
  google::protobuf::TextFormat::PrintFieldValueToString(*holder, field, -1,
                                                        &value);
  return value;
}

TEST(SchemaParseTest, AbsentFieldsReadTheirDefaults) {
  for (const DefaultCase& c : kDefaultCases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.path);
    std::unique_ptr<Message> message = NewMessage(c.type);
    ASSERT_NE(message, nullptr);
    bool present = true;
    EXPECT_EQ(Read(*message, c.path, &present), c.value);
    EXPECT_FALSE(present);

    // The default holds for a message parsed from bytes without the field.
    std::unique_ptr<Message> set = FromText(c.type, c.set);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(Read(*set, c.path, &present), c.value);
    EXPECT_TRUE(present);
    set->Clear();
    EXPECT_EQ(Read(*set, c.path, &present), c.value);
    EXPECT_FALSE(present);
    EXPECT_EQ(set->ByteSizeLong(), 0u);
  }
}

// Input that must make every parse fail.
struct BadInputCase {
  const char* what;
  const char* type;
  const char* input;
};

const BadInputCase kBadInputCases[] = {
    {"truncated varint", "speech.tavo.ling_utt.Val", "0A 01 61 38 96"},
    {"varint of eleven bytes", "speech.tavo.ling_utt.Val",
     "38 FF FF FF FF FF FF FF FF FF FF 01"},
    {"truncated tag", "speech.tavo.Say", "82"},
    {"missing length", "speech.tavo.ling_utt.Val", "0A"},
    {"truncated length", "speech.tavo.ling_utt.Val", "0A 80"},
    {"string past the end", "speech.tavo.ling_utt.Val", "0A 05 61"},
    {"truncated float", "speech.tavo.ling_utt.Val", "4D 00 00"},
    {"nested message past its parent", "speech.tavo.markup.Sentence",
     "0A 03 0A 05 61 62 63 64 65"},
    {"nested amount that does not parse", "speech.tavo.Money",
     "0A 02 12 05 1A 00"},
    {"truncated extension payload", "speech.SynthesisEngineSpecificRequest",
     "8A F0 B8 66 05 0A 03 0A 01"},
    {"wire type 7", "speech.tavo.Sentence", "0F"},
    {"wire type 6", "speech.tavo.Sentence", "0E"},
    {"field number 0", "speech.tavo.Sentence", "00"},
    {"end of a group never started", "speech.tavo.Sentence", "0C"},
    {"group never ended", "speech.tavo.Sentence", "1B 08 01"},
    {"packed floats of a wrong length", "speech.tavo.FeatureData",
     "1A 03 00 00 80"},
    {"packed floats past the end", "speech.tavo.FeatureData",
     "1A 08 00 00 80 3F"},
    {"packed bias of a wrong length", "speech.tavo.hmm.LinearTransformProto",
     "12 05 00 00 80 3F 00"},
    {"packed varints ending inside a value", "speech.tavo.FeatureData",
     "12 02 01 FF"},
    {"packed class table ending inside a value",
     "speech.tavo.hmm.SpeakerTransformsProto", "12 01 80"},
    {"packed varints past the end", "speech.tavo.FeatureData", "12 05 01 02"},
};

TEST(SchemaParseTest, MalformedInputFailsCleanly) {
  for (const BadInputCase& c : kBadInputCases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.type + " [" + c.input + "]");
    std::unique_ptr<Message> message = NewMessage(c.type);
    ASSERT_NE(message, nullptr);
    const std::string bytes = FromHex(c.input);
    EXPECT_FALSE(message->ParsePartialFromString(bytes));
    EXPECT_FALSE(message->ParseFromString(bytes));
  }
}

// `depth` levels of `wrapper` records (tag byte and length) around `inner`.
std::string Nest(char tag, int depth, const std::string& inner) {
  std::string bytes = inner;
  for (int i = 0; i < depth; ++i) {
    std::string length;
    for (size_t n = bytes.size();; n >>= 7) {
      length.push_back(static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
      if (n <= 0x7F) break;
    }
    bytes = std::string(1, tag) + length + bytes;
  }
  return bytes;
}

TEST(SchemaParseTest, NestingIsBoundedByTheRecursionLimit) {
  // Each nested record counts one level against the default limit of 100.
  struct {
    const char* type;
    char tag;
    std::string inner;
  } const kRecursive[] = {
      // Val nests through Vvval (field 6); every level names itself.
      {"speech.tavo.ling_utt.Val", '\x32', FromHex("0A 01 61")},
      // Val nests through tmval (field 10).
      {"speech.tavo.ling_utt.Val", '\x52', FromHex("0A 01 61")},
      // Question nests through q (field 6).
      {"speech.tavo.Question", '\x32', FromHex("18 01")},
  };
  for (const auto& c : kRecursive) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<Message> message = NewMessage(c.type);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->ParsePartialFromString(Nest(c.tag, 99, c.inner)));
    EXPECT_FALSE(message->ParsePartialFromString(Nest(c.tag, 101, c.inner)));
    EXPECT_FALSE(message->ParsePartialFromString(Nest(c.tag, 5000, c.inner)));
  }
}

// The road of a second-generation sentence through the extension of a
// generic request, as a client attaches it and the engine reads it.
TEST(SchemaParseTest, TavoRequestTravelsAsExtension) {
  speech::SynthesisEngineSpecificRequest request;
  EXPECT_FALSE(request.HasExtension(tavo_request));
  Say* say = request.MutableExtension(tavo_request)
                 ->mutable_tavo2_sentence()
                 ->add_say();
  say->mutable_cardinal()->set_integer("12");
  std::string bytes;
  ASSERT_TRUE(request.SerializeToString(&bytes));

  speech::SynthesisEngineSpecificRequest parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  ASSERT_TRUE(parsed.HasExtension(tavo_request));
  const TavoRequest& payload = parsed.GetExtension(tavo_request);
  EXPECT_FALSE(payload.has_sentence());
  ASSERT_TRUE(payload.has_tavo2_sentence());
  EXPECT_EQ(payload.tavo2_sentence().say(0).cardinal().integer(), "12");
  EXPECT_EQ(parsed.GetReflection()->GetUnknownFields(parsed).field_count(), 0);
}

// A reader that knows the generic request but not this engine's extension
// keeps the payload as an unknown field and writes it back unchanged.
TEST(SchemaParseTest, UnregisteredExtensionStaysUnknown) {
  google::protobuf::FileDescriptorProto file;
  speech::SynthesisEngineSpecificRequest::descriptor()->file()->CopyTo(&file);
  google::protobuf::DescriptorPool pool;
  ASSERT_NE(pool.BuildFile(file), nullptr);
  const google::protobuf::Descriptor* type =
      pool.FindMessageTypeByName("speech.SynthesisEngineSpecificRequest");
  ASSERT_NE(type, nullptr);
  google::protobuf::DynamicMessageFactory factory(&pool);
  std::unique_ptr<Message> request(factory.GetPrototype(type)->New());

  const std::string bytes = FromHex("8A F0 B8 66 08 0A 06 0A 04 0A 02 68 69");
  ASSERT_TRUE(request->ParseFromString(bytes));
  const google::protobuf::UnknownFieldSet& unknown =
      request->GetReflection()->GetUnknownFields(*request);
  ASSERT_EQ(unknown.field_count(), 1);
  EXPECT_EQ(unknown.field(0).number(), 26855169);
  EXPECT_EQ(unknown.field(0).type(),
            google::protobuf::UnknownField::TYPE_LENGTH_DELIMITED);
  EXPECT_EQ(ToHex(request->SerializeAsString()), ToHex(bytes));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
