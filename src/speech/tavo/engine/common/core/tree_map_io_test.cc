// The parameter text format: reading lines and files, writing maps.

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using MemoryResource = MemoryFileResourceImpl<SimpleFileResource>;

// Loads `text` into `map` as a parameter file.
bool LoadText(const std::string& text, TreeMap* map) {
  // The resource is read from its start, the way Load reads a file.
  MemoryResource resource(text.data(), text.size());
  return map->Load(&resource);
}

TEST(TreeMapLoadTest, FixtureWithEveryKind) {
  std::unique_ptr<MemoryResource> resource(new MemoryResource);
  ASSERT_TRUE(
      resource->Get(std::string(TAVO_TESTDATA_DIR) + "/core/all_kinds.params",
                    FileResource::kRead, FileResource::kNoHint));
  TreeMap map;
  LogCapture log;
  ASSERT_TRUE(map.Load(resource.get()));
  // An empty log means the fixture loads without a single error.
  EXPECT_THAT(log.lines(), IsEmpty());

  const struct {
    const char* path;
    int type;
  } kinds[] = {
      {"count", Val::INT},        {"gain", Val::FLOAT},
      {"ratio", Val::FLOAT},      {"enabled", Val::BOOL},
      {"name", Val::STRING},      {"empty", Val::UNSET},
      {"ints", Val::INT_LIST},    {"floats", Val::FLOAT_LIST},
      {"mixed", Val::VAL_LIST},   {"words", Val::STRING_LIST},
      {"none", Val::STRING_LIST}, {"text_norm", Val::FEATS},
      {"copied_map", Val::FEATS}, {"chain_b", Val::INT},
  };
  for (const auto& kind : kinds) {
    ASSERT_TRUE(map.dot_contains(kind.path)) << kind.path;
    // dot_val is called only after dot_contains has passed, so a missing intermediate key cannot
    // reach the fatal path.
    EXPECT_EQ(map.dot_val(kind.path)->type, kind.type) << kind.path;
  }
  // Backslashes in a quoted value stay as written, and the ';' inside the quotes does not end the
  // definition.
  EXPECT_EQ(*map["quoted"]->sval, "say \\\"hi\\\"; now");
  // Inside a list, a quoted element drops the backslash before '"', so the stored element is d"e.
  EXPECT_EQ((*map["words"]->svval)[2], "d\"e");
  // A reference to a nested map stores an independent copy.
  EXPECT_NE(map["copied_map"]->tmval, map["text_norm"]->tmval);

  // Keys come out in byte order, with nested maps flattened into dotted keys and floats written
  // with six decimals. A value that mentions the header markers inside quotes is kept, as
  // header_text shows.
  EXPECT_EQ(map.ToString(),
            "alias 42 ; chain_a 42 ; chain_b 42 ; copied_map.limit 8 ; "
            "copied_map.modules { \"Tokenizer\" \"Verbalizer\" } ; count 42 ; "
            "disabled false ; empty [UNSET]  ; enabled true ; "
            "floats { 0.500000 1.500000 } ; forward 7 ; gain -2.500000 ; "
            "header_text \"contains X_File and Version 01\" ; ints { 1 2 3 } ; "
            "later 7 ; mixed { 1 2.500000 } ; name \"Tavo voice\" ; none { } ; "
            "quoted \"say \\\\\\\"hi\\\\\\\"; now\" ; ratio 1000.000000 ; "
            "text_norm.limit 8 ; "
            "text_norm.modules { \"Tokenizer\" \"Verbalizer\" } ; "
            "words { \"a\" \"b c\" \"d\\\"e\" } ; ");
}

