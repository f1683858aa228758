/*
 * Tests for item and stream linking, removal, stream positions and the two timing passes of the
 * utterance, plus the description language of the test utterance builder. The link tests form a
 * table of named lambdas, each run under SCOPED_TRACE with its own local streams, so a failure
 * names its case and no case sees another's state. LogCapture counts or summarises the error lines
 * that the code under test emits while it is alive.
 */
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing_util::BuildUtterance;
using testing_util::CheckLinks;
using testing_util::GetFloats;
using testing_util::Items;
using testing_util::Names;
using testing_util::SetFloats;
using testing_util::SpecMode;

TEST(LinguisticUtteranceTest, ItemLinks) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"three appends link both ways",
       [] {
         LinguisticStream stream;
         // Each Append links after the previous tail, giving a, b, c in order.
         LinguisticItem* a = stream.Append();
         LinguisticItem* b = stream.Append();
         LinguisticItem* c = stream.Append();
         EXPECT_EQ(stream.head(), a);
         EXPECT_EQ(stream.tail(), c);
         EXPECT_EQ(a->prev(), nullptr);
         EXPECT_EQ(a->next(), b);
         EXPECT_EQ(b->prev(), a);
         EXPECT_EQ(b->next(), c);
         EXPECT_EQ(c->prev(), b);
         EXPECT_EQ(c->next(), nullptr);
         EXPECT_EQ(b->stream(), &stream);
         EXPECT_TRUE(b->features().owned());
       }},
      {"first_daughter keeps an existing last daughter",
       [] {
         LinguisticStream parents, daughters;
         LinguisticItem* p = parents.Append();
         LinguisticItem* d0 = daughters.Append();
         LinguisticItem* d1 = daughters.Append();
         // With no last daughter yet, d1 becomes both first and last.
         p->first_daughter(d1);
         EXPECT_EQ(p->last_daughter(), d1);
         // The second call replaces only the first link and gives d0 its parent; d1 remains last.
         p->first_daughter(d0);
         EXPECT_EQ(p->first_daughter(), d0);
         EXPECT_EQ(p->last_daughter(), d1);
         EXPECT_EQ(d0->parent(), p);
       }},
      {"last_daughter sets the parent of the whole run",
       [] {
         LinguisticStream parents, daughters;
         LinguisticItem* p = parents.Append();
         LinguisticItem* d0 = daughters.Append();
         LinguisticItem* d1 = daughters.Append();
         LinguisticItem* d2 = daughters.Append();
         p->first_daughter(d0);
         // The walk from d0 reaches d2, so d1 and d2 both get p as parent.
         p->last_daughter(d2);
         EXPECT_EQ(d1->parent(), p);
         EXPECT_EQ(d2->parent(), p);
         LinguisticItem* q = parents.Append();
         q->last_daughter(d1);  // No first daughter yet: d1 is both.
         EXPECT_EQ(q->first_daughter(), d1);
         // q now owns d1's parent link, although p still lists d1 in its run.
         EXPECT_EQ(d1->parent(), q);
       }},
      {"last_daughter before the first daughter changes nothing",
       [] {
         LinguisticStream parents, daughters;
         LinguisticItem* p = parents.Append();
         LinguisticItem* d0 = daughters.Append();
         LinguisticItem* d1 = daughters.Append();
         LinguisticItem* d2 = daughters.Append();
         p->first_daughter(d1);
         LogCapture capture;
         // d0 precedes d1, so the walk from d1 never reaches it: one error, and nothing changes.
         p->last_daughter(d0);
         EXPECT_EQ(capture.lines().size(), 1u);
         EXPECT_EQ(p->last_daughter(), d1);
         EXPECT_EQ(d0->parent(), nullptr);
         // The self check rejects this, and d2, which does follow d1, is then accepted.
         p->last_daughter(p);
         EXPECT_EQ(p->last_daughter(), d1);
         p->last_daughter(d2);
         EXPECT_EQ(p->last_daughter(), d2);
       }},
      {"Remove of a three-syllable word takes its syllables and segments",
       [] {
         // Three words, five syllables and nine segments and units. Removing hello must leave
         // three words, three syllables and four segments and units, so its three syllables, five
         // segments and their units all go with it.
         auto utt = BuildUtterance("a=one/w+hello/h-e.l-o.u+x/k-s zz/z",
                                   SpecMode::kPhones);
         ASSERT_NE(utt, nullptr);
         LinguisticItem* hello = Items(utt->words())[1];
         LinguisticItem* token = hello->parent();
         hello->Remove();
         EXPECT_EQ(hello->parent(), nullptr);
         EXPECT_EQ(hello->next(), nullptr);
         EXPECT_EQ(hello->prev(), nullptr);
         EXPECT_EQ(hello->first_daughter(), nullptr);
         EXPECT_EQ(hello->last_daughter(), nullptr);
         // Remove leaves the item alive, so the test deletes it.
         delete hello;
         EXPECT_THAT(Names(utt->words()), ElementsAre("one", "x", "zz"));
         EXPECT_THAT(Names(utt->syllables()), ElementsAre("w", "k-s", "z"));
         EXPECT_THAT(Names(utt->segments()), ElementsAre("w", "k", "s", "z"));
         EXPECT_THAT(Names(utt->units()),
                     ElementsAre("w", "k", "s", "z"));
         EXPECT_THAT(Names(utt->tokens()), ElementsAre("a", "zz"));
         // The token's run shrinks from one, hello, x to one, x, so the first daughter's successor
         // is now the last daughter.
         EXPECT_EQ(token->first_daughter()->next(), token->last_daughter());
         // An empty report from CheckLinks means that every link is consistent after the removal.
         EXPECT_EQ(CheckLinks(*utt), "");
       }},
      {"Remove of the first and last items moves head and tail",
       [] {
         auto utt = BuildUtterance("a/x b/y c/z");
         LinguisticItem* a = utt->words().head();
         LinguisticItem* c = utt->words().tail();
         // Removing the head and the tail moves both stream ends, and the segments x and z go with
         // their words.
         a->Remove();
         c->Remove();
         delete a;
         delete c;
         EXPECT_THAT(Names(utt->words()), ElementsAre("b"));
         EXPECT_THAT(Names(utt->segments()), ElementsAre("y"));
         EXPECT_EQ(CheckLinks(*utt), "");
       }},
      {"removing an only daughter nulls both parent links",
       [] {
         auto utt = BuildUtterance("a b");
         LinguisticItem* word = utt->words().head();
         LinguisticItem* token = word->parent();
         // Each token has a single word, so removal takes the only-daughter branch and nulls both
         // of the token's links.
         word->Remove();
         delete word;
         EXPECT_EQ(token->first_daughter(), nullptr);
         EXPECT_EQ(token->last_daughter(), nullptr);
         EXPECT_EQ(CheckLinks(*utt), "");
       }},
      {"Cannot be your own daughter changes nothing",
       [] {
         LinguisticStream stream;
         LinguisticItem* a = stream.Append();
         LinguisticItem* b = stream.Append();
         a->first_daughter(b);
         LogCapture capture;
         // Both setters reject the item itself, giving two identical error lines and leaving a's
         // links untouched.
         a->first_daughter(a);
         a->last_daughter(a);
         EXPECT_THAT(capture.Summary(),
                     ElementsAre("4 Cannot be your own daughter",
                                 "4 Cannot be your own daughter"));
         EXPECT_EQ(a->first_daughter(), b);
         EXPECT_EQ(a->last_daughter(), b);
         EXPECT_EQ(a->parent(), nullptr);
       }},
      {"ToString of two items",
       [] {
         LinguisticStream stream;
         // An empty stream prints as an empty string.
         EXPECT_EQ(stream.ToString(), "");
         stream.Append()->set_val("name", new Val("a"));
         LinguisticItem* b = stream.Append();
         b->set_val("end", new Val(2.5f));
         // Each item's text is followed by its own line feed.
         EXPECT_EQ(stream.ToString(),
                   stream.head()->ToString() + "\n" + b->ToString() + "\n");
         EXPECT_NE(stream.head()->ToString().find("name"), std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

TEST(LinguisticUtteranceTest, StreamsAreAtTheirPositions) {
  // Diphone mode builds units only for segments that have a predecessor: a-b under b and b-c under
  // c.
  auto utt = BuildUtterance("p/a-b | q/c", SpecMode::kDiphones);
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(&utt->stream(1), &utt->tokens());
  EXPECT_EQ(&utt->stream(2), &utt->words());
  EXPECT_EQ(&utt->stream(3), &utt->syllables());
  EXPECT_EQ(&utt->stream(4), &utt->segments());
  EXPECT_EQ(&utt->stream(5), &utt->units());
  EXPECT_EQ(&utt->stream(6), &utt->phrases());
  // Position 0 is never filled by the builder.
  EXPECT_TRUE(utt->stream(0).empty());
  EXPECT_THAT(Names(utt->units()), ElementsAre("a-b", "b-c"));
  // The first diphone hangs under the second segment, not the first.
  EXPECT_EQ(utt->units().head()->parent(), Items(utt->segments())[1]);
  EXPECT_EQ(CheckLinks(*utt), "");
}

TEST(LinguisticUtteranceTest, PhoneTimesFromPhoneSpec) {
  auto utt = BuildUtterance("a/x-y-z", SpecMode::kPhones);
  LinguisticItem* spec = utt->units().head();
  // The integer 1 is read through GetFloat and stored back as the float 1.0.
  spec->set_val("end", new Val(int64_t{1}));  // Integers are read as floats.
  spec->next()->set_val("end", new Val(0.25f));
  LogCapture capture;
  utt->AddPhoneTimesFromPhoneSpec();
  // Only the third unit item lacks "end", so exactly one error is logged.
  EXPECT_EQ(capture.lines().size(), 1u);  // The third item has no "end".
  const std::vector<float> ends = GetFloats(utt->segments(), "end");
  EXPECT_EQ(ends[0], 1.0f);
  EXPECT_EQ(ends[1], 0.25f);
  // Judging by this check, GetFloats reports a segment without "end" as NaN.
  EXPECT_TRUE(std::isnan(ends[2]));
  EXPECT_EQ((*utt->segments().head())["end"]->type, Val::FLOAT);
}

TEST(LinguisticUtteranceTest, PhoneTimesFromDiphones) {
  auto utt = BuildUtterance("a/s0-s1-s2", SpecMode::kDiphones);
  // The mids go on the diphone items under s1 and s2, giving s0 and s1 their ends.
  SetFloats(utt->units(), "mid", {0.10f, 0.25f});
  utt->units().tail()->set_val("end", new Val(0.40f));
  LogCapture capture;
  utt->AddPhoneTimesFromDiphones();
  EXPECT_THAT(capture.lines(), IsEmpty());
  EXPECT_THAT(GetFloats(utt->segments(), "end"),
              ElementsAre(0.10f, 0.25f, 0.40f));
}

TEST(LinguisticUtteranceTest, DiphoneTimesWithUnmetPreconditionsLog) {
  // Under two segments; no diphone item on the last segment; no "mid" and
  // "end" anywhere.
  {
    // A single segment logs once, and an utterance without segments logs once more.
    auto utt = BuildUtterance("a/x", SpecMode::kDiphones);
    LogCapture capture;
    utt->AddPhoneTimesFromDiphones();
    EXPECT_EQ(capture.lines().size(), 1u);
    auto empty = BuildUtterance("a");
    empty->AddPhoneTimesFromDiphones();
    EXPECT_EQ(capture.lines().size(), 2u);
  }
  {
    auto utt = BuildUtterance("a/x-y-z", SpecMode::kDiphones);
    SetFloats(utt->units(), "mid", {0.1f, 0.2f});
    LinguisticItem* last = utt->units().tail();
    // With the diphone under z gone, only x gets an "end" (0.1). The mid 0.2 left with the removed
    // item, and z has nothing to read.
    last->Remove();
    delete last;
    LogCapture capture;
    utt->AddPhoneTimesFromDiphones();
    EXPECT_THAT(capture.Summary(),
                ElementsAre("4 The last segment has no diphone"));
    const std::vector<float> ends = GetFloats(utt->segments(), "end");
    EXPECT_EQ(ends[0], 0.1f);
    EXPECT_TRUE(std::isnan(ends[1]) && std::isnan(ends[2]));
  }
  {
    auto utt = BuildUtterance("a/x-y-z", SpecMode::kDiphones);
    LogCapture capture;
    utt->AddPhoneTimesFromDiphones();
    // No values are set, so both diphone "mid" reads and the final "end" read each log.
    EXPECT_EQ(capture.lines().size(), 3u);  // Two "mid", one "end".
  }
}

TEST(UtteranceBuilderTest, BuildsTheDescribedStructure) {
  // '|' separates phrases, '=' names a token's words, '+' joins words, '.' splits syllables, '-'
  // splits segments, and "'" marks stress.
  auto utt = BuildUtterance("hello/h-e.'l-ou | 2=two/t-u+times/t-ai-m-z");
  ASSERT_NE(utt, nullptr);
  EXPECT_EQ(CheckLinks(*utt), "");
  EXPECT_THAT(Names(utt->phrases()), ElementsAre("phrase", "phrase"));
  EXPECT_THAT(Names(utt->tokens()), ElementsAre("hello", "2"));
  EXPECT_THAT(Names(utt->words()), ElementsAre("hello", "two", "times"));
  EXPECT_THAT(Names(utt->syllables()),
              ElementsAre("h-e", "l-ou", "t-u", "t-ai-m-z"));
  EXPECT_EQ(Items(utt->syllables())[1]->contains("stress"), true);
  EXPECT_EQ(Items(utt->syllables())[0]->contains("stress"), false);
  EXPECT_EQ(Items(utt->tokens())[1]->parent(), utt->phrases().tail());
  EXPECT_EQ(Items(utt->tokens())[1]->last_daughter(), utt->words().tail());
  // Without a SpecMode no unit items are built.
  EXPECT_TRUE(utt->units().empty());

  std::string error;
  // Each malformed description yields null and a non-empty error message.
  for (const char* bad : {"", "a | ", "/x", "a/x..y", "a/x--y", "a/'"}) {
    EXPECT_EQ(BuildUtterance(bad, SpecMode::kNone, &error), nullptr) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
