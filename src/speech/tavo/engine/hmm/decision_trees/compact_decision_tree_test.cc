/*
 * Tests compile small and random regular registries into compact ones and check bit strings and
 * values, question numbering, lookups, compile limits, Validate and agreement with the regular
 * trees. Saved blocks are loaded back through every resource kind and must save back unchanged;
 * damaged, truncated and mis-sized blocks must be refused with an error line or answer without
 * crashing. AddStream parses HTS text for one stream, Bits and Values read a compact tree's
 * arrays, and SaveBlock writes a registry's block to bytes.
 */
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_checker.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/tree_agreement_for_test.h"
#include "strings/stringprintf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Reads stream bodies into a registry.
void AddStream(ModelType stream, const std::string& body,
               RegularDecisionTreeRegistry* registry) {
  TestResource resource(body, ResourceKind::kMapped);
  auto* set = new RegularDecisionTreeSet;
  // The ASSERT returns only from this helper; the calling test goes on and fails at its later
  // checks.
  ASSERT_TRUE(LoadHts(resource.get(), "", set)) << body;
  registry->Replace(stream, set);
}

std::vector<bool> Bits(const CompactDecisionTree& tree) {
  std::vector<bool> bits;
  for (uint32_t p = 0; p < tree.num_bits(); ++p) bits.push_back(tree.bit(p));
  return bits;
}

std::vector<int> Values(const CompactDecisionTree& tree) {
  std::vector<int> values;
  for (uint32_t i = 0; i < tree.num_values(); ++i) {
    values.push_back(tree.value(i));
  }
  return values;
}

