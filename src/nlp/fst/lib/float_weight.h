// The numeric weights of the FST library: the tropical semiring (Plus is the
// minimum, Times is addition) and the log semiring, each on one IEEE-754
// number, with the floating-point limits they are built on and the natural
// order of the tropical weight.
//
// Zero() is +infinity (the weight of no path; a state whose final weight is
// Zero() is not final) and One() is 0. Operations on an argument that is not a
// Member() (NaN or -infinity) yield NoWeight(), a quiet NaN, and never fail.

#ifndef NLP_FST_LIB_FLOAT_WEIGHT_H_
#define NLP_FST_LIB_FLOAT_WEIGHT_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>

#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

// Floating-point constants, each computed once on first use.
template <class T>
class FloatLimits {
 public:
  static T PosInfinity() {
    static const T pos_infinity = std::numeric_limits<T>::infinity();
    return pos_infinity;
  }

  static T NegInfinity() {
    static const T neg_infinity = -PosInfinity();
    return neg_infinity;
  }

  static T NumberBad() {
    static const T number_bad = std::numeric_limits<T>::quiet_NaN();
    return number_bad;
  }
};

// The precision part of a weight's type name: empty for 32-bit values, else
// the value's width in bits ("64").
template <class T>
std::string FloatWeightPrecisionString() {
  if (sizeof(T) == 4) return "";
  std::ostringstream out;
  out << static_cast<int64_t>(8 * sizeof(T));
  return out.str();
}

// Builds "<base><precision>" for the type name of a weight on T.
template <class T>
std::string FloatWeightTypeName(const char* base) {
  const std::string precision = FloatWeightPrecisionString<T>();
  std::string name;
  name.reserve(std::char_traits<char>::length(base) + precision.size());
  name.append(base);
  name.append(precision);
  return name;
}

// One floating-point value; the common part of the numeric weights.
template <class T>
class FloatWeightTpl {
 public:
  using ValueType = T;

  FloatWeightTpl() = default;
  constexpr FloatWeightTpl(T value) : value_(value) {}  // NOLINT

  T Value() const { return value_; }

 protected:
  T value_ = T();
};

// Exact comparison of the stored values at the weight's own width: NaN is
// unequal to everything, itself included, and -0.0 equals 0.0. Each weight
// type has its own pair so that weights of different types never compare.
template <class T>
inline bool FloatValuesEqual(T v1, T v2) {
  return v1 == v2;
}

// The tropical semiring: Plus is the minimum, Times is addition.
template <class T>
class TropicalWeightTpl : public FloatWeightTpl<T> {
 public:
  using FloatWeightTpl<T>::Value;
  using ReverseWeight = TropicalWeightTpl<T>;

  TropicalWeightTpl() = default;
  constexpr TropicalWeightTpl(T value) : FloatWeightTpl<T>(value) {}  // NOLINT

  static TropicalWeightTpl Zero() {
    return TropicalWeightTpl(FloatLimits<T>::PosInfinity());
  }
  static TropicalWeightTpl One() { return TropicalWeightTpl(T(0)); }
  static TropicalWeightTpl NoWeight() {
    return TropicalWeightTpl(FloatLimits<T>::NumberBad());
  }

  static const std::string& Type() {
    static const std::string type = FloatWeightTypeName<T>("tropical");
    return type;
  }

  static constexpr uint64_t Properties() {
    return kSemiring | kCommutative | kIdempotent | kPath;
  }

  // True unless the value is NaN or -infinity; +infinity (Zero) is a member.
  bool Member() const {
    return !std::isnan(Value()) && Value() != FloatLimits<T>::NegInfinity();
  }

  // The value rounded to the nearest multiple of delta; infinities and NaN
  // pass through.
  TropicalWeightTpl Quantize(float delta = kDelta) const {
    const T v = Value();
    if (v == FloatLimits<T>::NegInfinity() ||
        v == FloatLimits<T>::PosInfinity() || std::isnan(v)) {
      return *this;
    }
    const T d = static_cast<T>(delta);
    return TropicalWeightTpl(std::floor(v / d + T(0.5)) * d);
  }

  ReverseWeight Reverse() const { return *this; }

  // The bit pattern of the value (+0 and -0 differ).
  size_t Hash() const {
    typename std::conditional<sizeof(T) == 4, uint32_t, uint64_t>::type bits;
    static_assert(sizeof(bits) == sizeof(T), "hash of 32- or 64-bit values");
    const T v = Value();
    std::memcpy(&bits, &v, sizeof(bits));
    return static_cast<size_t>(bits);
  }
};

