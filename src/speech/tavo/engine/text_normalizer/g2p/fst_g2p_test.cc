// FstG2P over hand-built word streams, with G2P FSTs made from the test rule
// list and a small combined or compressed voice lexicon.

#include "speech/tavo/engine/text_normalizer/g2p/fst_g2p.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"

namespace speech {
namespace tavo {
namespace {

using nlp_fst::StdArc;
using ::testing::ElementsAre;
using testing_util::AddParentToken;
using testing_util::AddWord;
using testing_util::NewRequest;
using testing_util::ParamsFromText;
using testing_util::WordStrings;

// Under these rules an onset or coda has at most two consonants: a two-consonant onset is a stop
// from P followed by a liquid from L, and a two-consonant coda is a liquid followed by any
// consonant. So "k s" cannot close a syllable, and "ax" is the vowel the tests see inserted into
// "box".
const char kParams[] =
    "language \"en-US\" ; "
    "phone_defs.all { \"b\" \"k\" \"d\" \"f\" \"hh\" \"l\" \"n\" \"r\" \"s\" "
    "\"t\" \"th\" \"ae\" \"eh\" \"ih\" \"ao\" \"ax\" } ; "
    "phone_defs.legalizing_vowel \"ax\" ; "
    "word_type.function { \"the\" } ; "
    "phonotactics.max_onset 2 ; phonotactics.max_coda 2 ; "
    "phonotactics.wordid_definition \"[a-z0-9]+\" ; "
    "phonotactics.def.closed_syllable_vowel { \"ae\" \"eh\" \"ih\" \"ao\" } ; "
    "phonotactics.def.open_syllable_vowel { \"ax\" } ; "
    "phonotactics.def.full_vowels { \"ae\" \"eh\" \"ih\" \"ao\" } ; "
    "phonotactics.def.schwa_vowels { \"ax\" } ; "
    "phonotactics.def.full_stress { \"1\" \"2\" } ; "
    "phonotactics.def.reduced_stress { \"0\" } ; "
    "phonotactics.def.all_stress { \"0\" \"1\" \"2\" } ; "
    "phonotactics.def.C { \"b\" \"k\" \"d\" \"f\" \"hh\" \"l\" \"n\" \"r\" "
    "\"s\" \"t\" \"th\" } ; "
    "phonotactics.def.P { \"b\" \"k\" \"d\" \"t\" } ; "
    "phonotactics.def.L { \"l\" \"r\" } ; "
    "phonotactics.onset.1.any { \"C\" } ; "
    "phonotactics.onset.2.pl { \"P\" \"L\" } ; "
    "phonotactics.coda.1.any { \"C\" } ; "
    "phonotactics.coda.2.lc { \"L\" \"C\" } ;";

// Returns the whole file under TAVO_TESTDATA_DIR as one string, which is the form MakeG2pFst
// takes.
std::string ReadTestData(const std::string& relative) {
  std::ifstream in(std::string(TAVO_TESTDATA_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One voice-lexicon entry whose id is also its en-US.0 spelling, pronounced "ae1", with an empty
// comment. Entries for "abc" and "abc1" make the voice already hold the ids a new "abc" would
// otherwise take, which is why the test expects "abc12".
std::string Entry(const std::string& id) {
  return "w { id: \"" + id +
         "\" p { id: \"en-US.0\" v: \"ae1\" } s { id: " + "\"en-US.0\" v: \"" +
         id + "\" } c: \"\" }\n";
}

// The rule list's G2P FST, where "q" gives a label without phoneme symbol.
std::string G2pFile(bool broken_q) {
  auto fst = MakeG2pFst(ReadTestData("g2p_fst/en_rules.txt"), false);
  EXPECT_NE(fst, nullptr);
  if (broken_q) {
    // Adds "q" as an input symbol and an arc out of state 0 carrying it. The "qa" spelling in
    // DecodingFailureStopsTheRequest relies on this arc to fail.
    const int64_t q = fst->MutableInputSymbols()->AddSymbol("q");
    fst->AddArc(0, StdArc(static_cast<int>(q), 77, 1.0F, 0));
  }
  std::ostringstream strm;
  // The FST's bytes are returned as a string and become the contents of the TempFile whose path
  // MakeModule gives as "G2pFstFile".
  EXPECT_TRUE(fst->Write(
      strm, nlp_fst::FstWriteOptions("g2p", true, true, true, true)));
  return strm.str();
}

class FstG2PTest : public ::testing::Test {
 protected:
  // Every test shares the same voice lexicon (abc, abc1, cat) and a G2P file built with the broken
  // "q" arc.
  FstG2PTest()
      : params_(ParamsFromText(kParams)),
        voice_(
            CombinedFromEntries(Entry("abc") + Entry("abc1") + Entry("cat"))),
        g2p_file_(G2pFile(true)) {}

  // A module set up and loaded over `lexicon`.
  std::unique_ptr<FstG2P> MakeModule(const Lexicon* lexicon) {
    // Setup runs before LoadSpecializedData, the same order SetupAndLoadFailures uses. The project
    // maps "G2pFstFile" to the temporary file, and factory_ opens it.
    auto module = std::make_unique<FstG2P>(params_.get(), lexicon);
    EXPECT_TRUE(module->Setup());
    ProjectFile project;
    EXPECT_TRUE(
        TreeMap::StringToTreeMap("G2pFstFile \"" + g2p_file_.path() + "\" ;",
                                 &project.tree_map(), nullptr));
    EXPECT_TRUE(module->LoadSpecializedData(&project, &factory_, nullptr));
    return module;
  }

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> voice_;
  TempFile g2p_file_;
  FileResourceFactory<SimpleFileResource> factory_;
};

// Of the four words, "cat" is not "EXL" and keeps its name. The last word has no spelling of its
// own, so its parent token's "BOX" supplies the spelling.
TEST_F(FstG2PTest, AddsEntriesUnderFreshIds) {
  const auto module = MakeModule(voice_.get());
  auto request = NewRequest();
  AddWord(request.get(), "name \"EXL\" ; spelling \"blorf\" ;");
  AddWord(request.get(), "name \"cat\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"abc\" ;");
  // The parent token is attached to the word that AddWord returns, which is the fourth word.
  AddParentToken(request.get(), AddWord(request.get(), "name \"EXL\" ;"),
                 "name \"Box\" ; spelling \"BOX\" ;");
  ASSERT_TRUE(module->Run(request.get()));
  EXPECT_THAT(WordStrings(*request, "name"),
              ElementsAre("blorf", "cat", "abc12", "box"));
  const CombinedLexicon& lexicon = request->request_lexicon_;
  // Entries made by the module carry the comment "fst_g2p".
  EXPECT_EQ(lexicon.Comment("blorf"), "fst_g2p");
  EXPECT_EQ(lexicon.PronMap("blorf", "en-US.0"), "b l ao1 r f");
  EXPECT_THAT(lexicon.AllSpellingsMap("blorf"),
              ElementsAre(std::make_pair(std::string("en-US.0"),
                                         std::string("blorf"))));
  // Capitals: lower-case id, spelling kept, decoded through lower case; the
  // symbol "k s" gives two phones.
  EXPECT_EQ(lexicon.AllSpellingsMap("box").at("en-US.0"), "BOX");
  EXPECT_EQ(lexicon.PronMap("box", "en-US.0"),
            "b ao1 . k ax0 s");  // k s is no coda here.
}

TEST_F(FstG2PTest, CompressedVoiceLexiconGivesPronIdZero) {
  // The compressed copy holds the same three entries as the voice lexicon. Against it the module
  // files pronunciations under the pron id "0" instead of "en-US.0".
  testing_util::CompressedCopy compressed(*voice_);
  ASSERT_NE(compressed.lexicon, nullptr);
  const auto module = MakeModule(compressed.lexicon.get());
  auto request = NewRequest();
  AddWord(request.get(), "name \"EXL\" ; spelling \"blorf\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"blorf\" ;");
  ASSERT_TRUE(module->Run(request.get()));
  // "0" holds no language code: the id is reused, the entry replaced.
  EXPECT_THAT(WordStrings(*request, "name"), ElementsAre("blorf", "blorf"));
  EXPECT_EQ(request->request_lexicon_.PronMap("blorf", "0"), "b l ao1 r f");
  // The second "blorf" replaced the first entry, so only one entry remains.
  EXPECT_EQ(request->request_lexicon_.Size(), 1);
}

// With the combined voice lexicon, the second "blorf" finds the first one's id taken in the
// request lexicon and gets "blorf1". Each word keeps its own entry.
TEST_F(FstG2PTest, RepeatedSpellingWithCombinedLexiconGetsNextId) {
  const auto module = MakeModule(voice_.get());
  auto request = NewRequest();
  AddWord(request.get(), "name \"EXL\" ; spelling \"blorf\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"blorf\" ;");
  ASSERT_TRUE(module->Run(request.get()));
  EXPECT_THAT(WordStrings(*request, "name"), ElementsAre("blorf", "blorf1"));
  EXPECT_EQ(request->request_lexicon_.Size(), 2);
}

// The user's entry spelled "blorf" is already in the request lexicon before Run. The word takes
// that entry's id, and no new entry is made.
TEST_F(FstG2PTest, UserEntrySpellingWins) {
  const auto module = MakeModule(voice_.get());
  auto request = NewRequest();
  LexiconProto::Entry user;
  user.set_id("my_blorf");
  user.set_c("");
  user.add_p()->set_id("en-US.0");
  user.mutable_p(0)->set_v("b l ao1 f");
  user.add_s()->set_id("en-US.0");
  user.mutable_s(0)->set_v("blorf");
  ASSERT_TRUE(request->request_lexicon_.Add(user));
  // The spelling index is built after Add so that the user entry is part of it when Run looks up
  // "blorf".
  request->request_lexicon_.MakeSpellingIndex();
  AddWord(request.get(), "name \"EXL\" ; spelling \"blorf\" ;");
  ASSERT_TRUE(module->Run(request.get()));
  EXPECT_THAT(WordStrings(*request, "name"), ElementsAre("my_blorf"));
  EXPECT_EQ(request->request_lexicon_.Size(), 1);
}

// Run stops at the first failure. "bob" is already renamed and its entry stays, "qa" fails on the
// broken arc, and "dab" is never reached, so both later words are still "EXL".
TEST_F(FstG2PTest, DecodingFailureStopsTheRequest) {
  const auto module = MakeModule(voice_.get());
  auto request = NewRequest();
  AddWord(request.get(), "name \"EXL\" ; spelling \"bob\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"qa\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"dab\" ;");
  LogCapture log;
  EXPECT_FALSE(module->Run(request.get()));
  EXPECT_THAT(WordStrings(*request, "name"), ElementsAre("bob", "EXL", "EXL"));
  EXPECT_TRUE(request->request_lexicon_.Contains("bob"));
  EXPECT_EQ(request->request_lexicon_.Size(), 1);
  ASSERT_FALSE(log.lines().empty());
  // The last log line names the spelling that could not be decoded.
  EXPECT_EQ(log.lines().back().text, "fst g2p: Failed to decode \"qa\"");
}

// Both an empty request and a request without "EXL" words make Run succeed without adding any
// entry.
TEST_F(FstG2PTest, NoExlWordsLeaveTheRequestAlone) {
  const auto module = MakeModule(voice_.get());
  auto request = NewRequest();
  EXPECT_TRUE(module->Run(request.get()));
  AddWord(request.get(), "name \"cat\" ;");
  EXPECT_TRUE(module->Run(request.get()));
  EXPECT_EQ(request->request_lexicon_.Size(), 0);
}

// The word has neither a spelling nor a parent token, so there is nothing to decode and Run
// returns false.
TEST_F(FstG2PTest, WordWithoutSpellingOrTokenFails) {
  const auto module = MakeModule(voice_.get());
  auto request = NewRequest();
  AddWord(request.get(), "name \"EXL\" ;");
  LogCapture log;
  EXPECT_FALSE(module->Run(request.get()));
}

TEST_F(FstG2PTest, SetupAndLoadFailures) {
  LogCapture log;
  {
    // These parameters have no "language", so Setup refuses to start.
    auto params = ParamsFromText("phone_defs.legalizing_vowel \"ax\" ;");
    FstG2P module(params.get(), voice_.get());
    EXPECT_FALSE(module.Setup());
  }
  FstG2P module(params_.get(), voice_.get());
  ASSERT_TRUE(module.Setup());
  ProjectFile empty;
  // A project without "G2pFstFile" cannot be loaded.
  EXPECT_FALSE(module.LoadSpecializedData(&empty, &factory_, nullptr));
  // A file that does not parse as an FST makes the load fail and logs "Failed to load G2P rules"
  // as the last line.
  TempFile garbage("not an fst");
  ProjectFile project;
  ASSERT_TRUE(TreeMap::StringToTreeMap(
      "G2pFstFile \"" + garbage.path() + "\" ;", &project.tree_map(), nullptr));
  EXPECT_FALSE(module.LoadSpecializedData(&project, &factory_, nullptr));
  ASSERT_GE(log.lines().size(), 2u);
  EXPECT_EQ(log.lines().back().text, "Failed to load G2P rules");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
