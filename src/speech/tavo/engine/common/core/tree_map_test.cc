/*
 * Exercises Val, TreeMap and check_multiple_keys through gtest, checking both the returned values
 * and the log lines each call leaves behind, read back through LogCapture. The Val tests fix the
 * text ToString gives for each kind, show that copies and moves stay independent, and show that
 * clearing a borrowed value leaves its payload alone. The TreeMap tests cover dotted paths versus
 * flat keys, ownership on replace and erase, merging, non-owning views, deep copies and the fatal
 * index on a missing key. In log summaries the number in front is the level: Warn shows as 3,
 * TAVO_ERROR as 4 and fatal as 5.
 */
#include "speech/tavo/engine/common/core/tree_map.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/tree_map_utils.h"
#include "speech/tavo/engine/common/core/val.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each case pairs a value with its expected text and log lines. Floats get six decimals (0.5 gives
// "0.500000"), and strings are quoted with the quote and backslash escaped. UNSET, VOID and FEATS
// print a placeholder and warn.
TEST(ValTest, ToStringByKind) {
  const struct {
    const char* name;
    Val value;
    const char* text;
    std::vector<std::string> log;
  } cases[] = {
      {"int", Val(int64_t{-9000000000}), "-9000000000", {}},
      {"float", Val(0.5f), "0.500000", {}},
      {"bool", Val(false), "false", {}},
      {"string", Val("a\"b\\"), "\"a\\\"b\\\\\"", {}},
      {"float list",
       Val(std::vector<float>{1, 2.5}),
       "{ 1.000000 2.500000 }",
       {}},
      {"empty int list", Val(std::vector<int32_t>{}), "{ }", {}},
      {"int list", Val(std::vector<int32_t>{1, -2}), "{ 1 -2 }", {}},
      {"string list",
       Val(std::vector<std::string>{"x", "y z"}),
       "{ \"x\" \"y z\" }",
       {}},
      {"val list", Val(std::vector<Val>{Val(1), Val("s")}), "{ 1 \"s\" }", {}},
      {"unset",
       Val(),
       "[UNSET] ",
       {"3 Val wrote an UNSET, this can result in data loss"}},
      {"void",
       Val(static_cast<void*>(nullptr)),
       "[VOID] ",
       {"3 Val wrote a VOID, this can result in data loss"}},
      {"feats",
       Val(new TreeMap, true),
       "[FEATS] ",
       {"3 Val wrote a FEATS, this can result in data loss"}},
  };
  for (const auto& c : cases) {
    // The capture lives for one case only, so each summary holds just that case's messages.
    LogCapture log;
    EXPECT_EQ(c.value.ToString(), c.text) << c.name;
    EXPECT_EQ(log.Summary(), c.log) << c.name;
  }
  Val invalid;
  // This type code matches none of the switch cases, so ToString takes its default branch: it
  // returns an empty string and logs an error.
  invalid.type = 11;
  LogCapture log;
  EXPECT_EQ(invalid.ToString(), "");
  EXPECT_THAT(log.Summary(), ElementsAre("4 Invalid Val type in ToString"));
}

// A VAL_LIST copy gets its own heap vector, and each element is copied in turn.
TEST(ValTest, CopiesAreIndependent) {
  auto source = std::make_unique<Val>(
      std::vector<Val>{Val("inner"), Val(std::vector<std::string>{"a", "b"})});
  Val copy(*source);
  EXPECT_TRUE(copy.owned);
  // Clear frees the source's list, yet the copy still prints in full, so the two never shared
  // storage.
  source->Clear();
  EXPECT_EQ(source->type, Val::UNSET);
  ASSERT_EQ(copy.type, Val::VAL_LIST);
  EXPECT_EQ(copy.ToString(), "{ \"inner\" { \"a\" \"b\" } }");

  Val assigned(3);
  assigned = copy;
  (*copy.Vvval)[0].sval->assign("changed");
  EXPECT_EQ(assigned.ToString(), "{ \"inner\" { \"a\" \"b\" } }");
  // Self-assignment returns at once and leaves the content as it was.
  assigned = assigned;
  EXPECT_EQ(assigned.ToString(), "{ \"inner\" { \"a\" \"b\" } }");
  // Assigning a part of a value to the value itself.
  assigned = (*assigned.Vvval)[1];
  // This works because operator= copies `other` into a temporary before it clears this value's
  // list, which holds `other`.
  EXPECT_EQ(assigned.ToString(), "{ \"a\" \"b\" }");

  int target = 0;
  // A VOID pointer is shared rather than copied, and its copy is not owned, so neither Val frees
  // it.
  Val pointer(static_cast<void*>(&target));
  Val pointer_copy(pointer);
  EXPECT_EQ(pointer_copy.pval, &target);
  EXPECT_FALSE(pointer_copy.owned);
}