std::string SaveBlock(const CompactDecisionTreeRegistry& registry) {
  bool ok = false;
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return registry.Save(file, {}); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

TEST(CompactDecisionTreeTest, SingleLeafAndOneQuestion) {
  RegularDecisionTreeRegistry regular;
  AddStream(DUR, "{*}[2] \"dur_s2_7\"", &regular);
  AddStream(MCP,
            "QS Other { \"x\" }\nQS C-a { \"*-a+*\" }\n"
            "{*}[2] {\n 0 C-a \"mcp_s2_3\" \"mcp_s2_2\"\n}",
            &regular);
  CompactDecisionTreeRegistry compact;
  ASSERT_TRUE(compact.Compile(regular));
  const CompactDecisionTree& leaf = compact.at(DUR)->trees_[0];
  // A lone leaf: the root bit and its two empty child slots.
  EXPECT_EQ(Bits(leaf), (std::vector<bool>{1, 0, 0}));
  EXPECT_THAT(Values(leaf), ElementsAre(7));
  const CompactDecisionTree& one = compact.at(MCP)->trees_[0];
  // Root, its two leaves, then four empty slots for the leaves' children; values in breadth-first
  // order are question 0, yes leaf 2 and no leaf 3, since an HTS line lists the no answer before
  // the yes answer.
  EXPECT_EQ(Bits(one), (std::vector<bool>{1, 1, 1, 0, 0, 0, 0}));
  // Questions are numbered from the last defined: C-a is 0.
  EXPECT_THAT(Values(one), ElementsAre(0, 2, 3));
  std::string name;
  EXPECT_TRUE(compact.compiler_data()->LookupQuestionCompactName("C-a", name));
  EXPECT_EQ(name, "0");
  EXPECT_FALSE(compact.compiler_data()->LookupQuestionCompactName("No", name));

  unsigned short pdf = 0;
  ASSERT_TRUE(compact.at(DUR)->FindPdfId(compact, "anything", 0, pdf));
  EXPECT_EQ(pdf, 7);
  // The centre phone a matches "*-a+*", giving the yes leaf, 2; with o it is the no leaf, 3.
  ASSERT_TRUE(compact.at(MCP)->FindPdfId(compact, "^m-a+s=", 0, pdf));
  EXPECT_EQ(pdf, 2);
  ASSERT_TRUE(compact.at(MCP)->FindPdfId(compact, "^m-o+s=", 0, pdf));
  EXPECT_EQ(pdf, 3);
  LogCapture log;
  // The set holds one tree, so state 1 is out of range and logs one error line.
  EXPECT_FALSE(compact.at(MCP)->FindPdfId(compact, "^m-o+s=", 1, pdf));
  EXPECT_THAT(LogTexts(log, Error),
              ElementsAre("[hmm decision tree] Invalid state ID 1 (models "
                          "have 1 states)"));
}

// A regular tree of one question whose leaves carry `yes` and `no`.
RegularDecisionTreeRegistry* OneQuestionRegistry(int yes, int no) {
  // Built by hand so that any leaf id, 0 included, reaches MakeFromRegular; the tree sits in
  // stream LF0, which the error line prints as 3.
  auto* registry = new RegularDecisionTreeRegistry;
  auto* set = new RegularDecisionTreeSet;
  auto* question = new PattMatchQuestion("Q", {"*"});
  set->questions_.push_back(question);
  auto* tree = new RegularDecisionTree;
  auto* root = new RegularTreeNode;
  root->question_ = question;
  auto* yes_leaf = new RegularTreeNode;
  yes_leaf->pdf_id_ = yes;
  auto* no_leaf = new RegularTreeNode;
  no_leaf->pdf_id_ = no;
  root->left_ = yes_leaf;
  root->right_ = no_leaf;
  tree->root_ = root;
  set->trees_.push_back(tree);
  registry->Replace(LF0, set);
  return registry;
}

TEST(CompactDecisionTreeTest, RefusesWhatTheBlockCannotHold) {
  struct Case {
    int yes;
    int no;
    bool ok;
    const char* message;
  };
  // 65533 is the largest PDF id accepted; 0 and 65534 are refused with the compiler's line
  // followed by Compile's.
  const Case cases[] = {
      {1, 65533, true, nullptr},
      {0, 2, false, "[hmm decision tree] Invalid PDF for a leaf node"},
      {1, 65534, false,
       "[hmm decision tree] PDF ID is too large. Use a bigger type for nodes"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<RegularDecisionTreeRegistry> regular(
        OneQuestionRegistry(c.yes, c.no));
    LogCapture log;
    CompactDecisionTreeRegistry compact;
    EXPECT_EQ(compact.Compile(*regular), c.ok) << c.no;
    if (!c.ok) {
      EXPECT_THAT(LogTexts(log, Error),
                  ElementsAre(c.message,
                              "Failed to compile tree for state 0 of stream "
                              "3"));
      // A failed compile leaves no compiler data behind.
      EXPECT_EQ(compact.compiler_data(), nullptr);
    }
  }
}

TEST(CompactDecisionTreeTest, ValidateRefusesAnotherTree) {
  RegularDecisionTreeRegistry regular;
  AddStream(MCP,
            "QS A { \"*a*\" }\nQS B { \"*b*\" }\n"
            "{*}[2] {\n 0 A \"m_1\" \"m_2\"\n}\n"
            "{*}[3] {\n 0 B \"m_1\" \"m_2\"\n}\n"
            "{*}[4] \"m_1\"\n",
            &regular);
  CompactDecisionTreeRegistry compact;
  ASSERT_TRUE(compact.Compile(regular));
  const auto& trees = regular.at(MCP)->trees_;
  const auto& compiled = compact.at(MCP)->trees_;
  const CompactQuestionCompilerData& data = *compact.compiler_data();
  EXPECT_TRUE(
      CompactDecisionTreeChecker::Validate(*trees[0], compiled[0], data));
  LogCapture log;
  // Questions are numbered from the last defined, so B is 0 and A is 1: compiled[0] dumps "NODE1
  // LEAF2 LEAF1 " while trees[1] dumps "NODE0 LEAF2 LEAF1 ", although the counts match.
  EXPECT_FALSE(
      CompactDecisionTreeChecker::Validate(*trees[1], compiled[0], data));
  // A single leaf against three compiled nodes fails on the count before any dump is made.
  EXPECT_FALSE(
      CompactDecisionTreeChecker::Validate(*trees[2], compiled[0], data));
  EXPECT_THAT(LogTexts(log, Error),
              ElementsAre("Structural mismatch!",
                          "[hmm decision tree] Validation failed!",
                          "Number of nodes mismatch (1 <==> 3)"));
}

TEST(CompactDecisionTreeTest, QuestionLimits) {
  struct Case {
    const char* name;
    std::string dur;
    std::string mcp;
    const char* message;
  };
  const std::string tree = "{*}[2] { 0 Q \"a_1\" \"a_2\" }";
  std::string many_patterns = "QS Q {";
  // 256 patterns, one more than a compact question holds.
  for (int i = 0; i < 256; ++i) many_patterns += StringPrintf(" \"p%d\"", i);
  many_patterns += " }\n";
  const Case cases[] = {
      {"254 bytes", "QS Q { \"" + std::string(254, 'a') + "\" }\n" + tree, tree,
       nullptr},
      {"255 bytes", "QS Q { \"" + std::string(255, 'a') + "\" }\n" + tree,
       "QS Q { \"" + std::string(255, 'a') + "\" }\n" + tree,
       "String is too long (> 254 bytes)"},
      {"namesakes alike", "QS Q { \"*a*\" }\n" + tree,
       "QS Q { \"*a*\" }\n" + tree, nullptr},
      {"namesakes differ", "QS Q { \"*a*\" }\n" + tree,
       "QS Q { \"*b*\" }\n" + tree,
       "Questions named \"Q\" differ between streams"},
      {"256 patterns", many_patterns + tree, "QS Q { \"x\" }\n" + tree,
       "Question \"Q\" has 256 patterns (at most 255 fit)"},
  };
  for (const Case& c : cases) {
    RegularDecisionTreeRegistry regular;
    AddStream(DUR, c.dur, &regular);
    // The 254-byte case compiles DUR alone; every other case adds its MCP stream as well.
    if (c.message != nullptr || c.mcp != tree) AddStream(MCP, c.mcp, &regular);
    LogCapture log;
    CompactDecisionTreeRegistry compact;
    EXPECT_EQ(compact.Compile(regular), c.message == nullptr) << c.name;
    if (c.message != nullptr) {
      // Assemble's own line comes first, then Compile's.
      EXPECT_THAT(LogTexts(log, Error),
                  ElementsAre(c.message, "Failed to compile questions!"))
          << c.name;
    }
  }
}

// Random trees over labels "^L-C+R=" with questions on the three phones.
struct RandomVoice {
  RegularDecisionTreeRegistry regular;
  std::vector<std::string> labels;
};

void MakeRandomVoice(unsigned int seed, RandomVoice* voice) {
  std::mt19937 random(seed);
  const char* phones[] = {"sil", "a", "e", "m", "s"};
  std::string questions;
  std::vector<std::string> names;
  for (const char* phone : phones) {
    // Five phones with three questions each, 15 in all; each right-phone question has two
    // patterns.
    questions += StringPrintf("QS L-%s { \"^%s-*\" }\n", phone, phone);
    questions += StringPrintf("QS C-%s { \"*-%s+*\" }\n", phone, phone);
    questions += StringPrintf("QS R-%s { \"*+%s=*\",\"*+%s=?\" }\n", phone,
                              phone, phone);
    names.push_back(std::string("L-") + phone);
    names.push_back(std::string("C-") + phone);
    names.push_back(std::string("R-") + phone);
  }
  for (ModelType stream : {DUR, MCP, LF0}) {
    std::string body = questions;
    const int trees = stream == DUR ? 1 : 5;
    for (int t = 0; t < trees; ++t) {
      body += StringPrintf("{*}[%d] {\n", t + 2);
      int next_id = -1;
      int pending = 1;
      int line = 0;
      std::vector<int> ids = {0};
      // Lines are written breadth-first: ids lists internal nodes in order, pending counts those
      // without a line yet and line those written. A child becomes a new internal node, numbered
      // -1, -2 and so on, on a coin flip while pending plus line is under 30, so a tree has at
      // most 30 internal nodes; other children are leaves with PDF ids 1 to 50. The no child is
      // drawn and written before the yes child.
      for (size_t i = 0; i < ids.size(); ++i, --pending) {
        auto child = [&]() {
          if (pending + line < 30 && random() % 2 == 0) {
            ids.push_back(next_id);
            ++pending;
            return std::to_string(next_id--);
          }
          return StringPrintf("\"x_s%d_%d\"", t + 2,
                              static_cast<int>(random() % 50) + 1);
        };
        const std::string no = child();
        const std::string yes = child();
        body += StringPrintf("%d %s %s %s\n", ids[i],
                             names[random() % names.size()].c_str(), no.c_str(),
                             yes.c_str());
        ++line;
      }
      body += "}\n";
    }
    AddStream(stream, body, &voice->regular);
  }
  // Every left, centre and right triple: 5 × 5 × 5 = 125 labels.
  for (const char* left : phones) {
    for (const char* centre : phones) {
      for (const char* right : phones) {
        voice->labels.push_back(
            StringPrintf("^%s-%s+%s=/a:1:", left, centre, right));
      }
    }
  }
}

TEST(CompactDecisionTreeTest, AgreesWithRegularTreesAndRoundTrips) {
  for (unsigned int seed = 1; seed <= 3; ++seed) {
    RandomVoice voice;
    MakeRandomVoice(seed, &voice);
    CompactDecisionTreeRegistry compact;
    ASSERT_TRUE(compact.Compile(voice.regular));
    ExpectSameAnswers(voice.regular, compact, voice.labels);

    const std::string block = SaveBlock(compact);
    // Blocks are padded to a multiple of four bytes.
    ASSERT_EQ(block.size() % 4, 0u);
    for (ResourceKind kind : kAllResourceKinds) {
      // Something after the block must be left where the reader stops.
      TestResource resource(block + "NEXT", kind);
      CompactDecisionTreeRegistry loaded;
      ASSERT_TRUE(loaded.Load(resource.get(), {})) << ResourceKindName(kind);
      // The reader must stop after the padding, right where "NEXT" starts.
      EXPECT_EQ(resource.get()->Tell(), static_cast<int64_t>(block.size()));
      ExpectSameAnswers(voice.regular, loaded, voice.labels);
      // Saving what was loaded must give the same bytes.
      EXPECT_EQ(SaveBlock(loaded), block) << ResourceKindName(kind);
    }
  }
}

TEST(CompactDecisionTreeTest, IntegrityMessage) {
  RegularDecisionTreeRegistry regular;
  AddStream(DUR, "{*}[2] \"dur_s2_7\"", &regular);
  CompactDecisionTreeRegistry compact;
  ASSERT_TRUE(compact.Compile(regular));
  std::string block = SaveBlock(compact);
  // A size field 4 bytes too large; "MORE" supplies those bytes, so they can be read and the
  // failure comes from the final size check with 4 bytes left unread.
  const uint32_t wrong =
      LoadUnaligned<uint32_t>(reinterpret_cast<const uint8_t*>(block.data())) +
      4;
  memcpy(&block[0], &wrong, 4);
  block += "MORE";
  for (ResourceKind kind : kAllResourceKinds) {
    LogCapture log;
    TestResource resource(block, kind);
    CompactDecisionTreeRegistry loaded;
    EXPECT_FALSE(loaded.Load(resource.get(), {}));
    EXPECT_THAT(LogTexts(log, Error),
                Contains(StringPrintf("[hmm decision tree] Integrity check "
                                      "failed: Encoding size is %u bytes, but "
                                      "read %u bytes.",
                                      wrong, wrong - 4)));
  }
}

TEST(CompactDecisionTreeTest, DamagedBlocksFailWithoutCrashing) {
  RandomVoice voice;
  MakeRandomVoice(9, &voice);
  CompactDecisionTreeRegistry compact;
  ASSERT_TRUE(compact.Compile(voice.regular));
  const std::string block = SaveBlock(compact);
  std::mt19937 random(5);
  int refused = 0;
  // Every third trial truncates the block to a random shorter length, possibly empty; the others
  // flip 1 to 4 random bytes, each XOR nonzero so the byte changes. Resource kinds take turns.
  for (int trial = 0; trial < 300; ++trial) {
    std::string damaged = block;
    if (trial % 3 == 0) {
      damaged.resize(random() % block.size());
    } else {
      for (int i = 0; i < 1 + trial % 4; ++i) {
        damaged[random() % damaged.size()] ^=
            static_cast<char>(1 + random() % 255);
      }
    }
    const ResourceKind kind = kAllResourceKinds[trial % 3];
    LogCapture log;
    TestResource resource(damaged, kind);
    CompactDecisionTreeRegistry loaded;
    if (!loaded.Load(resource.get(), {})) {
      ++refused;
      // A refused block must log why.
      EXPECT_FALSE(LogTexts(log, Error).empty());
      continue;
    }
    // What loads must answer without leaving its arrays.
    for (const auto& entry : loaded) {
      for (unsigned short s = 0; s < entry.second->trees_.size(); ++s) {
        unsigned short pdf = 0;
        // The result is ignored: damage may make the lookup fail.
        entry.second->FindPdfId(loaded, voice.labels[trial % 125], s, pdf);
      }
    }
  }
  // More than half of the 300 damaged blocks must be refused.
  EXPECT_GT(refused, 150);
}

// A tree count from the block is checked against the bytes left in the block
// before room is made for the trees: a short block claiming thousands of
// trees is refused at once, without allocating for them.
TEST(CompactDecisionTreeTest, TreeCountBeyondTheBlockIsRefused) {
  RegularDecisionTreeRegistry regular;
  AddStream(DUR, "{*}[2] \"dur_s2_7\"", &regular);
  CompactDecisionTreeRegistry compact;
  ASSERT_TRUE(compact.Compile(regular));
  const std::string block = SaveBlock(compact);
  // Size, no strings, no questions, one stream, its kind, its tree count.
  constexpr size_t kCountAt = 4 + 2 + 2 + 1 + 1;
  // Guards the offset: the single-leaf block must hold a tree count of 1 there.
  ASSERT_EQ(LoadUnaligned<uint16_t>(
                reinterpret_cast<const uint8_t*>(block.data()) + kCountAt),
            1u);
  // Bytes after the count field up to the end of the block: the size field's value plus its own 4
  // bytes, less the count's offset and width.
  const uint32_t left = static_cast<uint32_t>(
      LoadUnaligned<uint32_t>(reinterpret_cast<const uint8_t*>(block.data())) +
      4 - kCountAt - 2);
  // One tree fits; the test expects 2 trees to be refused already, so fewer than 2 × 30 = 60 bytes
  // remain, and 65535 would need nearly 2 MB.
  for (const uint16_t count : {uint16_t{1}, uint16_t{2}, uint16_t{65535}}) {
    std::string damaged = block;
    memcpy(&damaged[kCountAt], &count, 2);
    for (ResourceKind kind : kAllResourceKinds) {
      LogCapture log;
      TestResource resource(damaged, kind);
      CompactDecisionTreeRegistry loaded;
      EXPECT_EQ(loaded.Load(resource.get(), {}), count == 1) << count;
      if (count == 1) continue;
      // The message names the same bytes left for every resource kind.
      EXPECT_THAT(LogTexts(log, Error),
                  ElementsAre(StringPrintf("%u trees cannot fit in the %u "
                                           "bytes left of the block",
                                           count, left)))
          << ResourceKindName(kind);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
