// The filter states of composition: the part of a composed state that the
// composition filter keeps besides the two operand states. Each compares by
// value and hashes to 32 bits; the default-constructed state is the
// no-state (-1 in every part) that blocks a pair of arcs.

#ifndef NLP_FST_LIB_FILTER_STATE_H_
#define NLP_FST_LIB_FILTER_STATE_H_

#include <cstdint>
#include <cstring>

namespace nlp_fst {

// One integer of type T.
template <class T>
class IntegerFilterState {
 public:
  using ValueType = T;

  IntegerFilterState() : state_(-1) {}
  explicit IntegerFilterState(T s) : state_(s) {}

  static const IntegerFilterState NoState() { return IntegerFilterState(); }

  // The value sign-extended to 32 bits.
  uint32_t Hash() const {
    return static_cast<uint32_t>(static_cast<int32_t>(state_));
  }
  bool operator==(const IntegerFilterState& other) const {
    return state_ == other.state_;
  }
  bool operator!=(const IntegerFilterState& other) const {
    return state_ != other.state_;
  }

  T GetState() const { return state_; }
  void SetState(T state) { state_ = state; }

 private:
  T state_;
};

// One weight; its no-state is Zero.
template <class W>
class WeightFilterState {
 public:
  using ValueType = W;

  WeightFilterState() : weight_(W::Zero()) {}
  explicit WeightFilterState(W weight) : weight_(weight) {}

  static const WeightFilterState NoState() { return WeightFilterState(); }

  // The bit pattern of the weight's float.
  uint32_t Hash() const {
    const float value = weight_.Value();
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }
  bool operator==(const WeightFilterState& other) const {
    return weight_.Value() == other.weight_.Value();
  }
  bool operator!=(const WeightFilterState& other) const {
    return !(*this == other);
  }

  W GetWeight() const { return weight_; }
  void SetWeight(W weight) { weight_ = weight; }

 private:
  W weight_;
};

// Two filter states side by side.
template <class S1, class S2>
class PairFilterState {
 public:
  PairFilterState() : state1_(S1::NoState()), state2_(S2::NoState()) {}
  PairFilterState(const S1& state1, const S2& state2)
      : state1_(state1), state2_(state2) {}

  static const PairFilterState NoState() { return PairFilterState(); }

  // The first hash rotated left by 5 bits, exclusive-or the second.
  uint32_t Hash() const {
    const uint32_t h1 = state1_.Hash();
    return ((h1 << 5) | (h1 >> 27)) ^ state2_.Hash();
  }
  bool operator==(const PairFilterState& other) const {
    return state1_ == other.state1_ && state2_ == other.state2_;
  }
  bool operator!=(const PairFilterState& other) const {
    return !(*this == other);
  }

  const S1& GetState1() const { return state1_; }
  const S2& GetState2() const { return state2_; }
  void SetState(const S1& state1, const S2& state2) {
    state1_ = state1;
    state2_ = state2;
  }

 private:
  S1 state1_;
  S2 state2_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FILTER_STATE_H_
