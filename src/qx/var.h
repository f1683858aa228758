// A value exchanged with the host: page messages, URLs, paths and the
// properties of URL requests and responses.

#ifndef QX_VAR_H_
#define QX_VAR_H_

#include <cstdint>
#include <string>

namespace qx {

class Var {
 public:
  enum Type { kUndefined, kNull, kBool, kInt, kDouble, kString };

  Var() = default;
  static Var Null();
  explicit Var(bool value);
  explicit Var(int32_t value);
  explicit Var(double value);
  explicit Var(const char* value);  // null makes a null value
  explicit Var(const std::string& value);

  Type type() const { return type_; }
  bool is_undefined() const { return type_ == kUndefined; }
  bool is_null() const { return type_ == kNull; }
  bool is_bool() const { return type_ == kBool; }
  bool is_int() const { return type_ == kInt; }
  bool is_double() const { return type_ == kDouble; }
  bool is_string() const { return type_ == kString; }

  // The value, or false, 0 or an empty string for another type.
  bool AsBool() const { return type_ == kBool && bool_; }
  int32_t AsInt() const;
  double AsDouble() const;
  const std::string& AsString() const { return string_; }

  // A text form for log lines: strings quoted, other types by their value.
  std::string DebugString() const;

  bool operator==(const Var& other) const;
  bool operator!=(const Var& other) const { return !(*this == other); }

 private:
  Type type_ = kUndefined;
  bool bool_ = false;
  int32_t int_ = 0;
  double double_ = 0;
  std::string string_;
};

}  // namespace qx

#endif  // QX_VAR_H_
