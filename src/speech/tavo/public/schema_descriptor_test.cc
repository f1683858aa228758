// The registered schemas as reflection and the text format see them: file
// paths and import order, the order of declarations where it is not the
// order of numbers, the extension and the service.

#include <string>

#include "google/protobuf/descriptor.h"
#include "google/protobuf/descriptor.pb.h"
#include "gtest/gtest.h"
#include "speech/synthesizer/tessyn2/proto/engine_specific.pb.h"
#include "speech/tavo/public/schema_test_util.h"
#include "speech/tavo/public/tavo.pb.h"
#include "speech/tavo/public/virelle_markup.pb.h"
#include "speech/util/encoding/encoding.pb.h"

namespace speech {
namespace tavo {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// The result of SchemaFiles() is discarded here. Each lookup in this file goes through Pool(), so
// that call always runs before the generated pool is searched.
const DescriptorPool* Pool() {
  schema_test::SchemaFiles();
  return DescriptorPool::generated_pool();
}

// Imports in order, then the top-level messages in declaration order.
std::string FileSummary(const FileDescriptor& file) {
  // Example: voice_mod.proto has no imports and yields "package speech.tavo; VoiceMod
  // VoiceModPair". Each import and each name adds a leading space. message_type() lists only
  // top-level messages, so nested types such as LexiconProto.Entry never appear.
  std::string summary = "package " + file.package() + ";";
  // dependency(i) follows the order of the import statements, so reordering imports in a .proto
  // changes this string and fails the test.
  for (int i = 0; i < file.dependency_count(); ++i) {
    summary += " import " + file.dependency(i)->name() + ";";
  }
  for (int i = 0; i < file.message_type_count(); ++i) {
    summary += " " + file.message_type(i)->name();
  }
  return summary;
}

TEST(SchemaDescriptorTest, FilesImportsAndMessageOrder) {
  const struct {
    const char* path;
    const char* summary;
  } kFiles[] = {
      {"speech/tavo/public/voice_mod.proto",
       "package speech.tavo; VoiceMod VoiceModPair"},
      {"speech/tavo/public/combined_lexicon.proto",
       "package speech.tavo; LexiconProto"},
      {"speech/tavo/public/linear_transform.proto",
       "package speech.tavo.hmm; LinearTransformProto SpeakerTransformsProto"},
      {"speech/tavo/public/linguistic_utterance.proto",
       "package speech.tavo.ling_utt; Utterance Stream Item Val TreeMap"},
      {"speech/tavo/public/virelle_markup.proto",
       "package speech.tavo.markup;"
       " import speech/tavo/public/combined_lexicon.proto;"
       " import speech/tavo/public/linear_transform.proto;"
       " import speech/tavo/public/linguistic_utterance.proto;"
       " import speech/tavo/public/voice_mod.proto;"
       " Sentence Say Transform LeadingZeroInt Fraction Time Money Decimal"
       " Measure Telephone Date Email Url WordSequence Word Alternative Style"},
      {"speech/tavo/public/virelle_output_info.proto",
       "package speech.tavo.output_info;"
       " Utterance Token InputIndex Word Syllable Phoneme"},
      {"speech/tavo/public/tavo.proto",
       "package speech.tavo;"
       " import speech/tavo/public/virelle_markup.proto;"
       " import speech/tavo2/public/virelle_markup.proto;"
       " import speech/synthesizer/tessyn2/proto/engine_specific.proto;"
       " TavoRequest"},
      {"speech/tavo/engine/hmm/synthesizer/hmm_diags.proto",
       "package speech.tavo; HmmDiagsProto"},
      {"speech/synthesizer/tessyn2/proto/engine_specific.proto",
       "package speech; SynthesisEngineSpecificRequest"},
      {"speech/synthesizer/tessyn2/proto/voice.proto", "package speech; Voice"},
      {"speech/util/encoding/encoding.proto", "package speech; AudioEncoding"},
      {"speech/synthesizer/tessyn2/proto/synthesizer.proto",
       "package speech;"
       " import speech/synthesizer/tessyn2/proto/voice.proto;"
       " import speech/synthesizer/tessyn2/proto/engine_specific.proto;"
       " import speech/util/encoding/encoding.proto;"
       " SpeechSynthesizerError GetSupportedVoicesRequest"
       " GetSupportedVoicesResponse SpeechSynthesizerRequest"
       " SpeechSynthesizerEvent SpeechSynthesizerResponse"},
      {"speech/tavo2/arch/features.proto",
       "package speech.tavo;"
       " FeatureSet AcousticFeature NavigationFeature Question FeatureData"},
      {"speech/tavo2/arch/unit_selection.proto",
       "package speech.tavo; import speech/tavo2/arch/features.proto;"
       " BaseType2 Model2 Unit2 CostFunctionTable SparseTableEntry"
       " CostFunctionSparseTable CostFunction CostFunctionSetup CostFunctions"
       " ExcludeSpeech ExcludeSpeechSet Voice"},
      {"speech/tavo2/public/semiotic_classes.proto",
       "package speech.tavo; Cardinal Ordinal Fraction Time Decimal Measure"
       " Date Money Telephone Electronic Connector"},
      {"speech/tavo2/public/address.proto",
       "package speech.tavo; Thoroughfare Address"},
      {"speech/tavo2/public/virelle_markup.proto",
       "package speech.tavo;"
       " import speech/tavo/public/voice_mod.proto;"
       " import speech/tavo/public/combined_lexicon.proto;"
       " import speech/tavo2/public/address.proto;"
       " import speech/tavo2/public/semiotic_classes.proto;"
       " import speech/tavo2/arch/unit_selection.proto;"
       " Sentence Say MarkupWord Style"},
  };
  // The counts must match, so a file added to SchemaFiles() without a row in kFiles fails here,
  // even though the loop below checks only the listed paths.
  EXPECT_EQ(schema_test::SchemaFiles().size(), std::size(kFiles));
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.path);
    // Sentence, Say and Style appear both in speech.tavo.markup and in speech.tavo, and Voice both
    // in speech and in speech.tavo. Lookups therefore go by full path and full name.
    const FileDescriptor* file = Pool()->FindFileByName(f.path);
    // A failing ASSERT returns from the whole test body, so the files after a missing one go
    // unchecked in that run.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileSummary(*file), f.summary);
    // Each listed file must declare proto2 syntax, not only the ones that use required fields or
    // defaults.
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
  }
}

