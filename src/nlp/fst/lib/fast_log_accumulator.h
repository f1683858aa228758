// Log-semiring sums of the arc weights of a range of arcs, on tropical
// arcs, for the look-ahead weights of label reachability.
//
// Init prepares, for every state of the other FST with at least `arc_limit`
// arcs, a cumulative table: entry 0 is +infinity, entry k the log-sum of the
// state's first k * arc_period arcs. Sum then answers a range from two
// table entries and at most arc_period - 1 single arcs at each end; states
// without a table are summed arc by arc. Copies share the tables through a
// plain reference count.

#ifndef NLP_FST_LIB_FAST_LOG_ACCUMULATOR_H_
#define NLP_FST_LIB_FAST_LOG_ACCUMULATOR_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_error.h"

namespace nlp_fst {

class FastLogAccumulator {
 public:
  using Arc = StdArc;
  using StateId = Arc::StateId;
  using Weight = Arc::Weight;

  FastLogAccumulator(int arc_limit = 20, int arc_period = 10);
  // Shares other's tables; takes over its settings and error flag.
  FastLogAccumulator(const FastLogAccumulator& other);
  ~FastLogAccumulator();

  FastLogAccumulator& operator=(const FastLogAccumulator&) = delete;

  // Builds the tables of fst, unless copy. A second Init, or a period
  // above the limit, is an error.
  template <class F>
  void Init(const F& fst, bool copy = false);

  // Selects the table of state s of the FST given to Init.
  void SetState(StateId s);

  // The log-sum of w and the weights of the arcs at [begin, end) of the
  // iterator's state; a range with end <= begin adds nothing. NaN after an
  // error.
  template <class Iterator>
  Weight Sum(Weight w, Iterator* aiter, int begin, int end);

  // The log-sum of two weights.
  static double LogPlus(double a, double b) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    if (a == kInf) return b;
    if (b == kInf) return a;
    return a <= b ? a - LogPosExp(b - a) : b - LogPosExp(a - b);
  }
  // log(1 + e^-x); 0 for +infinity.
  static double LogPosExp(double x);
  // The log-sum of the arcs between two table entries: -log(e^-f1 - e^-f2)
  // for f1 < f2. f2 <= f1 means that the arcs between add nothing (their
  // weights are all +infinity, or rounding): +infinity, not an error.
  static double LogMinus(double f1, double f2);

  bool Error() const { return error_; }
  int ArcLimit() const { return arc_limit_; }
  int ArcPeriod() const { return arc_period_; }
  // The table of the current state, or null.
  const double* StateTable() const { return state_weights_; }

 private:
  struct Data {
    std::vector<double> weights;
    std::vector<int32_t> positions;
    int ref_count = 1;
  };

  int arc_limit_;
  int arc_period_;
  Data* data_;
  const double* state_weights_ = nullptr;
  bool error_ = false;
};

template <class F>
void FastLogAccumulator::Init(const F& fst, bool copy) {
  if (copy) return;
  if (!data_->weights.empty() || arc_period_ > arc_limit_) {
    FSTERROR() << "FastLogAccumulator: initialization error.";
    error_ = true;
    return;
  }
  data_->positions.reserve(CountStates(fst));
  for (StateIterator<F> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    if (fst.NumArcs(s) < static_cast<size_t>(arc_limit_)) {
      data_->positions.push_back(-1);
      continue;
    }
    data_->positions.push_back(static_cast<int32_t>(data_->weights.size()));
    double sum = std::numeric_limits<double>::infinity();
    data_->weights.push_back(sum);
    int i = 0;
    for (ArcIterator<F> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      sum = LogPlus(sum, aiter.Value().weight.Value());
      if (++i % arc_period_ == 0) data_->weights.push_back(sum);
    }
  }
}

template <class Iterator>
FastLogAccumulator::Weight FastLogAccumulator::Sum(Weight w, Iterator* aiter,
                                                   int begin, int end) {
  if (error_) return Weight::NoWeight();
  double sum = w.Value();
  auto add_arcs = [&sum, aiter](int from, int to) {
    aiter->Seek(from);
    for (int i = from; i < to; ++i, aiter->Next()) {
      sum = LogPlus(sum, aiter->Value().weight.Value());
    }
  };
  if (state_weights_ == nullptr || end <= begin) {
    if (begin < end) add_arcs(begin, end);
    return Weight(static_cast<float>(sum));
  }
  const int kb = begin <= 0 ? 0 : (begin - 1) / arc_period_ + 1;
  const int ke = end / arc_period_;
  const int first = kb * arc_period_;
  const int last = ke * arc_period_;
  if (begin < first) add_arcs(begin, first < end ? first : end);
  if (first < last) {
    const double middle = LogMinus(state_weights_[ke], state_weights_[kb]);
    sum = LogPlus(sum, static_cast<float>(middle));
  }
  if (last < end) add_arcs(first > last ? first : last, end);
  return Weight(static_cast<float>(sum));
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FAST_LOG_ACCUMULATOR_H_
