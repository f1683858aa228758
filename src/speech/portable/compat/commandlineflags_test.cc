/*
 * Checks the flag registry against the four process flags and their defaults. Each flag is found
 * in the registry of its own value type with its address, help text, type name and source path. A
 * later registration under a name already taken leaves the first one in place. The same name can
 * be held separately in the registries of different types.
 */
#include "speech/portable/compat/commandlineflags.h"

#include <string>

#include "gtest/gtest.h"

namespace speech_portable {
namespace {

// The path commandlineflags.cc defines before it includes the header, so the flags record it
// instead of __FILE__.
constexpr char kSource[] = "speech/portable/compat/commandlineflags";

// FLAGS_v and FLAGS_tmpdir already hold their defaults here because the definitions ran during
// static initialisation.
TEST(FlagsTest, ProcessFlagsAreRegisteredWithDefaults) {
  const FlagDescription<int32_t>* v = FlagRegister<int32_t>::Find("v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->default_value, 0);
  EXPECT_STREQ(v->doc_string, "verbose level");
  EXPECT_STREQ(v->type_text, "int32");
  EXPECT_STREQ(v->source_file, kSource);
  EXPECT_EQ(v->address, &FLAGS_v);

  for (const char* name : {"help", "helpshort"}) {
    const FlagDescription<bool>* flag = FlagRegister<bool>::Find(name);
    ASSERT_NE(flag, nullptr) << name;
    EXPECT_FALSE(flag->default_value);
    EXPECT_STREQ(flag->type_text, "bool");
    EXPECT_STREQ(flag->source_file, kSource);
  }
  EXPECT_STREQ(FlagRegister<bool>::Find("helpshort")->doc_string,
               "show brief usage information");

  const FlagDescription<std::string>* tmpdir =
      FlagRegister<std::string>::Find("tmpdir");
  ASSERT_NE(tmpdir, nullptr);
  EXPECT_EQ(tmpdir->default_value, "/tmp/");
  EXPECT_EQ(FLAGS_tmpdir, "/tmp/");
  EXPECT_STREQ(tmpdir->type_text, "string");
}

TEST(FlagsTest, FirstRegistrationOfANameWins) {
  bool other = true;
  // The map's emplace keeps an existing key, so this description is dropped and the registered
  // address stays FLAGS_help.
  FlagRegister<bool>::SetDescription(
      "help", FlagDescription<bool>{&other, "another text", "bool", "x", true});
  const FlagDescription<bool>* help = FlagRegister<bool>::Find("help");
  ASSERT_NE(help, nullptr);
  EXPECT_STREQ(help->doc_string, "show usage information");
  EXPECT_EQ(help->address, &FLAGS_help);
}

TEST(FlagsTest, NamesArePerType) {
  int64_t value = 7;
  // This lands only in the int64 map: each value type has its own static registry, so the int32
  // "v" keeps its default of 0.
  FlagRegister<int64_t>::SetDescription(
      "v", FlagDescription<int64_t>{&value, "other", "int64", "x", 7});
  EXPECT_EQ(FlagRegister<int64_t>::Find("v")->default_value, 7);
  EXPECT_EQ(FlagRegister<int32_t>::Find("v")->default_value, 0);
  EXPECT_EQ(FlagRegister<int32_t>::Find("nope"), nullptr);
}

}  // namespace
}  // namespace speech_portable