// Fields as "name=number" in declaration order, which is the order of
// reflection and of the text form.
std::string FieldOrder(const Descriptor& type) {
  std::string order;
  for (int i = 0; i < type.field_count(); ++i) {
    if (!order.empty()) order += " ";
    // Example: for Unit2 this yields "... start=12 end=14 filename=10". filename is declared last,
    // so it comes after number 14.
    order +=
        type.field(i)->name() + "=" + std::to_string(type.field(i)->number());
  }
  return order;
}

// Each expected string is in declaration order and deliberately not sorted. In Say, digit=15 sits
// between fraction=6 and time=7, so any reordering of the .proto declarations is caught even when
// the numbers stay the same.
TEST(SchemaDescriptorTest, DeclarationOrderDiffersFromNumbers) {
  const struct {
    const char* type;
    const char* fields;
  } kTypes[] = {
      {"speech.tavo.Say",
       "text=1 morphosyntactic_features=2 cardinal=3 ordinal=4 decimal=5"
       " fraction=6 digit=15 time=7 measure=8 date=9 address=10 telephone=11"
       " money=12 electronic=13 words=16 word_sequence=17 letters=18"
       " verbatim=19 voicemod=20"},
      {"speech.tavo.Unit2",
       "id=2 start_pm=5 num_pm_to_mid=6 num_pm_to_end=7 left_join=8"
       " right_join=9 target=11 start=12 end=14 filename=10"},
      {"speech.tavo.Voice",
       "base_type=7 model=8 unit=9 filenames=1 cost_functions=3"},
      {"speech.tavo.CostFunction",
       "weight=1 ctype=6 ftype=2 linguistic=3 acoustic=4 question=5"},
      {"speech.tavo.NavigationFeature",
       "feature=4 stream=1 position=2 s_position=3"},
      {"speech.tavo.output_info.Word", "token_index=1 syllable=2"},
      {"speech.tavo.ling_utt.Val",
       "name=1 sval=2 svval=3 fvval=4 ivval=5 Vvval=6 ival=7 bval=8 fval=9"
       " tmval=10"},
  };
  for (const auto& t : kTypes) {
    // FindMessageTypeByName returns null for an unknown name. The name is streamed after the
    // ASSERT so a failure shows which type was missing.
    const Descriptor* type = Pool()->FindMessageTypeByName(t.type);
    ASSERT_NE(type, nullptr) << t.type;
    EXPECT_EQ(FieldOrder(*type), t.fields) << t.type;
  }
}

