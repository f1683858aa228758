// The G2P trainer on a small synthetic spelling system ("ph" is f, "x" is
// k s, a final e is silent): the engine's decoder reproduces the training
// words, and bad input is reported.

#include "speech/tavo/voice_build/g2p_trainer.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/properties.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/voice_build/joint_ngram_model.h"

namespace speech {
namespace tavo {
namespace {

const char kPairs[] =
    "phase\tf ey z\n"
    "phone\tf ow n\n"
    "graph\tg r ae f\n"
    "photo\tf ow t ow\n"
    "fox\tf aa k s\n"
    "box\tb aa k s\n"
    "tax\tt ae k s\n"
    "bone\tb ow n\n"
    "tone\tt ow n\n"
    "tape\tt ey p\n"
    "cape\tk ey p\n"
    "cap\tk ae p\n"
    "tap\tt ae p\n"
    "hat\thh ae t\n"
    "pat\tp ae t\n"
    "fat\tf ae t\n"
    "note\tn ow t\n"
    "not\tn aa t\n"
    "hop\thh aa p\n"
    "hope\thh ow p\n"
    "pop\tp aa p\n";

std::vector<G2pPair> Pairs(const std::string& text) {
  std::vector<G2pPair> pairs;
  int skipped = 0;
  EXPECT_TRUE(ReadG2pPairs(text, "pairs", &pairs, &skipped));
  EXPECT_EQ(skipped, 0);
  return pairs;
}

std::string FileOf(const nlp_fst::Fst<nlp_fst::StdArc>& fst) {
  std::ostringstream file;
  EXPECT_TRUE(
      fst.Write(file, nlp_fst::FstWriteOptions("g2p", true, true, true, true)));
  return file.str();
}

TEST(G2pTrainerTest, DecoderReproducesTheTrainingWords) {
  // Every pair twice, so that the trainer prunes none of their n-grams as
  // singletons: the vowel before a silent e depends on the letters after.
  const std::vector<G2pPair> pairs = Pairs(std::string(kPairs) + kPairs);
  G2pTrainingStats stats;
  const auto fst = TrainG2pFst(pairs, G2pTrainerOptions(), &stats);
  ASSERT_NE(fst, nullptr);
  EXPECT_TRUE(stats.unalignable.empty());
  EXPECT_GT(stats.states, 1u);
  EXPECT_EQ(fst->Properties(nlp_fst::kInputLabelSorted, false),
            nlp_fst::kInputLabelSorted);
  ASSERT_NE(fst->InputSymbols(), nullptr);
  EXPECT_EQ(fst->InputSymbols()->Find("<eps>"), 0);
  EXPECT_EQ(fst->InputSymbols()->Find("z"), -1);  // no pair spells it
  EXPECT_GE(fst->OutputSymbols()->Find("k s"), 1);

  G2pErrorRates rates;
  ASSERT_TRUE(EvaluateG2pFst(*fst, pairs, &rates));
  EXPECT_EQ(rates.words, pairs.size());
  EXPECT_EQ(rates.wrong_words, 0u);
  EXPECT_EQ(rates.phone_errors, 0u);

  // Letters the FST does not know are skipped, "'" among them; an empty
  // spelling gives nothing.
  const std::vector<G2pPair> odd = Pairs("fzox\tf aa k s\n");
  G2pErrorRates odd_rates;
  ASSERT_TRUE(EvaluateG2pFst(*fst, odd, &odd_rates));
  EXPECT_EQ(odd_rates.phone_errors, 0u);
  G2pPair empty;
  empty.phones = {"f"};
  G2pErrorRates empty_rates;
  ASSERT_TRUE(EvaluateG2pFst(*fst, {empty}, &empty_rates));
  EXPECT_EQ(empty_rates.phone_errors, 1u);  // one phone missing, no crash
}

TEST(G2pTrainerTest, SameInputSameBytes) {
  const std::vector<G2pPair> pairs = Pairs(kPairs);
  G2pTrainingStats first_stats, second_stats;
  const auto first = TrainG2pFst(pairs, G2pTrainerOptions(), &first_stats);
  const auto second = TrainG2pFst(pairs, G2pTrainerOptions(), &second_stats);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FileOf(*first), FileOf(*second));
  G2pTrainerOptions bigram;
  bigram.order = 2;
  const auto other = TrainG2pFst(pairs, bigram, &second_stats);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(FileOf(*first), FileOf(*other));
}

TEST(G2pTrainerTest, UnalignablePairsAreReported) {
  std::vector<G2pPair> pairs = Pairs(kPairs);
  pairs.push_back(Pairs("x\teh k s\n")[0]);  // three phones for one letter
  G2pTrainingStats stats;
  ASSERT_NE(TrainG2pFst(pairs, G2pTrainerOptions(), &stats), nullptr);
  EXPECT_EQ(stats.unalignable, std::vector<std::string>{"x"});

  LogCapture capture;
  EXPECT_EQ(TrainG2pFst(Pairs("x\teh k s\n"), G2pTrainerOptions(), &stats),
            nullptr);
  EXPECT_EQ(TrainG2pFst({}, G2pTrainerOptions(), &stats), nullptr);
  G2pTrainerOptions bad_order;
  bad_order.order = 0;
  EXPECT_EQ(TrainG2pFst(Pairs(kPairs), bad_order, &stats), nullptr);
  EXPECT_EQ(capture.Texts(Error).size(), 3u);
}

TEST(G2pTrainerTest, BadPairLinesAreSkippedWithTheirLine) {
  LogCapture capture;
  std::vector<G2pPair> pairs;
  int skipped = 0;
  ASSERT_TRUE(
      ReadG2pPairs("Fox\tf aa k s\nno tab\nc3po\ts iy\nbox\t\n\n"
                   "\tb\n",
                   "p", &pairs, &skipped));
  EXPECT_EQ(skipped, 4);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].spelling, "fox");
  const std::vector<std::string> errors = capture.Texts(Error);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].rfind("p:2:", 0), 0u) << errors[0];
  EXPECT_EQ(errors[3].rfind("p:6:", 0), 0u) << errors[3];

  // More phone symbols than a transducer takes.
  std::string many;
  for (int i = 0; i < 128; ++i) many += "a\tp" + std::to_string(i) + "\n";
  pairs.clear();
  EXPECT_FALSE(ReadG2pPairs(many, "p", &pairs, &skipped));
}