// A FEATS copy allocates a fresh TreeMap and deep-copies into it, so later writes to the original
// map do not show in the copy.
TEST(ValTest, FeatsCopyIsDeep) {
  TreeMap* nested = new TreeMap;
  nested->set_val("k", new Val("v"));
  Val source(nested, true);
  Val copy(source);
  ASSERT_EQ(copy.type, Val::FEATS);
  EXPECT_TRUE(copy.owned);
  ASSERT_NE(copy.tmval, nested);
  nested->set_val("k", new Val("changed"));
  EXPECT_EQ(copy.tmval->ToString(), "k \"v\" ; ");
}

// Clear deletes only owned payloads. Here it just resets the type and zeroes the payload field,
// which nulls sval.
TEST(ValTest, ClearingANonOwnedValueOnlyForgetsIt) {
  std::string text = "kept";
  Val borrowed;
  borrowed.type = Val::STRING;
  borrowed.sval = &text;
  borrowed.owned = false;
  borrowed.Clear();
  EXPECT_EQ(borrowed.type, Val::UNSET);
  EXPECT_EQ(borrowed.sval, nullptr);
  EXPECT_EQ(text, "kept");
}

// flag is true only for a BOOL holding true. An int 1, the string "true", a missing key, a map
// entry or a path through an atom all give false.
TEST(TreeMapTest, ContainsAndFlag) {
  TreeMap map;
  map.set_val("on", new Val(true));
  map.set_val("off", new Val(false));
  map.set_val("one", new Val(1));
  map.set_val("word", new Val("true"));
  map.add("a")->set_val("b", new Val(true));
  const struct {
    const char* path;
    bool flag;
  } cases[] = {{"on", true},    {"off", false},     {"one", false},
               {"word", false}, {"missing", false}, {"a.b", true},
               {"a.c", false},  {"one.b", false},   {"a", false}};
  LogCapture log;
  // None of these lookups logs, even for missing paths or for paths that run through an atom.
  for (const auto& c : cases) EXPECT_EQ(map.flag(c.path), c.flag) << c.path;
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_TRUE(map.dot_contains("a.b"));
  // contains takes a flat key only: a dotted key returns false and logs an error.
  EXPECT_FALSE(map.contains("a.b"));
  EXPECT_FALSE(map.dot_contains("one.b"));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Dots are not supported in contains ('a.b')!"));
}

// set_val deletes the value it replaces, except when it is handed the very pointer already stored.
// erase removes the entry without deleting its value.
TEST(TreeMapTest, SetValReplacesAndEraseKeeps) {
  TreeMap map;
  map.set_val("k", new Val("first"));
  map.set_val("k", new Val("second"));  // The first is deleted (LSan).
  Val* kept = map["k"];
  map.set_val("k", kept);  // Storing the stored value again keeps it.
  EXPECT_EQ(map["k"]->ToString(), "\"second\"");
  map.erase("k");
  EXPECT_FALSE(map.contains("k"));
  EXPECT_EQ(kept->ToString(), "\"second\"");  // Not deleted (ASan).
  // After erase the caller owns `kept` and must free it.
  delete kept;

  // set_val stores "a.b" as one literal key. dot_contains splits on dots, looks for a nested "a",
  // and so misses it.
  map.set_val("a.b", new Val(1));
  EXPECT_TRUE(map.contains("a") == false);
  EXPECT_FALSE(map.dot_contains("a.b"));
  EXPECT_EQ(map.table()->count("a.b"), 1u);
}

