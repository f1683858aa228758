/*
 * Checks each discipline by draining it after a batch of enqueues, then Clear on every discipline,
 * Update on the shortest-first queue and component-by-component draining in SccQueue. The
 * AutoQueue tests store properties on small FSTs or leave analysis to compute them, and compare
 * the chosen discipline, per component for SccQueue, with expected type tags. The last tests cover
 * TopOrderQueue on a cyclic FST, as a logged error when errors are not fatal and as process exit
 * by default.
 */
#include "nlp/fst/lib/queue.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/auto_queue.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::MakeFst;

// Enqueues in order, then dequeues everything; returns the heads.
std::vector<int> Drain(QueueBase* queue, const std::vector<int>& states) {
  // Every state is enqueued before the first Head, so the heads show the order over the whole
  // batch, not an interleaving.
  for (const int s : states) queue->Enqueue(s);
  std::vector<int> heads;
  while (!queue->Empty()) {
    heads.push_back(queue->Head());
    queue->Dequeue();
  }
  return heads;
}

TEST(QueueTest, DisciplinesHandStatesBackInTheirOrder) {
  // Weights are indexed by state id: state 0 has 3, states 1 and 3 have 1, state 2 has 2, state 4
  // has 5.
  std::vector<TropicalWeight> weights = {3, 1, 2, 1, 5};
  using Compare = StateWeightCompare<int, NaturalLess<TropicalWeight>>;
  // Each case owns a move-only unique_ptr, so cases are added by push_back of temporaries; an
  // initializer list would have to copy them.
  struct Case {
    std::string name;
    std::unique_ptr<QueueBase> queue;
    std::vector<int> in;
    std::vector<int> out;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"fifo", std::make_unique<FifoQueue>(), {1, 2, 3}, {1, 2, 3}});
  cases.push_back(
      {"lifo", std::make_unique<LifoQueue>(), {1, 2, 3}, {3, 2, 1}});
  cases.push_back(
      {"state order", std::make_unique<StateOrderQueue>(), {4, 2, 4}, {2, 4}});
  // Weights 3, 1, 2, 5 for states 0, 1, 2, 4 give the order 1, 2, 0, 4.
  cases.push_back({"shortest first",
                   std::make_unique<ShortestFirstQueue<Compare, false>>(
                       Compare(weights, NaturalLess<TropicalWeight>())),
                   {0, 1, 2, 4},
                   {1, 2, 0, 4}});
  // Equal weights: the state enqueued later comes out first.
  cases.push_back(
      {"shortest first ties",
       std::make_unique<NaturalShortestFirstQueue<TropicalWeight>>(weights),
       {1, 3},
       {3, 1}});
  // Positions: state 0 at 2, state 1 at 0, state 2 at 1.
  cases.push_back({"top order",
                   std::make_unique<TopOrderQueue>(std::vector<int>{2, 0, 1}),
                   {0, 2, 1},
                   {1, 2, 0}});
  // In the top order case 0, 2 and 1 fill positions 2, 1 and 0, and Dequeue walks front_ up from
  // 0, giving 1, 2, 0.
  for (Case& c : cases) {
    EXPECT_EQ(Drain(c.queue.get(), c.in), c.out) << c.name;
  }
}

TEST(QueueTest, ClearEmptiesEveryDiscipline) {
  std::vector<TropicalWeight> weights = {1, 2, 3};
  std::vector<std::unique_ptr<QueueBase>> queues;
  queues.push_back(std::make_unique<FifoQueue>());
  queues.push_back(std::make_unique<LifoQueue>());
  queues.push_back(std::make_unique<StateOrderQueue>());
  queues.push_back(
      std::make_unique<NaturalShortestFirstQueue<TropicalWeight>>(weights));
  queues.push_back(std::make_unique<TopOrderQueue>(std::vector<int>{0, 1, 2}));
  for (auto& queue : queues) {
    // Enqueueing 2 then 0 stretches a range at both ends; the Drain after Clear shows nothing
    // stale survives, e.g. StateOrderQueue restarts from [0, -1] and Widen(1) makes it [1, 1].
    queue->Enqueue(2);
    queue->Enqueue(0);
    queue->Clear();
    EXPECT_TRUE(queue->Empty()) << queue->Type();
    EXPECT_EQ(Drain(queue.get(), {1}), std::vector<int>{1}) << queue->Type();
  }
}