TEST(G2pTrainerTest, HeldOutSplitTakesEveryNth) {
  const std::vector<G2pPair> pairs = Pairs(kPairs);
  std::vector<G2pPair> train, held_out;
  SplitHeldOut(pairs, 5, &train, &held_out);
  ASSERT_EQ(held_out.size(), 4u);
  EXPECT_EQ(held_out[0].spelling, "fox");  // the fifth
  EXPECT_EQ(train.size(), pairs.size() - 4);
}

TEST(JointNgramModelTest, DistributionsSumToOne) {
  // Two sequences of three tokens; every state's probabilities over the
  // tokens and the end, through backoff, sum to one.
  JointNgramModel model;
  ASSERT_TRUE(model.Estimate({{0, 1, 2}, {0, 2, 1}, {1, 1}, {0, 1, 2}}, 3));
  const auto& states = model.states();
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(states[0].history.empty());
  EXPECT_EQ(states[static_cast<size_t>(model.start())].history,
            std::vector<int>{JointNgramModel::kBegin});
  for (size_t s = 0; s < states.size(); ++s) {
    double sum = 0;
    for (int token = JointNgramModel::kEnd; token <= 2; ++token) {
      // Walk the backoff chain as the transducer does.
      double weight = 0;
      int state = static_cast<int>(s);
      double p = 0;
      while (state >= 0) {
        const auto& st = states[static_cast<size_t>(state)];
        bool found = false;
        if (token == JointNgramModel::kEnd && st.final_cost >= 0) {
          p = std::exp(-(weight + st.final_cost));
          found = true;
        }
        for (const auto& t : st.tokens) {
          if (t.first == token) {
            p = std::exp(-(weight + t.second));
            found = true;
          }
        }
        if (found) break;
        weight += st.backoff_cost;
        state = st.backoff;
      }
      sum += p;
    }
    EXPECT_NEAR(sum, 1.0, 1e-6) << "state " << s;
  }
  EXPECT_FALSE(model.Estimate({{}, {}}, 3));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