// What one value text becomes: its kind and written text, or the messages
// of its failure.
TEST(TreeMapLoadTest, ValueTexts) {
  // A type of -1 marks text that must fail, in which case nothing may be stored under "k".
  const struct {
    const char* value;
    int type;  // -1: invalid.
    const char* text;
    std::vector<std::string> log;
  } cases[] = {
      {"3", Val::INT, "3", {}},
      {"-2147483647", Val::INT, "-2147483647", {}},
      {"3.0", Val::FLOAT, "3.000000", {}},
      {"1e3", Val::FLOAT, "1000.000000", {}},
      {"2147483647", Val::FLOAT, "2147483648.000000", {}},
      {"-2147483648", Val::FLOAT, "-2147483648.000000", {}},
      {"1e300", Val::FLOAT, "inf", {}},
      {"True", Val::BOOL, "true", {}},
      {"FALSE", Val::BOOL, "false", {}},
      {"\"a\\\"b\"", Val::STRING, "\"a\\\\\\\"b\"", {}},
      {"\"\"", Val::STRING, "\"\"", {}},
      {"\"a\"b", Val::STRING, "\"a\\\"b\"", {}},
      {"{ 1 2 }", Val::INT_LIST, "{ 1 2 }", {}},
      {"{ 1 2.5 }", Val::VAL_LIST, "{ 1 2.500000 }", {}},
      {"{ 1.5 -2 }", Val::VAL_LIST, "{ 1.500000 -2 }", {}},
      {"{}", Val::STRING_LIST, "{ }", {}},
      {"{ \t }", Val::STRING_LIST, "{ }", {}},
      {"{\"a\\\"b\"}", Val::STRING_LIST, "{ \"a\\\"b\" }", {}},
      {"{ \"x\"\"y\" \"a\\\\\" }",
       Val::STRING_LIST,
       "{ \"x\" \"y\" \"a\\\\\" }",
       {}},
      {"{ \"mix\" 1 }", Val::VAL_LIST, "{ \"mix\" 1 }", {}},
      {"yes", -1, "", {"4 Failed to parse val \"yes\""}},
      {"tRUE", -1, "", {"4 Failed to parse val \"tRUE\""}},
      {"3x", -1, "", {"4 Failed to parse val \"3x\""}},
      {"{ 1 2", -1, "", {"4 Failed to parse val \"{ 1 2\""}},
      {"{ 1 2}",
       -1,
       "",
       {"4 Failed to parse a val \"{ 1 2}\", failed to find end of a token",
        "4 Failed to parse val \"{ 1 2}\""}},
      {"{ 1 word }",
       -1,
       "",
       {"4 Failed to parse a val \"{ 1 word }\", unknown token type in list",
        "4 Failed to parse val \"{ 1 word }\""}},
      {"[UNSET]", -1, "", {"4 Failed to parse val \"[UNSET]\""}},
      {"()", -1, "", {"4 Failed to parse val \"()\""}},
  };
  // Each case gets a fresh map and log, and references are dropped because none are expected.
  for (const auto& c : cases) {
    TreeMap map;
    LogCapture log;
    const bool ok = TreeMap::StringToTreeMap(std::string("k ") + c.value + " ;",
                                             &map, nullptr);
    EXPECT_EQ(ok, c.type >= 0) << c.value;
    EXPECT_EQ(log.Summary(), c.log) << c.value;
    // MakeVal fails before IOParsePath runs, so the key never exists.
    if (!ok) {
      EXPECT_FALSE(map.contains("k"));
    } else {
      ASSERT_TRUE(map.contains("k")) << c.value;
      EXPECT_EQ(map["k"]->type, c.type) << c.value;
      EXPECT_EQ(map["k"]->ToString(), c.text) << c.value;
    }
  }
}

// Lists are read as NUL-terminated text, so a NUL byte ends them early.
TEST(TreeMapLoadTest, ListsCutByNul) {
  // ParseList copies value_text.c_str(), so a list ends at its NUL. "{ 1 \0}" becomes "{ 1 ",
  // which runs out after the token 1 and before any '}'.
  const struct {
    std::string value;
    const char* why;
  } cases[] = {
      {std::string("{ \"x\0\" }", 8), "failed to find closing quote"},
      {std::string("{ 1 \0}", 6), "it didnt end with a }"},
      {std::string("{ 1  \0 }", 8), "failed to find closing }"},
  };
  for (const auto& c : cases) {
    TreeMap map;
    LogCapture log;
    EXPECT_FALSE(
        TreeMap::StringToTreeMap("k " + c.value + " ;", &map, nullptr));
    // ParseList logs one line, and StringToTreeMap logs "Failed to parse val" as the second.
    ASSERT_EQ(log.lines().size(), 2u);
    // The message prints the value through c_str as well, so it also stops at the NUL.
    EXPECT_EQ(log.lines()[0].text,
              "Failed to parse a val \"{ " +
                  c.value.substr(2, c.value.find('\0') - 2) + "\", " + c.why);
  }
}

