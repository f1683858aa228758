/*
 * Checks how LinguisticUtterance::FromVal turns a ling_utt::Val message into a stored Val inside a
 * TreeMap, and how FromTreeMap does the same for each entry in turn. Messages are built from
 * protobuf text through ParseVal and converted into a fresh target map. The test then looks at the
 * returned pointer, the entry stored under the message's name, the logged error lines, and what
 * the map still holds after a refusal.
 */
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;

// A text that does not parse is recorded as a test failure naming the text; the message is
// returned either way.
ling_utt::Val ParseVal(const std::string& text) {
  ling_utt::Val message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message))
      << text;
  return message;
}

TEST(FromValTest, ConvertsEachPayloadKind) {
  struct Case {
    const char* message;
    int type;
    std::string text;  // The stored value's parameter text.
  };
  // Each case sets exactly one payload field. An empty text skips the ToString comparison for the
  // list kinds, and the float case compares against Val's own formatting of 0.5, so float printing
  // is not fixed here.
  const Case cases[] = {
      {"name: 'v' sval: 'abc'", Val::STRING, "\"abc\""},
      {"name: 'v' ival: -1", Val::INT, "-1"},
      {"name: 'v' ival: 2147483647", Val::INT, "2147483647"},
      {"name: 'v' bval: true", Val::BOOL, "true"},
      {"name: 'v' bval: false", Val::BOOL, "false"},
      {"name: 'v' fval: 0.5", Val::FLOAT, Val(0.5f).ToString()},
      {"name: 'v' svval: 'a' svval: 'b'", Val::STRING_LIST, ""},
      {"name: 'v' fvval: 1.5 fvval: 2", Val::FLOAT_LIST, ""},
      {"name: 'v' ivval: 3 ivval: -4", Val::INT_LIST, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TreeMap target;
    const Val* value =
        LinguisticUtterance::FromVal(ParseVal(c.message), &target);
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(target.contains("v"));
    // The returned pointer is the very Val stored under the message's name.
    EXPECT_EQ(target["v"], value);
    EXPECT_EQ(value->type, c.type);
    if (!c.text.empty()) {
      EXPECT_EQ(value->ToString(), c.text);
    }
  }
  // The list cases above check only the type, so the elements and the int64 scalar are checked
  // here directly.
  TreeMap target;
  const Val* ints = LinguisticUtterance::FromVal(
      ParseVal("name: 'v' ivval: 3 ivval: -4"), &target);
  EXPECT_THAT(*ints->ivval, ElementsAre(3, -4));
  EXPECT_EQ(
      LinguisticUtterance::FromVal(ParseVal("name: 'v' ival: -1"), &target)
          ->ival,
      int64_t{-1});
}

TEST(FromValTest, RefusesNoPayloadOrSeveral) {
  struct Case {
    const char* message;
    std::vector<std::string> log;
  };
  // The first three cases are refused with no log line: two payloads, none, and two list payloads.
  // An empty name logs the name error, a nested map entry without a payload logs the Treemap
  // error, and a list element with an empty name logs both, name error first.
  const Case cases[] = {
      {"name: 'v' sval: 'a' ival: 1", {}},
      {"name: 'v'", {}},
      {"name: 'v' svval: 'a' fvval: 1", {}},
      {"name: '' sval: 'a'", {"4 Error reading name of value."}},
      {"name: 'v' tmval { name: 'a' }",
       {"4 Error creating Value in Treemap val."}},
      {"name: 'v' Vvval { name: '' ival: 1 }",
       {"4 Error reading name of value.",
        "4 Error creating Value in Treemap val."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TreeMap target;
    // A value stored beforehand must survive each refusal, so a failed conversion neither clears
    // the target nor adds "v".
    target.set_val("keep", new Val(int64_t{5}));
    LogCapture capture;
    EXPECT_EQ(LinguisticUtterance::FromVal(ParseVal(c.message), &target),
              nullptr);
    EXPECT_EQ(capture.Summary(), c.log);
    EXPECT_FALSE(target.contains("v"));
    EXPECT_TRUE(target.contains("keep"));
  }
}

TEST(FromValTest, NestedMapsAndValueLists) {
  TreeMap target;
  const Val* map = LinguisticUtterance::FromVal(
      ParseVal("name: 'm' tmval { name: 'one' ival: 1 } "
               "tmval { name: 's' sval: 'text' }"),
      &target);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->type, Val::FEATS);
  const TreeMap& nested = *map->tmval;
  EXPECT_EQ(nested["one"]->type, Val::INT);
  EXPECT_EQ(nested["one"]->ival, 1);
  EXPECT_EQ(*nested["s"]->sval, "text");
  EXPECT_FALSE(target.contains("one"));  // Only inside the nested map.

  // Elements of a value list keep their own payload kinds: here a float and a string list.
  const Val* list = LinguisticUtterance::FromVal(
      ParseVal("name: 'l' Vvval { name: 'x' fval: 2 } "
               "Vvval { name: 'y' svval: 'p' svval: 'q' }"),
      &target);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->type, Val::VAL_LIST);
  ASSERT_EQ(list->Vvval->size(), 2u);
  EXPECT_EQ((*list->Vvval)[0].fval, 2.0f);
  EXPECT_THAT(*(*list->Vvval)[1].svval, ElementsAre("p", "q"));
  // Each element is stored under its own name too, independently.
  EXPECT_EQ(target["x"]->fval, 2.0f);
  EXPECT_NE(target["y"]->svval, (*list->Vvval)[1].svval);

  // A later value of the same name replaces the earlier one.
  LinguisticUtterance::FromVal(ParseVal("name: 'm' bval: true"), &target);
  EXPECT_EQ(target["m"]->type, Val::BOOL);
}

TEST(FromValTest, DeepNestingAtTheParserLimit) {
  // The wire parser accepts about 100 levels; build that deep a message.
  ling_utt::Val message;
  ling_utt::Val* level = &message;
  for (int depth = 0; depth < 99; ++depth) {
    level->set_name("d" + std::to_string(depth));
    level = level->add_tmval();
  }
  level->set_name("leaf");
  level->set_ival(7);
  ling_utt::Val parsed;
  // If the serialized message cannot be parsed back at this depth, the built message itself is
  // converted, so FromVal is still exercised at full depth.
  const bool parsed_ok = parsed.ParseFromString(message.SerializeAsString());
  TreeMap target;
  const Val* value =
      LinguisticUtterance::FromVal(parsed_ok ? parsed : message, &target);
  ASSERT_NE(value, nullptr);
  const TreeMap* map = value->tmval;
  // value->tmval already holds d1, so walking from d1 through d98 reaches the map that holds
  // "leaf": 99 named levels plus the leaf make 100 messages.
  for (int depth = 1; depth < 99; ++depth) {
    map = (*map)["d" + std::to_string(depth)]->tmval;
  }
  EXPECT_EQ((*map)["leaf"]->ival, 7);
}

TEST(FromTreeMapTest, KeepsTheValuesBeforeTheFirstBadOne) {
  ling_utt::TreeMap message;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
      "val { name: 'a' ival: 1 } val { name: 'b' } "
      "val { name: 'c' ival: 3 }",
      &message));
  TreeMap target;
  LogCapture capture;
  // Entries convert in order and the first one without a payload stops the run: "a" is stored, "b"
  // is not, and "c" is never reached.
  EXPECT_FALSE(LinguisticUtterance::FromTreeMap(message, &target));
  EXPECT_THAT(capture.Summary(), ElementsAre("4 Error creating Value."));
  EXPECT_TRUE(target.contains("a"));
  EXPECT_FALSE(target.contains("b"));
  EXPECT_FALSE(target.contains("c"));

  // An empty TreeMap message converts successfully; once "b" is removed, every remaining entry
  // converts and "c" gets its value 3.
  EXPECT_TRUE(LinguisticUtterance::FromTreeMap(ling_utt::TreeMap(), &target));
  message.mutable_val()->DeleteSubrange(1, 1);
  EXPECT_TRUE(LinguisticUtterance::FromTreeMap(message, &target));
  EXPECT_EQ(target["c"]->ival, 3);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