// IOParsePath creates an owned nested map for each dotted segment. Setting a shorter prefix then
// replaces the nested map with the atom, so only "a.b 2" remains.
TEST(TreeMapTest, IOParsePath) {
  TreeMap map;
  EXPECT_TRUE(map.IOParsePath("a.b.c", new Val(1)));
  EXPECT_TRUE(map.dot_contains("a.b.c"));
  EXPECT_TRUE(map["a"]->owned);
  EXPECT_TRUE(map["a"]->tmval->owned());
  EXPECT_TRUE(map.IOParsePath("a.b", new Val(2)));
  // ToString flattens nested maps into dotted keys, each written as "path value ; ".
  EXPECT_EQ(map.ToString(), "a.b 2 ; ");

  map.set_val("x", new Val(5));
  Val value(7);
  LogCapture log;
  // A path that runs through an atom fails, logs the error and leaves the map unchanged.
  EXPECT_FALSE(map.IOParsePath("x.y", &value));
  EXPECT_THAT(
      log.Summary(),
      ElementsAre("4 Tried to access atomic value as a feature: \"x\""));
  EXPECT_EQ(map.ToString(), "a.b 2 ; x 5 ; ");
}

// add returns the existing nested map when the key is already a map, and null when the key holds
// an atom. Each failed lookup logs once.
TEST(TreeMapTest, DotValAndAdd) {
  TreeMap map;
  TreeMap* nested = map.add("n");
  EXPECT_EQ(map.add("n"), nested);
  nested->set_val("v", new Val(3));
  map.set_val("atom", new Val(1));
  EXPECT_EQ(map.dot_val("n.v")->ival, 3);
  LogCapture log;
  EXPECT_EQ(map.dot_val("missing"), nullptr);
  EXPECT_EQ(map.dot_val("n.missing"), nullptr);
  EXPECT_EQ(map.dot_val("atom.x"), nullptr);
  EXPECT_EQ(map.add("atom"), nullptr);
  EXPECT_THAT(
      log.Summary(),
      ElementsAre("4 Feature 'missing' not defined",
                  "4 Feature 'missing' not defined",
                  "4 Tried to access atomic value as a feature: \"atom\"",
                  "4 Tried to access atomic value as a feature: \"atom\""));
}

// Printing the numeric level in front of the message lets the death-test patterns match prefixes
// like "5 ".
void LogToStderr(LogLevel level, const char*, const char* message) {
  fprintf(stderr, "%d %s\n", static_cast<int>(level), message);
}

// operator[] on a missing key is fatal for both const and non-const maps. dot_val on a missing
// first segment logs at level 4 before the fatal level-5 message. The callback is installed inside
// each death statement so that it is set in the process that runs the statement.
TEST(TreeMapDeathTest, MissingKeysThroughTheIndexAreFatal) {
  TreeMap map;
  map.add("n");
  const TreeMap& constant = map;
  EXPECT_DEATH(
      {
        Logger::Instance().SetCallback(LogToStderr);
        map["x"];
      },
      "5 .*Feature 'x' not defined!");
  EXPECT_DEATH(
      {
        Logger::Instance().SetCallback(LogToStderr);
        constant["x"];
      },
      "5 .*Feature 'x' not defined!");
  EXPECT_DEATH(
      {
        Logger::Instance().SetCallback(LogToStderr);
        map.dot_val("y.z");
      },
      "4 .*Feature 'y' not defined\n5 .*Feature 'y' not defined!");
}

// Merge copies src into dst. A src atom overrides a dst atom, nested maps merge key by key, a src
// map replaces a dst atom ("m"), and keys only dst has are kept.
TEST(TreeMapTest, MergeCombinesNestedMaps) {
  TreeMap src;
  src.set_val("x", new Val(1));
  src.add("n")->set_val("p", new Val(2));
  TreeMap dst;
  dst.set_val("x", new Val(5));
  dst.set_val("y", new Val(6));
  dst.add("n")->set_val("q", new Val(3));
  dst.set_val("m", new Val(4));
  src.add("m")->set_val("r", new Val(8));  // A map wins over an atom.
  dst.Merge(src);
  EXPECT_EQ(dst.ToString(), "m.r 8 ; n.p 2 ; n.q 3 ; x 1 ; y 6 ; ");
  // Merged entries are copies, not pointers shared with src.
  EXPECT_NE(dst["x"], src["x"]);
  EXPECT_NE(dst["n"]->tmval, src["n"]->tmval);
  EXPECT_EQ(src.ToString(), "m.r 8 ; n.p 2 ; x 1 ; ");
  // Merging a map into itself leaves its content unchanged.
  dst.Merge(dst);
  EXPECT_EQ(dst.ToString(), "m.r 8 ; n.p 2 ; n.q 3 ; x 1 ; y 6 ; ");
}