TEST(TreeMapLoadTest, Lines) {
  TreeMap map;
  LogCapture log;
  EXPECT_TRUE(TreeMap::StringToTreeMap("a 1 ; b 2 ;", &map, nullptr));
  // Neither the ';' inside quotes nor the escaped quote before ';' ends a definition.
  EXPECT_TRUE(
      TreeMap::StringToTreeMap("  s \"x;y\" ; t \"q\\\";\" ;", &map, nullptr));
  // An even run of backslashes before '"' closes the string, and a key starting with '#' ends the
  // line, so "w" is never stored.
  EXPECT_TRUE(
      TreeMap::StringToTreeMap("u \"p\\\\\" ; v 3 ; # w 4 ;", &map, nullptr));
  // An empty value stores UNSET, which ToString writes as "[UNSET]".
  EXPECT_TRUE(TreeMap::StringToTreeMap("x ;", &map, nullptr));
  EXPECT_TRUE(TreeMap::StringToTreeMap("#y 1 ;", &map, nullptr));
  EXPECT_TRUE(TreeMap::StringToTreeMap(" \t ", &map, nullptr));
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_EQ(map.ToString(),
            "a 1 ; b 2 ; s \"x;y\" ; t \"q\\\\\\\";\" ; u \"p\\\\\\\\\" ; "
            "v 3 ; x [UNSET]  ; ");
  log.Clear();

  // The line fails at "d 4", which has no ';', yet "c" was already stored.
  EXPECT_FALSE(TreeMap::StringToTreeMap(" c 3 ; d 4 ", &map, nullptr));
  // The open quote swallows the ';', so no definition end is found.
  EXPECT_FALSE(TreeMap::StringToTreeMap("e \"unbalanced ;", &map, nullptr));
  EXPECT_THAT(
      log.Summary(),
      ElementsAre("4 TreeMap definition does not end in ';' : \"c 3 ; d 4\"",
                  "4 TreeMap definition does not end in ';' : \"e "
                  "\"unbalanced ;\""));
  EXPECT_EQ(map["c"]->ival, 3);  // Stored before the failure.
  EXPECT_FALSE(map.contains("d"));
}

TEST(TreeMapLoadTest, KeysNestAtMostSixtyFourLevels) {
  std::string deep = "a";
  // 63 dots give 64 levels, the most a key may have, because StringToTreeMap refuses 64 or more
  // dots.
  for (int i = 1; i < 64; ++i) deep += ".a";
  TreeMap map;
  LogCapture log;
  EXPECT_TRUE(TreeMap::StringToTreeMap(deep + " 1 ;", &map, nullptr));
  EXPECT_TRUE(map.dot_contains(deep));
  // One level more, or a damaged file's hundred thousand, is refused.
  EXPECT_FALSE(TreeMap::StringToTreeMap(deep + ".a 1 ;", &map, nullptr));
  std::string huge = "b";
  for (int i = 0; i < 100000; ++i) huge += ".b";
  // The key is refused before IOParsePath runs, so no "b" map is created.
  EXPECT_FALSE(TreeMap::StringToTreeMap(huge + " 1 ;", &map, nullptr));
  EXPECT_FALSE(map.contains("b"));
  ASSERT_EQ(log.lines().size(), 2u);
}

TEST(TreeMapLoadTest, ReferencesResolveAtTheEnd) {
  const struct {
    const char* name;
    const char* text;
    bool ok;
    const char* map;
    // The expected map shows what had been stored when Load stopped.
    std::vector<std::string> log;
  } cases[] = {
      {"forward", "y $x ;\nx 5 ;\n", true, "x 5 ; y 5 ; ", {}},
      {"overrides a direct definition",
       "y $x ;\nx 5 ;\ny 6 ;\n",
       true,
       "x 5 ; y 5 ; ",
       {}},
      {"chain in order",
       "a 1 ;\nb $a ;\nc $b ;\n",
       true,
       "a 1 ; b 1 ; c 1 ; ",
       {}},
      {"nested target",
       "n.m.v 2 ;\nr $n.m ;\n",
       true,
       "n.m.v 2 ; r.v 2 ; ",
       {}},
      {"missing",
       "a 1 ;\nb $nothing ;\nc 2 ;\n",
       false,
       "a 1 ; c 2 ; ",
       {"4 Tried to reference an unset feature in params file nothing"}},
      {"chain out of order",
       "c $b ;\nb $a ;\na 1 ;\n",
       false,
       "a 1 ; ",
       {"4 Tried to reference an unset feature in params file b"}},
      {"mutual",
       "p $q ;\nq $p ;\n",
       false,
       "",
       {"4 Tried to reference an unset feature in params file q"}},
      {"blank after $",
       "a 1 ;\nb $ a ;\n",
       false,
       "a 1 ; ",
       {"4 Tried to reference an unset feature in params file  a"}},
      {"path through an atom",
       "a 1 ;\nb.c 2 ;\na.x $b ;\n",
       false,
       "a 1 ; b.c 2 ; ",
       {"4 Tried to access atomic value as a feature: \"a\"",
        "4 Failed to parse path \"a.x\""}},
  };
  for (const auto& c : cases) {
    TreeMap map;
    LogCapture log;
    EXPECT_EQ(LoadText(c.text, &map), c.ok) << c.name;
    EXPECT_EQ(map.ToString(), c.map) << c.name;
    EXPECT_EQ(log.Summary(), c.log) << c.name;
  }
}