TEST(QueueTest, UpdateOnShortestFirstRepositionsAndReenqueues) {
  std::vector<TropicalWeight> weights = {5, 3, 4};
  // The test changes weights in place after construction and expects Head to follow the new
  // values.
  NaturalShortestFirstQueue<TropicalWeight> queue(weights);
  // Update of a state never enqueued enqueues it.
  queue.Update(0);
  queue.Enqueue(1);
  queue.Enqueue(2);
  EXPECT_EQ(queue.Head(), 1);
  // Lowering state 0 from 5 to 1 and calling Update moves it ahead of state 1, whose weight is 3.
  weights[0] = 1;
  queue.Update(0);
  EXPECT_EQ(queue.Head(), 0);
  queue.Dequeue();
  // After its Dequeue, Update enqueues the state again.
  weights[0] = 0.5;
  // Dequeue left state 0 without a key, so Update inserts it anew; the drain gives 0 (0.5), 1 (3),
  // 2 (4).
  queue.Update(0);
  EXPECT_EQ(Drain(&queue, {}), (std::vector<int>{0, 1, 2}));
}

TEST(QueueTest, SccQueueEmptiesLowerComponentsFirst) {
  // States 0..4 in components 0, 1, 1, 2, 2; component 0 is trivial.
  FifoQueue c1;
  LifoQueue c2;
  std::vector<QueueBase*> queues = {nullptr, &c1, &c2};
  std::vector<int> scc = {0, 1, 1, 2, 2};
  SccQueue queue(queues, scc);
  EXPECT_TRUE(queue.Empty());
  // Component 0 holds state 0; FIFO component 1 gets 1 then 2 and returns them so; LIFO component
  // 2 gets 3 then 4 and returns 4, 3.
  EXPECT_EQ(Drain(&queue, {3, 1, 4, 2, 0}), (std::vector<int>{0, 1, 2, 4, 3}));
  queue.Enqueue(3);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
}

// The discipline the AutoQueue picked: its chosen queue's tag and, for the
// component discipline, the tag of each component's queue (0 for none).
std::vector<int> Choice(const AutoQueue& queue, int ncomponents) {
  std::vector<int> tags = {queue.Chosen()->Type()};
  if (queue.Chosen()->Type() == kSccQueue) {
    for (int c = 0; c < ncomponents; ++c) {
      const QueueBase* q = queue.ComponentQueue(c);
      tags.push_back(q == nullptr ? 0 : q->Type());
    }
  }
  return tags;
}

TEST(AutoQueueTest, ChoosesFromStoredPropertiesAndComponents) {
  // A cycle 0 <-> 1 of weight w on its inner arc, then 1 -> 2 weighted 2,
  // then a self-loop on 2 weighted One.
  auto cyclic = [](float w) {
    return MakeFst(
        3, 0,
        {{0, 1, 1, 0, 1}, {1, 1, 1, w, 0}, {1, 2, 2, 2, 2}, {2, 3, 3, 0, 2}},
        {{2, 0}});
  };
  std::vector<TropicalWeight> distance;
  struct Case {
    std::string name;
    VectorFst<StdArc> fst;
    uint64_t stored;  // Bits set under kFstProperties; 0 keeps computed ones.
    bool with_distance;
    std::vector<int> expected;
  };
  const VectorFst<StdArc> chain =
      MakeFst(3, 0, {{0, 1, 1, 1, 2}, {2, 1, 1, 2, 1}}, {{1, 0}});
  // Where the defining bits are stored the choice follows them; where only kExpanded is stored,
  // acyclicity and weights come from analysis instead.
  std::vector<Case> cases = {
      {"top sorted", chain, kTopSorted | kAcyclic, true, {kStateOrderQueue}},
      {"no start",
       MakeFst(2, -1, {{0, 1, 1, 1, 1}}),
       0,
       true,
       {kStateOrderQueue}},
      {"acyclic", chain, kAcyclic | kNotTopSorted, true, {kTopOrderQueue}},
      {"unweighted", cyclic(0), kUnweighted | kCyclic, true, {kLifoQueue}},
      {"unweighted by analysis",
       MakeFst(2, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 0}}),
       kExpanded,
       true,
       {kLifoQueue}},
      {"acyclic by analysis", chain, kExpanded, true, {kTopOrderQueue}},
      {"inner One", cyclic(0), kExpanded, true, {kSccQueue, 2, 2}},
      {"inner 0.5", cyclic(0.5), kExpanded, true, {kSccQueue, 3, 2}},
      {"inner -1", cyclic(-1), kExpanded, true, {kSccQueue, 1, 2}},
      {"without distances", cyclic(0.5), kExpanded, false, {kSccQueue, 1, 1}},
      // A damaged header claiming "acyclic" for a cyclic FST.
      {"false acyclic", cyclic(0.5), kAcyclic, true, {kSccQueue, 3, 2}},
  };
  // In the SCC cases the inner arc's weight sets component 0's queue: One gives LIFO (2), 0.5
  // shortest-first (3), -1 FIFO (1); without a distance vector both get FIFO, and the false
  // acyclic claim yields what analysis gives for cyclic(0.5).
  for (Case& c : cases) {
    if (c.stored != 0) c.fst.SetProperties(c.stored, kFstProperties);
    AutoQueue queue(c.fst, c.with_distance ? &distance : nullptr,
                    AnyArcFilter<StdArc>());
    // Components are numbered in topological order: {0, 1} is 0, {2} is 1.
    EXPECT_EQ(Choice(queue, 2), c.expected) << c.name;
  }
}

