// Grows and edits small random FSTs by seeded sequences of mutations and,
// after every step, compares the property word each FST keeps with the one
// computed from scratch. Any wrong incremental rule shows up as a known bit
// that contradicts the FST.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using StateId = StdArc::StateId;
using Weight = TropicalWeight;

// Random mutations of one FST. The seeds take turns at three kinds of FST:
// tangles with arcs anywhere, trees grown from the start state (accessible
// and often coaccessible until an edit breaks that) and chains (strings).
class Oracle {
 public:
  enum Shape { kTangle, kTree, kChain };

  explicit Oracle(uint32_t seed)
      : rng_(seed), shape_(static_cast<Shape>(seed % 3)) {}

  int Uniform(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng_);
  }
  bool Chance(int percent) { return Uniform(100) < percent; }
  bool tidy() const { return shape_ != kTangle; }

  Weight RandomWeight() {
    const Weight weights[] = {Weight::Zero(), Weight::One(), Weight(0.5F),
                              Weight(-1.0F)};
    return weights[Uniform(4)];
  }

  StateId RandomState(const VectorFst<StdArc>& fst) {
    return static_cast<StateId>(Uniform(fst.NumStates()));
  }

  StdArc RandomArc(const VectorFst<StdArc>& fst) {
    return StdArc(Uniform(3), Uniform(3), RandomWeight(), RandomState(fst));
  }

  // Applies one random mutation to fst and returns its name.
  std::string Mutate(VectorFst<StdArc>* fst) {
    enum Op {
      kAddState,
      kGrow,
      kAddArc,
      kSetStart,
      kSetFinal,
      kDeleteSome,
      kDeleteAll,
      kDeleteLastArcs,
      kDeleteArcs,
      kSetValue,
      kReserve,
    };
    // Relative frequencies of the operations (percent) for each shape.
    static constexpr int kWeights[3][11] = {
        {10, 5, 25, 6, 10, 8, 2, 6, 4, 20, 4},
        {4, 30, 6, 4, 15, 12, 2, 8, 4, 12, 3},
        {2, 30, 3, 10, 15, 10, 2, 8, 5, 12, 3}};
    const StateId n = fst->NumStates();
    int pick = Uniform(100);
    int op = 0;
    while (pick >= kWeights[shape_][op]) pick -= kWeights[shape_][op++];
    if (n == 0) op = kAddState;
    switch (op) {
      case kAddState:
        fst->AddState();
        return "AddState";
      case kGrow: {
        const StateId s = shape_ == kChain || (shape_ == kTree && Chance(50))
                              ? n - 1
                              : RandomState(*fst);
        StdArc arc = RandomArc(*fst);
        arc.nextstate = fst->AddState();
        fst->AddArc(s, arc);
        return "AddState+AddArc";
      }
      case kAddArc:
        fst->AddArc(RandomState(*fst), RandomArc(*fst));
        return "AddArc";
      case kSetStart:
        fst->SetStart(Chance(10)             ? kNoStateId
                      : tidy() && Chance(70) ? 0
                                             : RandomState(*fst));
        return "SetStart";
      case kSetFinal:
        fst->SetFinal(tidy() && Chance(70) ? n - 1 : RandomState(*fst),
                      RandomWeight());
        return "SetFinal";
      case kDeleteSome: {
        std::vector<StateId> dstates;
        if (Chance(70)) {
          dstates.push_back(RandomState(*fst));
        } else {
          for (StateId s = 0; s < n; ++s) {
            if (Chance(20)) dstates.push_back(s);
          }
        }
        fst->DeleteStates(dstates);
        return "DeleteStates(list)";
      }
      case kDeleteAll:
        fst->DeleteStates();
        return "DeleteStates()";
      case kDeleteLastArcs: {
        const StateId s = RandomState(*fst);
        fst->DeleteArcs(s, Uniform(fst->NumArcs(s) + 1));
        return "DeleteArcs(s, n)";
      }
      case kDeleteArcs:
        fst->DeleteArcs(RandomState(*fst));
        return "DeleteArcs(s)";
      case kSetValue: {
        const StateId s = RandomState(*fst);
        if (fst->NumArcs(s) == 0) return "nothing";
        MutableArcIterator<VectorFst<StdArc>> aiter(fst, s);
        aiter.Seek(Uniform(fst->NumArcs(s)));
        StdArc arc = Chance(20) ? aiter.Value() : RandomArc(*fst);
        if (tidy()) arc.nextstate = aiter.Value().nextstate;
        aiter.SetValue(arc);
        return "SetValue";
      }
      default:
        fst->ReserveStates(n + 4);
        fst->ReserveArcs(RandomState(*fst), 4);
        return "Reserve";
    }
  }

 private:
  std::mt19937 rng_;
  Shape shape_;
};

// True when the stored word agrees with a full computation and the epsilon
// counts with the arcs.
::testing::AssertionResult Consistent(const VectorFst<StdArc>& fst) {
  uint64_t known = 0;
  const uint64_t stored = fst.Properties(kFstProperties, false);
  const uint64_t computed =
      ComputeProperties(fst, kFstProperties, &known, false);
  if (!CompatProperties(stored, computed)) {
    return ::testing::AssertionFailure()
           << "stored " << std::hex << stored << " computed " << computed;
  }
  if ((stored & kBinaryProperties) != (kExpanded | kMutable)) {
    return ::testing::AssertionFailure() << "binary bits " << stored;
  }
  for (StateId s = 0; s < fst.NumStates(); ++s) {
    size_t ieps = 0;
    size_t oeps = 0;
    for (ArcIterator<VectorFst<StdArc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      if (aiter.Value().ilabel == 0) ++ieps;
      if (aiter.Value().olabel == 0) ++oeps;
    }
    if (ieps != fst.NumInputEpsilons(s) || oeps != fst.NumOutputEpsilons(s)) {
      return ::testing::AssertionFailure() << "epsilon counts of state " << s;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(PropertyOracleTest, StoredWordsStayCompatibleUnderRandomMutations) {
  constexpr int kSeeds = 300;
  constexpr int kSteps = 80;
  for (int seed = 0; seed < kSeeds; ++seed) {
    Oracle oracle(seed);
    VectorFst<StdArc> fst;
    // A second handle that sometimes shares fst's implementation, to check
    // that copy-on-write leaves it consistent.
    std::unique_ptr<VectorFst<StdArc>> other;
    for (int step = 0; step < kSteps; ++step) {
      // Fill in what the word does not know, so that the rules have known
      // bits to keep or drop.
      if (oracle.tidy() || oracle.Chance(60)) {
        const uint64_t masks[] = {kFstProperties, kDfsProperties,
                                  kFstProperties & ~kDfsProperties,
                                  kInputDeterministic | kString};
        fst.Properties(masks[oracle.Uniform(4)], true);
      }
      if (oracle.Chance(10)) other.reset(fst.Copy());
      std::string op;
      if (other && oracle.Chance(5)) {
        fst = *other;
        op = "operator=";
      } else if (oracle.Chance(3)) {
        fst = VectorFst<StdArc>(static_cast<const Fst<StdArc>&>(fst));
        op = "copy from Fst";
      } else {
        op = oracle.Mutate(&fst);
      }
      ASSERT_TRUE(Consistent(fst))
          << "seed " << seed << " step " << step << " after " << op;
      if (other) {
        ASSERT_TRUE(Consistent(*other))
            << "seed " << seed << " step " << step << " other after " << op;
      }
    }
  }
}

}  // namespace
}  // namespace nlp_fst
