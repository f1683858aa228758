/*
 * Checks the generated protocol buffer schemas for FST headers, vector FST states and symbol
 * tables against fixed expectations: the files in the generated descriptor pool, their package,
 * dependencies, message names and serialized schema size, then field defaults, required-field
 * rules and the wire bytes of a few fields. Each test builds messages through the generated
 * accessors and compares them with literal values, so changing a field's number, type, label or
 * default in the .proto files makes one of these checks fail.
 */
#include <string>
#include <vector>

#include "google/protobuf/descriptor.h"
#include "google/protobuf/descriptor.pb.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/fst.pb.h"
#include "nlp/fst/lib/symbol-table.pb.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;

// Looks each schema up by file name in the process-wide generated pool, which holds only files
// linked into this binary. The messages are listed in declaration order because message_type(i)
// indexes them that way, and full_name equals the bare message name only while the package is
// empty.
TEST(FstProtoTest, SchemasAreRegisteredWithoutPackage) {
  const DescriptorPool* pool = DescriptorPool::generated_pool();
  struct Case {
    const char* file;
    size_t descriptor_bytes;
    std::vector<std::string> messages;
  } cases[] = {
      {"nlp/fst/lib/fst.proto", 386, {"FstHeaderProto", "VectorFstStateProto"}},
      {"nlp/fst/lib/symbol-table.proto", 165, {"SymbolTableProto"}},
  };
  for (const Case& c : cases) {
    const FileDescriptor* file = pool->FindFileByName(c.file);
    ASSERT_NE(file, nullptr) << c.file;
    EXPECT_EQ(file->package(), "");
    EXPECT_EQ(file->dependency_count(), 0);
    ASSERT_EQ(file->message_type_count(), static_cast<int>(c.messages.size()));
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(file->message_type(i)->full_name(), c.messages[i]);
    }
    // The serialized schema has the size of the original one.
    FileDescriptorProto proto;
    // Rebuilding the FileDescriptorProto from the pool and comparing its byte size with
    // c.descriptor_bytes catches added, removed or retyped fields that the name checks above would
    // miss.
    file->CopyTo(&proto);
    EXPECT_EQ(proto.ByteSizeLong(), c.descriptor_bytes) << c.file;
  }
  // The nested enum is found by its dotted name with no package prefix, and value_count pins
  // HAS_ISYMBOLS and HAS_OSYMBOLS as its only values.
  const auto* flags = pool->FindEnumTypeByName("FstHeaderProto.Flags");
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->FindValueByName("HAS_ISYMBOLS")->number(), 1);
  EXPECT_EQ(flags->FindValueByName("HAS_OSYMBOLS")->number(), 2);
  EXPECT_EQ(flags->value_count(), 2);
}

// IsInitialized stays false after fsttype, arctype, version and flags are set and turns true only
// with properties, so those five are the required fields, while start, numstates and numarcs are
// not.
TEST(FstProtoTest, HeaderDefaultsAndRequiredFields) {
  FstHeaderProto header;
  // start reads -1 while unset, a default declared in the schema; has_start still tells it apart
  // from an explicit -1.
  EXPECT_EQ(header.start(), -1);
  EXPECT_EQ(header.numstates(), 0u);
  EXPECT_EQ(header.numarcs(), 0u);
  EXPECT_FALSE(header.has_start());
  EXPECT_FALSE(header.IsInitialized());

  header.set_fsttype("vector");
  header.set_arctype("standard");
  header.set_version(2);
  header.set_flags(FstHeaderProto::HAS_ISYMBOLS);
  EXPECT_FALSE(header.IsInitialized());
  header.set_properties(3);
  EXPECT_TRUE(header.IsInitialized());

  header.set_start(4);
  // Clear restores start's default and drops every has-bit, so a cleared header reads like a new
  // one.
  header.Clear();
  EXPECT_EQ(header.start(), -1);
  EXPECT_FALSE(header.has_fsttype());
}

// The partial serializer is used because these headers lack their required fields. The expected
// strings fix the encoded length of each field, nine bytes for numstates against two for start at
// the same value 1, so changing numstates to a variable-length type fails here.
TEST(FstProtoTest, StateCountIsFixed64) {
  FstHeaderProto header;
  header.set_numstates(1);
  EXPECT_EQ(header.SerializePartialAsString(),
            std::string("\x39\x01\x00\x00\x00\x00\x00\x00\x00", 9));
  header.Clear();
  header.set_start(1);
  EXPECT_EQ(header.SerializePartialAsString(), std::string("\x30\x01", 2));
}

// Required fields inside repeated nested messages count toward the parent: a Pair with only its
// symbol makes the table incomplete until its key is set, and an arc lacking nextstate does the
// same to its state.
TEST(FstProtoTest, NestedMessagesMustBeComplete) {
  SymbolTableProto table;
  table.set_name("t");
  table.set_available_key(1);
  EXPECT_TRUE(table.IsInitialized());
  SymbolTableProto_Pair* pair = table.add_pair();
  pair->set_symbol("a");
  EXPECT_FALSE(table.IsInitialized());
  pair->set_key(0);
  EXPECT_TRUE(table.IsInitialized());

  VectorFstStateProto state;
  state.set_final(std::string(4, '\0'));
  VectorFstStateProto_Arc* arc = state.add_arc();
  arc->set_ilabel(1);
  arc->set_olabel(2);
  arc->set_weight(std::string(4, '\0'));
  EXPECT_FALSE(state.IsInitialized());
  arc->set_nextstate(3);
  EXPECT_TRUE(state.IsInitialized());

  // Arc fields are numbered from 3 on.
  EXPECT_EQ(arc->SerializeAsString().substr(0, 2), std::string("\x18\x01", 2));
  // The round trip through bytes checks that a parsed state gives back the arc's nextstate.
  VectorFstStateProto back;
  ASSERT_TRUE(back.ParseFromString(state.SerializeAsString()));
  EXPECT_EQ(back.arc(0).nextstate(), 3);
}

}  // namespace