// References copy their target whole, so lines copying a map into itself
// double it line by line: before the bound, a kilobyte of them took seconds
// and hundreds of megabytes to load. Copies may build a fixed multiple of the
// file's size and may not nest maps deeper than a key may.
TEST(TreeMapLoadTest, ReferencesCannotBuildBeyondTheFileSize) {
  // Each of these lines copies text_norm into itself, so every copy weighs twice as much as the
  // one before it.
  std::string doubling = "text_norm.x \"abc\" ;\n";
  for (int i = 0; i < 30; ++i) {
    doubling += "text_norm.a" + std::to_string(i) + " $text_norm ;\n";
  }
  // Below 1024 bytes the bound is under 2 × 1024 + 1024 values, and the doubling crosses it long
  // before the 30th copy.
  ASSERT_LT(doubling.size(), 1024u);
  // A longer file may build more, yet weighing a copy stops at the bound
  // however deep the map nests (once it took seconds for 4 KB).
  const std::string padded =
      doubling + "# " + std::string(4000 - doubling.size(), 'p') + "\n";
  for (const std::string& text : {doubling, padded}) {
    TreeMap map;
    LogCapture log;
    EXPECT_FALSE(LoadText(text, &map));
    // Exactly one error is expected: the copy that crosses the budget ends the load.
    EXPECT_THAT(log.Summary(),
                ElementsAre(AllOf(HasSubstr("build more than"),
                                  HasSubstr("copies \"text_norm\" into"))));
  }
  {
    // The same copies a few times over load.
    std::string few = "text_norm.x \"abc\" ;\n";
    // The copies weigh 2, 4, 8 and so on up to 256 values, 510 in all, well under the bound of at
    // least 1024.
    for (int i = 0; i < 8; ++i) {
      few += "text_norm.a" + std::to_string(i) + " $text_norm ;\n";
    }
    TreeMap map;
    EXPECT_TRUE(LoadText(few, &map));
    // Each copy holds all the earlier ones, so the path runs from a7 down to a0.
    EXPECT_TRUE(map.dot_contains("text_norm.a7.a6.a5.a4.a3.a2.a1.a0.x"));
  }
  {
    std::string deep = "m";
    // With 62 dots the key has 63 levels.
    for (int i = 1; i < 63; ++i) deep += ".m";
    TreeMap map;
    LogCapture log;
    // The target "n" nests two levels (n, then a), so 63 + 2 = 65 exceeds 64. With "n.a 1 ;", "n"
    // nests one level and 63 + 1 = 64 is allowed.
    EXPECT_FALSE(LoadText("n.a.b 1 ;\n" + deep + " $n ;\n", &map));
    EXPECT_THAT(log.Summary(),
                ElementsAre(HasSubstr("nests more than 64 levels")));
    EXPECT_TRUE(LoadText("n.a 1 ;\n" + deep + " $n ;\n", &map));
  }
}

TEST(TreeMapLoadTest, AtomicValueReplacesNestedMap) {
  TreeMap map;
  LogCapture log;
  // "a 2" replaces the nested map, so "a.c" then meets an atom. Load stops at the first bad line,
  // so "later" is never read.
  EXPECT_FALSE(LoadText("a.b 1 ;\na 2 ;\na.c 3 ;\nlater 4 ;\n", &map));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Tried to access atomic value as a feature: \"a\"",
                          "4 Failed to parse path \"a.c\"",
                          "4 Failed to process tree map line \"a.c 3 ;\""));
  EXPECT_EQ(map.ToString(), "a 2 ; ");
}