TEST(SchemaDescriptorTest, EnumValuesKeepTheirDeclaredOrder) {
  const EnumDescriptor* encoding = speech::AudioEncoding_Encoding_descriptor();
  std::string values;
  // value(i) walks declaration order, so MP3=4 comes before SPEEX=3 in the string.
  for (int i = 0; i < encoding->value_count(); ++i) {
    if (!values.empty()) values += " ";
    values += encoding->value(i)->name() + "=" +
              std::to_string(encoding->value(i)->number());
  }
  EXPECT_EQ(values,
            "ANY=0 LINEAR_16BIT=1 MULAW=2 MP3=4 SPEEX=3 "
            "SPEEX_WITH_HEADER_BYTE=5 SPEEX_IN_OGG=6");
  // FindValueByNumber looks up by number regardless of position. Both numbers are declared, so the
  // pointer can be dereferenced here.
  EXPECT_EQ(encoding->FindValueByNumber(3)->name(), "SPEEX");
  EXPECT_EQ(encoding->FindValueByNumber(4)->name(), "MP3");

  // An enumeration without a zero value still defaults to its first value.
  EXPECT_FALSE(markup::Date_LegalMonth_IsValid(0));
  // IsValid accepts only declared numbers: 12 is declared, while 0 and 13 are not.
  EXPECT_TRUE(markup::Date_LegalMonth_IsValid(12));
  EXPECT_FALSE(markup::Date_LegalMonth_IsValid(13));
}

TEST(SchemaDescriptorTest, TavoRequestExtendsTheGenericRequest) {
  const Descriptor* generic =
      speech::SynthesisEngineSpecificRequest::descriptor();
  // The generic request declares no fields of its own; engines attach their payloads only through
  // the extension range.
  EXPECT_EQ(generic->field_count(), 0);
  ASSERT_EQ(generic->extension_range_count(), 1);
  EXPECT_EQ(generic->extension_range(0)->start, 1000);
  // The range end is exclusive, so kMaxNumber + 1 means the range runs from 1000 up to the largest
  // legal field number.
  EXPECT_EQ(generic->extension_range(0)->end, FieldDescriptor::kMaxNumber + 1);

  const FieldDescriptor* extension =
      Pool()->FindExtensionByName("speech.tavo.tavo_request");
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->containing_type(), generic);
  // 26855169 lies inside [1000, kMaxNumber], as the range above requires.
  EXPECT_EQ(extension->number(), 26855169);
  EXPECT_EQ(extension->label(), FieldDescriptor::LABEL_OPTIONAL);
  EXPECT_EQ(extension->message_type(), TavoRequest::descriptor());
  // A null scope means the extension is declared at file level rather than inside a message. That
  // is why its full name is the package plus the name, "speech.tavo.tavo_request".
  EXPECT_EQ(extension->extension_scope(), nullptr);
  // Lookup by containing type and number must reach the same descriptor that the lookup by name
  // found.
  EXPECT_EQ(Pool()->FindExtensionByNumber(generic, 26855169), extension);
}

TEST(SchemaDescriptorTest, SynthesizerServiceIsADescriptorOnly) {
  const google::protobuf::ServiceDescriptor* service =
      Pool()->FindServiceByName("speech.SpeechSynthesizer");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->file()->name(),
            "speech/synthesizer/tessyn2/proto/synthesizer.proto");
  // With cc_generic_services off, no C++ service classes are generated, so the service exists only
  // as a descriptor.
  EXPECT_FALSE(service->file()->options().cc_generic_services());
  // This ASSERT guards the loop below. A third method would make kMethods[i] read past the end of
  // the two-entry array.
  ASSERT_EQ(service->method_count(), 2);
  const struct {
    const char* name;
    const char* input;
    const char* output;
  } kMethods[] = {
      {"GetSupportedVoices", "speech.GetSupportedVoicesRequest",
       "speech.GetSupportedVoicesResponse"},
      {"Synthesize", "speech.SpeechSynthesizerRequest",
       "speech.SpeechSynthesizerResponse"},
  };
  // Methods are matched by index, so GetSupportedVoices must stay declared before Synthesize.
  for (int i = 0; i < service->method_count(); ++i) {
    const google::protobuf::MethodDescriptor* method = service->method(i);
    EXPECT_EQ(method->name(), kMethods[i].name);
    EXPECT_EQ(method->input_type()->full_name(), kMethods[i].input);
    EXPECT_EQ(method->output_type()->full_name(), kMethods[i].output);
    // Both methods must be unary, with neither side streaming.
    EXPECT_FALSE(method->client_streaming());
    EXPECT_FALSE(method->server_streaming());
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