TEST(AutoQueueTest, LogsItsChoicesAtVerbosity) {
  VectorFst<StdArc> fst = MakeFst(
      3, 0,
      {{0, 1, 1, 1, 1}, {1, 1, 1, -1, 0}, {1, 2, 2, 2, 2}, {2, 3, 3, 0, 2}},
      {{2, 0}});
  fst.SetProperties(kExpanded, kFstProperties);
  std::vector<TropicalWeight> distance;
  // FLAGS_v is saved and restored around the capture so the raised verbosity does not reach later
  // tests.
  const int32_t v = FLAGS_v;
  FLAGS_v = 3;
  ::testing::internal::CaptureStderr();
  { AutoQueue queue(fst, &distance, AnyArcFilter<StdArc>()); }
  const std::string log = ::testing::internal::GetCapturedStderr();
  FLAGS_v = v;
  // The arc from 1 back to 0 weighs -1, giving component 0 FIFO as in the inner -1 case above, and
  // the One self-loop gives component 1 LIFO.
  EXPECT_EQ(log,
            "INFO: AutoQueue: using SCC meta-discipline\n"
            "INFO: AutoQueue: SCC #0: using FIFO disciplle\n"
            "INFO: AutoQueue: SCC #1: using LIFO disciplle\n");
  // By default nothing is written.
  ::testing::internal::CaptureStderr();
  { AutoQueue queue(fst, &distance, AnyArcFilter<StdArc>()); }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(AutoQueueTest, EpsilonFilterChoosesOnTheEpsilonSubgraph) {
  // Cyclic over all arcs, acyclic over the epsilon arcs alone.
  VectorFst<StdArc> fst = MakeFst(
      3, 0, {{0, 0, 0, 1, 1}, {1, 0, 0, 2, 2}, {2, 5, 5, 1, 0}}, {{2, 0}});
  fst.SetProperties(kExpanded, kFstProperties);
  std::vector<TropicalWeight> distance;
  AutoQueue queue(fst, &distance, EpsilonArcFilter<StdArc>());
  // The filter hides the labeled arc that closes the cycle, so the epsilon subgraph is acyclic and
  // TopOrderQueue is chosen.
  EXPECT_EQ(queue.Chosen()->Type(), kTopOrderQueue);
}

TEST(TopOrderQueueTest, CyclicFstIsAnErrorWhenNotFatal) {
  // With errors not fatal, FSTERROR only logs and the constructor goes on to set the error flag
  // and clear the order.
  FLAGS_fst_error_fatal = false;
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 1, 1}, {1, 1, 1, 1, 0}});
  ::testing::internal::CaptureStderr();
  TopOrderQueue queue(fst, AnyArcFilter<StdArc>());
  const std::string log = ::testing::internal::GetCapturedStderr();
  FLAGS_fst_error_fatal = true;
  EXPECT_EQ(log, "ERROR: TopOrderQueue: fst is not acyclic.\n");
  EXPECT_TRUE(queue.Error());
  // States enqueued anyway are refused.
  queue.Enqueue(0);
  // The cleared order gives Enqueue_ no position for state 0, so it is dropped.
  EXPECT_TRUE(queue.Empty());
}

TEST(TopOrderQueueDeathTest, CyclicFstIsFatalByDefault) {
  VectorFst<StdArc> fst = MakeFst(1, 0, {{0, 1, 1, 1, 0}});
  // By default the same error ends the process with exit code 1 and a FATAL line.
  EXPECT_EXIT(TopOrderQueue(fst, AnyArcFilter<StdArc>()),
              ::testing::ExitedWithCode(1),
              "FATAL: TopOrderQueue: fst is not acyclic.");
}

}  // namespace
}  // namespace nlp_fst