// A TreeMap built from another is a non-owning view of the same table. Writes through the view
// reach the source, Merge and clear through the view are refused with an error, and destroying the
// view leaves the source intact.
TEST(TreeMapTest, ViewsShareAndDoNotOwn) {
  TreeMap source;
  source.set_val("k", new Val(1));
  {
    TreeMap view(source);
    EXPECT_FALSE(view.owned());
    view.set_val("w", new Val(2));
    TreeMap other;
    other.set_val("z", new Val(3));
    LogCapture log;
    view.Merge(other);
    view.clear();
    EXPECT_THAT(log.Summary(),
                ElementsAre("4 Cannot merge into unowned features",
                            "4 Attempted to clear an unowned feature"));
  }
  // The "w" written through the view shows in the source, so the two share one table.
  EXPECT_EQ(source.ToString(), "k 1 ; w 2 ; ");
  source.clear();
  EXPECT_EQ(source.ToString(), "");
}

// DeepCopy works only into an empty map; a non-empty target logs an error and keeps its content.
// Later changes to the source do not reach the copy.
TEST(TreeMapTest, DeepCopy) {
  TreeMap source;
  source.add("n")->add("deeper")->set_val("v", new Val("x"));
  source.set_val("list", new Val(std::vector<int32_t>{1, 2}));

  TreeMap full;
  full.set_val("old", new Val(1));
  LogCapture log;
  full.DeepCopy(source);
  EXPECT_THAT(log.Summary(), ElementsAre("4 Cannot use deepcopy to append"));
  EXPECT_EQ(full.ToString(), "old 1 ; ");

  TreeMap copy;
  copy.DeepCopy(source);
  EXPECT_TRUE(copy.owned());
  const std::string text = "list { 1 2 } ; n.deeper.v \"x\" ; ";
  EXPECT_EQ(copy.ToString(), text);
  source.dot_val("n.deeper")->tmval->set_val("v", new Val("changed"));
  source["list"]->ivval->push_back(3);
  EXPECT_EQ(copy.ToString(), text);

  // The usual way to give an item its own copy of a nested map.
  TreeMap item;
  // add followed by DeepCopy gives the nested map its own content, so clearing the source
  // afterwards leaves the item intact.
  item.add("params")->DeepCopy(source);
  source.clear();
  EXPECT_EQ(item.ToString(),
            "params.list { 1 2 3 } ; params.n.deeper.v \"changed\" ; ");

  // A view becomes an owned copy; its source keeps its own table.
  TreeMap empty;
  // A view that deep-copies becomes owned with a table of its own, while the map it viewed stays
  // empty.
  TreeMap view(empty);
  view.DeepCopy(copy);
  EXPECT_TRUE(view.owned());
  EXPECT_EQ(view.ToString(), text);
  EXPECT_EQ(empty.ToString(), "");
  TreeMap self;
  // A map deep-copying itself while empty stays empty.
  self.DeepCopy(self);
  EXPECT_EQ(self.ToString(), "");
}

TEST(TreeMapUtilsTest, CheckMultipleKeys) {
  TreeMap map;
  map.set_val("a", new Val(1));
  map.add("b")->set_val("x", new Val(1));
  LogCapture log;
  EXPECT_TRUE(tree_map_utils::check_multiple_keys(map, "a b.x"));
  // Every missing path is reported, not just the first. The doubled blank adds no message.
  EXPECT_FALSE(tree_map_utils::check_multiple_keys(map, "a  b.c d"));
  EXPECT_THAT(log.Summary(),
              ElementsAre("4 Params does not contain 'b.c' definition\n",
                          "4 Params does not contain 'd' definition\n"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