TEST(TreeMapLoadTest, HeadersAndComments) {
  TreeMap map;
  LogCapture log;
  // "key_X_File 1 ;" is skipped as a header because X_File appears outside quotes. The same
  // markers inside quoted values leave their lines as data.
  EXPECT_TRUE(
      LoadText("VirelleFile anything\n"
               "Some_X_File header\n"
               "Format Version 01\n"
               "   # indented comment\n"
               "#comment\n"
               "\n"
               "\t\r\n"
               "kept \"X_File in a value\" ;\n"
               "also \"Version 01\" ;\n"
               "key_X_File 1 ;\n"
               "last 1 ;",
               &map));
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_EQ(map.ToString(),
            "also \"Version 01\" ; kept \"X_File in a value\" ; last 1 ; ");
}

TEST(TreeMapLoadTest, BadFiles) {
  const struct {
    const char* name;
    std::string text;
    bool ok;
    std::vector<std::string> log;
  } cases[] = {
      {"empty", "", true, {}},
      {"only headers", "VirelleFile\n# nothing\n", true, {}},
      {"truncated definition",
       "a 1 ;\nb { 1 2",
       false,
       {"4 TreeMap definition does not end in ';' : \"b { 1 2\"",
        "4 Failed to process tree map line \"b { 1 2\""}},
      {"list without blank before brace",
       "a { 1 2} ;\n",
       false,
       {"4 Failed to parse a val \"{ 1 2}\", failed to find end of a token",
        "4 Failed to parse val \"{ 1 2}\"",
        "4 Failed to process tree map line \"a { 1 2} ;\""}},
      // The line ends for the reader at its NUL byte.
      {"binary",
       std::string("\x01\x02\xff\0garbage;", 12),
       false,
       {"4 TreeMap definition does not end in ';' : \"\x01\x02\xff\"",
        "4 Failed to process tree map line \"\x01\x02\xff\""}},
  };
  for (const auto& c : cases) {
    TreeMap map;
    LogCapture log;
    EXPECT_EQ(LoadText(c.text, &map), c.ok) << c.name;
    EXPECT_EQ(log.Summary(), c.log) << c.name;
  }
  LogCapture log;
  TreeMap map;
  // A null resource fails with one logged error.
  EXPECT_FALSE(map.Load(nullptr));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(TreeMapLoadTest, LoadAddsToTheMapFromThePosition) {
  TreeMap map;
  map.set_val("kept", new Val(1));
  map.set_val("x", new Val(9));
  const std::string text = "skipped 1 ;\nx 2 ;\ny $kept ;\n";
  MemoryResource resource(text.data(), text.size());
  // Seeking past the 12 bytes of "skipped 1 ;\n" makes Load start at "x 2". Values already in the
  // map stay, "x" is overwritten, and "$kept" resolves against the earlier value.
  ASSERT_TRUE(resource.Seek(FileResource::kBegin, 12));
  EXPECT_TRUE(map.Load(&resource));
  EXPECT_EQ(map.ToString(), "kept 1 ; x 2 ; y 1 ; ");
}

TEST(TreeMapToStringTest, WritesSortedDefinitionsThatReadBack) {
  TreeMap map;
  map.set_val("b", new Val(std::vector<std::string>{"p q", ""}));
  map.set_val("a", new Val(1));
  map.IOParsePath("n.z", new Val(true));
  map.IOParsePath("n.y.x", new Val(-3.25f));
  // An empty nested map is written as "()", which MakeVal rejects when read back.
  map.add("e");
  const std::string text =
      "a 1 ; b { \"p q\" \"\" } ; e () ; n.y.x -3.250000 ; n.z true ; ";
  EXPECT_EQ(map.ToString(), text);
  // The prefix replaces the stored key in the written text.
  EXPECT_EQ(map.ToIOString("p", map["a"]), "p 1 ; ");

  // An empty nested map does not read back: drop it.
  Val* empty = map["e"];
  map.erase("e");
  // erase does not delete the value, so the test frees it itself.
  delete empty;
  TreeMap read;
  // ToString gives the whole map as a single line, which StringToTreeMap reads in one call.
  ASSERT_TRUE(TreeMap::StringToTreeMap(map.ToString(), &read, nullptr));
  EXPECT_EQ(read.ToString(), map.ToString());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
