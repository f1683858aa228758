// A tagged value of a TreeMap: a scalar, a string, a list, a nested map or an
// untyped pointer.
//
// A value that is `owned` frees the heap object its payload points to when it
// is cleared or destroyed; a value that is not owned only forgets it. Copying
// a value (construction or assignment) always makes an independent value:
// strings, lists and nested maps are copied deeply and the copy owns them;
// VOID pointers are copied as they are and never freed by a value.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_VAL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_VAL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace tavo {

class TreeMap;

class Val {
 public:
  // The kinds; the numbering is fixed.
  enum Type {
    UNSET = 0,
    INT = 1,          // ival
    FLOAT = 2,        // fval
    STRING = 3,       // sval
    VAL_LIST = 4,     // Vvval
    STRING_LIST = 5,  // svval
    FLOAT_LIST = 6,   // fvval
    INT_LIST = 7,     // ivval
    VOID = 8,         // pval, never freed by the value
    FEATS = 9,        // tmval
    BOOL = 10,        // bval
  };

  // An UNSET value.
  Val() : ival(0), type(UNSET), owned(true) {}
  explicit Val(int64_t value) : ival(value), type(INT), owned(false) {}
  explicit Val(int32_t value) : ival(value), type(INT), owned(false) {}
  explicit Val(float value) : fval(value), type(FLOAT), owned(false) {}
  explicit Val(double value)
      : fval(static_cast<float>(value)), type(FLOAT), owned(false) {}
  explicit Val(bool value) : ival(0), type(BOOL), owned(false) { bval = value; }
  // The string and list kinds hold a heap copy of their own.
  explicit Val(const std::string& value);
  explicit Val(const char* value);
  explicit Val(const std::vector<Val>& value);
  explicit Val(const std::vector<std::string>& value);
  explicit Val(const std::vector<float>& value);
  explicit Val(const std::vector<int32_t>& value);
  // A VOID value carrying `pointer`, which the value never frees.
  explicit Val(void* pointer) : pval(pointer), type(VOID), owned(false) {}
  // A FEATS value; with `owned` it destroys `map` when cleared.
  Val(TreeMap* map, bool owned) : tmval(map), type(FEATS), owned(owned) {}

  Val(const Val& other);
  Val& operator=(const Val& other);
  // Moving hands the payload over and leaves `other` UNSET.
  Val(Val&& other) noexcept;
  Val& operator=(Val&& other) noexcept;
  ~Val() { Clear(); }

  // Frees an owned payload, then becomes an UNSET, non-owned value.
  void Clear();

  // The value's text in the parameter file syntax (Warn for the kinds that
  // the syntax cannot hold).
  std::string ToString() const;

  // The payload; which member is live depends on `type`.
  union {
    int64_t ival;
    float fval;
    std::string* sval;
    std::vector<Val>* Vvval;
    std::vector<std::string>* svval;
    std::vector<float>* fvval;
    std::vector<int32_t>* ivval;
    void* pval;
    TreeMap* tmval;
    bool bval;
  };
  int32_t type;
  bool owned;

 private:
  // Makes this (UNSET) value an independent copy of `other`.
  void CopyFrom(const Val& other);
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_VAL_H_
