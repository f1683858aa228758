// The two voice-building steps together in the engine's G2P module: the
// parameters of an English lexicon and a G2P FST, both made from the words
// of a synthetic spelling system ("ph" is f, "x" is k s, a final e is
// silent), pronounce words no lexicon holds.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/g2p/fst_g2p.h"
#include "speech/tavo/voice_build/cmudict.h"
#include "speech/tavo/voice_build/english_lexicon_maker.h"
#include "speech/tavo/voice_build/g2p_trainer.h"
#include "speech/tavo/voice_build/voice_build_test_util.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using testing_util::AddWord;
using testing_util::Fixture;
using testing_util::NewRequest;
using testing_util::WordStrings;

// Builds both halves of a voice from fixture data and runs them through the engine's FST G2P
// module. Parsed dictionary entries and one function-word line go through EnglishLexiconMaker. Its
// lexicon text is loaded into a CombinedLexicon, and its params text, after a language line, into
// a TreeMap. The G2P pairs are trained into an FST that is written to a temporary file. The module
// gets the params and lexicon when it is built, is set up, reads the FST file through a project
// tree map, and then runs on three words, whose pronunciations end up in the request's lexicon.
TEST(EnglishVoiceG2pTest, FstG2pPronouncesUnknownWords) {
  // Lets a failing FST library call report its error through the return values checked below
  // instead of aborting the test process.
  FLAGS_fst_error_fatal = false;
  std::vector<DictEntry> entries;
  int skipped = 0;
  ASSERT_TRUE(ParseCmudict(Fixture("cmudict_synthetic.out"), "synthetic",
                           EnglishLexiconMaker::Phones(), &entries, &skipped));
  EnglishLexiconMaker maker(1);
  maker.AddDictionary(entries);
  // One list line in the function-word format: the word "not" in category "other".
  maker.ReadFunctionWords("not other\n", "function");
  ASSERT_TRUE(maker.Make());
  std::string binary;
  CombinedLexicon voice;
  ASSERT_TRUE(LoadCombinedLexiconText(maker.LexiconText(), "made", "test",
                                      &binary, &voice));
  const std::string params_text = "language \"en-US\" ;\n" + maker.ParamsText();
  MemoryFileResourceImpl<SimpleFileResource> params_file(
      params_text.data(), static_cast<int64_t>(params_text.size()));
  const auto params = std::make_unique<TreeMap>();
  ASSERT_TRUE(params->Load(&params_file));

  // Every pair twice: no n-gram of theirs is a pruned singleton.
  const std::string pairs_text = Fixture("g2p_pairs.txt");
  std::vector<G2pPair> pairs;
  // ReadG2pPairs sets skipped back to zero, so the count left over from the dictionary parse does
  // not carry over.
  ASSERT_TRUE(ReadG2pPairs(pairs_text + pairs_text, "pairs", &pairs, &skipped));
  G2pTrainingStats stats;
  // Default options: a joint 4-gram model after 8 rounds of alignment re-estimation.
  const auto fst = TrainG2pFst(pairs, G2pTrainerOptions(), &stats);
  ASSERT_NE(fst, nullptr);
  std::ostringstream file;
  ASSERT_TRUE(fst->Write(
      file, nlp_fst::FstWriteOptions("g2p", true, true, true, true)));
  // The module reads the FST by path, so the in-memory bytes go to a temporary file.
  const TempFile g2p_file(file.str());

  FstG2P module(params.get(), &voice);
  ASSERT_TRUE(module.Setup());
  ProjectFile project;
  ASSERT_TRUE(
      TreeMap::StringToTreeMap("G2pFstFile \"" + g2p_file.path() + "\" ;",
                               &project.tree_map(), nullptr));
  FileResourceFactory<SimpleFileResource> factory;
  ASSERT_TRUE(module.LoadSpecializedData(&project, &factory, nullptr));

  auto request = NewRequest();
  // No lexicon holds these words, so the module must pronounce them from the FST; "Phat" also
  // shows that names come out lower-cased.
  AddWord(request.get(), "name \"EXL\" ; spelling \"pox\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"Phat\" ;");
  AddWord(request.get(), "name \"EXL\" ; spelling \"po'ne\" ;");
  ASSERT_TRUE(module.Run(request.get()));
  EXPECT_THAT(WordStrings(*request, "name"),
              ElementsAre("pox", "phat", "po'ne"));
  const CombinedLexicon& lexicon = request->request_lexicon_;
  // The two-phone unit of x is one output symbol "k s", which reads back as two phones separated
  // by a blank.
  EXPECT_EQ(lexicon.PronMap("pox", "en-US.0"), "p aa1 k s");
  EXPECT_EQ(lexicon.PronMap("phat", "en-US.0"), "f ae1 t");
  // "'" is no grapheme: skipped.
  EXPECT_EQ(lexicon.PronMap("po'ne", "en-US.0"), "p ow1 n");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