template <class T>
inline bool operator==(const TropicalWeightTpl<T>& w1,
                       const TropicalWeightTpl<T>& w2) {
  return FloatValuesEqual(w1.Value(), w2.Value());
}

template <class T>
inline bool operator!=(const TropicalWeightTpl<T>& w1,
                       const TropicalWeightTpl<T>& w2) {
  return !(w1 == w2);
}

template <class T>
inline TropicalWeightTpl<T> Plus(const TropicalWeightTpl<T>& w1,
                                 const TropicalWeightTpl<T>& w2) {
  if (!w1.Member() || !w2.Member()) return TropicalWeightTpl<T>::NoWeight();
  return w1.Value() < w2.Value() ? w1 : w2;
}

template <class T>
inline TropicalWeightTpl<T> Times(const TropicalWeightTpl<T>& w1,
                                  const TropicalWeightTpl<T>& w2) {
  if (!w1.Member() || !w2.Member()) return TropicalWeightTpl<T>::NoWeight();
  const T f1 = w1.Value();
  const T f2 = w2.Value();
  if (f1 == FloatLimits<T>::PosInfinity()) return w1;
  if (f2 == FloatLimits<T>::PosInfinity()) return w2;
  return TropicalWeightTpl<T>(f1 + f2);
}

// w1 - w2; the division type makes no difference for this commutative weight.
template <class T>
inline TropicalWeightTpl<T> Divide(const TropicalWeightTpl<T>& w1,
                                   const TropicalWeightTpl<T>& w2,
                                   DivideType type = DIVIDE_ANY) {
  (void)type;
  if (!w1.Member() || !w2.Member()) return TropicalWeightTpl<T>::NoWeight();
  const T f1 = w1.Value();
  const T f2 = w2.Value();
  if (f2 == FloatLimits<T>::PosInfinity()) {
    return TropicalWeightTpl<T>::NoWeight();
  }
  if (f1 == FloatLimits<T>::PosInfinity()) {
    return TropicalWeightTpl<T>(FloatLimits<T>::PosInfinity());
  }
  return TropicalWeightTpl<T>(f1 - f2);
}

// True when the two values lie within delta of each other.
template <class T>
inline bool NearlyEqual(const TropicalWeightTpl<T>& w1,
                        const TropicalWeightTpl<T>& w2, float delta = kDelta) {
  const T d = static_cast<T>(delta);
  return w1.Value() <= w2.Value() + d && w2.Value() <= w1.Value() + d;
}

// The log semiring on T. The system builds, copies, reads and writes FSTs over
// it but computes nothing in it, so only its values are provided.
template <class T>
class LogWeightTpl : public FloatWeightTpl<T> {
 public:
  using FloatWeightTpl<T>::Value;

  LogWeightTpl() = default;
  constexpr LogWeightTpl(T value) : FloatWeightTpl<T>(value) {}  // NOLINT

  static LogWeightTpl Zero() {
    return LogWeightTpl(FloatLimits<T>::PosInfinity());
  }
  static LogWeightTpl One() { return LogWeightTpl(T(0)); }

  static const std::string& Type() {
    static const std::string type = FloatWeightTypeName<T>("log");
    return type;
  }

  static constexpr uint64_t Properties() { return kSemiring | kCommutative; }
};

template <class T>
inline bool operator==(const LogWeightTpl<T>& w1, const LogWeightTpl<T>& w2) {
  return FloatValuesEqual(w1.Value(), w2.Value());
}

template <class T>
inline bool operator!=(const LogWeightTpl<T>& w1, const LogWeightTpl<T>& w2) {
  return !(w1 == w2);
}

// The natural order of an idempotent weight: w1 < w2 when Plus(w1, w2) is w1
// and the two differ. For tropical members this is the order of the values;
// any comparison with a non-member is false.
template <class W>
struct NaturalLess {
  using Weight = W;

  bool operator()(const W& w1, const W& w2) const {
    return Plus(w1, w2) == w1 && w1 != w2;
  }
};

using TropicalWeight = TropicalWeightTpl<float>;
using LogWeight = LogWeightTpl<float>;
using Log64Weight = LogWeightTpl<double>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FLOAT_WEIGHT_H_
