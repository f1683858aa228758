/*
 * Implements Var as a tagged value. Each constructor sets type_ and fills only the matching field,
 * leaving the rest at their defaults. Accessors and equality check type_ first, so a value never
 * reads as another type, except an int read as a double.
 */
#include "qx/var.h"

#include <cstdio>

namespace qx {

Var Var::Null() {
  Var var;
  var.type_ = kNull;
  return var;
}

Var::Var(bool value) : type_(kBool), bool_(value) {}

Var::Var(int32_t value) : type_(kInt), int_(value) {}

Var::Var(double value) : type_(kDouble), double_(value) {}

Var::Var(const char* value) {
  if (value == nullptr) {
    type_ = kNull;
  } else {
    type_ = kString;
    string_ = value;
  }
}

Var::Var(const std::string& value) : type_(kString), string_(value) {}

int32_t Var::AsInt() const {
  if (type_ == kInt) return int_;
  return 0;
}

double Var::AsDouble() const {
  if (type_ == kDouble) return double_;
  // Example: Var(int32_t 3).AsDouble() gives 3.0, while Var(3.0).AsInt() gives 0.
  if (type_ == kInt) return int_;
  return 0;
}

std::string Var::DebugString() const {
  char buffer[64];
  switch (type_) {
    case kUndefined:
      return "undefined";
    case kNull:
      return "null";
    case kBool:
      return bool_ ? "true" : "false";
    case kInt:
      snprintf(buffer, sizeof(buffer), "%d", int_);
      return buffer;
    case kDouble:
      snprintf(buffer, sizeof(buffer), "%g", double_);
      return buffer;
    case kString:
      return "\"" + string_ + "\"";
  }
  // Reached only for a type_ outside the enum.
  return "";
}

bool Var::operator==(const Var& other) const {
  // Types must match, so Var(int32_t 1) and Var(1.0) compare unequal.
  if (type_ != other.type_) return false;
  switch (type_) {
    case kUndefined:
    case kNull:
      return true;
    case kBool:
      return bool_ == other.bool_;
    case kInt:
      return int_ == other.int_;
    case kDouble:
      return double_ == other.double_;
    case kString:
      return string_ == other.string_;
  }
  return false;
}

}  // namespace qx
