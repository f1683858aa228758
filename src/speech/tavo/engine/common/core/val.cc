/*
 * Implements Val, a tagged value whose payload is one union field chosen by `type`; `owned` tells
 * Clear whether to delete a heap payload. The string and list constructors allocate and own copies
 * of their input. Copying goes through CopyFrom, which deep-copies heap payloads (FEATS through
 * TreeMap::DeepCopy) but shares VOID pointers without owning them. Copy assignment builds a
 * temporary and moves it in, and the move members take the raw payload word and leave the source
 * UNSET and unowned. ToString renders each kind as text and warns on kinds it can only show as a
 * placeholder.
 */
#include "speech/tavo/engine/common/core/val.h"

#include <cstdio>
#include <utility>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace {

constexpr int kNumberBuffer = 1000;

// Prints a fixed six decimals, for example 2.5f gives "2.500000". The float is widened to double
// for the varargs call.
std::string FormatFloat(float value) {
  char buffer[kNumberBuffer];
  snprintf(buffer, sizeof(buffer), "%.*f", 6, static_cast<double>(value));
  return buffer;
}

}  // namespace

Val::Val(const std::string& value)
    : sval(new std::string(value)), type(STRING), owned(true) {}

// A null char pointer gives an empty string.
Val::Val(const char* value)
    : sval(new std::string(value == nullptr ? "" : value)),
      type(STRING),
      owned(true) {}

Val::Val(const std::vector<Val>& value)
    : Vvval(new std::vector<Val>(value)), type(VAL_LIST), owned(true) {}

Val::Val(const std::vector<std::string>& value)
    : svval(new std::vector<std::string>(value)),
      type(STRING_LIST),
      owned(true) {}

Val::Val(const std::vector<float>& value)
    : fvval(new std::vector<float>(value)), type(FLOAT_LIST), owned(true) {}

Val::Val(const std::vector<int32_t>& value)
    : ivval(new std::vector<int32_t>(value)), type(INT_LIST), owned(true) {}

// The initial values are overwritten by CopyFrom, which sets type, owned and the payload itself.
Val::Val(const Val& other) : ival(0), type(UNSET), owned(false) {
  CopyFrom(other);
}

Val& Val::operator=(const Val& other) {
  if (this == &other) return *this;
  // Copy first: `other` may live inside this value's payload.
  Val copy(other);
  *this = std::move(copy);
  return *this;
}

// The payload moves through the ival word, which shares storage with the other union fields.
Val::Val(Val&& other) noexcept
    : ival(other.ival), type(other.type), owned(other.owned) {
  // The source is left UNSET and unowned, so clearing it frees nothing and the payload has one
  // owner.
  other.ival = 0;
  other.type = UNSET;
  other.owned = false;
}

Val& Val::operator=(Val&& other) noexcept {
  if (this == &other) return *this;
  // The old payload is released before the new one is taken, so it does not leak.
  Clear();
  ival = other.ival;
  type = other.type;
  owned = other.owned;
  other.ival = 0;
  other.type = UNSET;
  other.owned = false;
  return *this;
}

// CopyFrom overwrites without freeing, so the target must hold nothing owned, as in the copy
// constructor. `owned` becomes true only when a new heap copy is made.
void Val::CopyFrom(const Val& other) {
  type = other.type;
  owned = false;
  // Zeroing ival clears the whole union word, so the narrower float and bool leave no stale bytes
  // and a kind with no payload keeps a null pointer.
  ival = 0;
  switch (other.type) {
    case INT:
      ival = other.ival;
      break;
    case FLOAT:
      fval = other.fval;
      break;
    case BOOL:
      bval = other.bval;
      break;
    case VOID:
      pval = other.pval;
      break;
    // A hand-built value may lack its payload; its copy lacks it too.
    case STRING:
      // A null payload stays null, and the copy stays unowned.
      if (other.sval == nullptr) break;
      sval = new std::string(*other.sval);
      owned = true;
      break;
    case VAL_LIST:
      if (other.Vvval == nullptr) break;
      // Copying the vector copy-constructs each element, which recurses into CopyFrom.
      Vvval = new std::vector<Val>(*other.Vvval);
      owned = true;
      break;
    case STRING_LIST:
      if (other.svval == nullptr) break;
      svval = new std::vector<std::string>(*other.svval);
      owned = true;
      break;
    case FLOAT_LIST:
      if (other.fvval == nullptr) break;
      fvval = new std::vector<float>(*other.fvval);
      owned = true;
      break;
    case INT_LIST:
      if (other.ivval == nullptr) break;
      ivval = new std::vector<int32_t>(*other.ivval);
      owned = true;
      break;
    case FEATS:
      // A deep copy: the copy owns a map of its own.
      tmval = new TreeMap;
      if (other.tmval != nullptr) tmval->DeepCopy(*other.tmval);
      owned = true;
      break;
    default:  // UNSET, or a kind outside the table: nothing to copy.
      break;
  }
}

// Deletes only owned payloads, but resets the type, flag and payload word in every case, so a
// borrowed payload is simply forgotten.
void Val::Clear() {
  if (owned) {
    switch (type) {
      case STRING:
        delete sval;
        break;
      case VAL_LIST:
        delete Vvval;  // Each element clears itself.
        break;
      case STRING_LIST:
        delete svval;
        break;
      case FLOAT_LIST:
        delete fvval;
        break;
      case INT_LIST:
        delete ivval;
        break;
      case FEATS:
        delete tmval;
        break;
      default:
        break;
    }
  }
  type = UNSET;
  owned = false;
  ival = 0;
}

std::string Val::ToString() const {
  char buffer[kNumberBuffer];
  switch (type) {
    case UNSET:
      Logger::printf(LogLevel::Warn,
                     "Val wrote an UNSET, this can result in data loss");
      return "[UNSET] ";
    case INT:
      // Uses %lld so the full 64-bit range prints, for example -9000000000.
      snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(ival));
      return buffer;
    case FLOAT:
      return FormatFloat(fval);
    // A missing payload reads as an empty string or list.
    case STRING:
      return string_utils::QuoteString(sval == nullptr ? EmptyString : *sval);
    case VAL_LIST: {
      std::string text = "{ ";
      if (Vvval != nullptr) {
        // Nested elements recurse, so an inner list prints its own braces, as in "{ 1 { "a" } }".
        for (const Val& element : *Vvval) text += element.ToString() + " ";
      }
      return text + "}";
    }
    case STRING_LIST: {
      std::string text = "{ ";
      if (svval != nullptr) {
        for (const std::string& element : *svval) {
          text += string_utils::QuoteString(element) + " ";
        }
      }
      return text + "}";
    }
    case FLOAT_LIST: {
      std::string text = "{ ";
      if (fvval != nullptr) {
        for (float element : *fvval) text += FormatFloat(element) + " ";
      }
      return text + "}";
    }
    case INT_LIST: {
      std::string text = "{ ";
      if (ivval == nullptr) return text + "}";
      for (int32_t element : *ivval) {
        snprintf(buffer, sizeof(buffer), "%d", element);
        text += buffer;
        text += " ";
      }
      return text + "}";
    }
    case VOID:
      // VOID and FEATS have no text form, so they print a placeholder and warn.
      Logger::printf(LogLevel::Warn,
                     "Val wrote a VOID, this can result in data loss");
      return "[VOID] ";
    case FEATS:
      Logger::printf(LogLevel::Warn,
                     "Val wrote a FEATS, this can result in data loss");
      return "[FEATS] ";
    case BOOL:
      return bval ? "true" : "false";
    default:
      // A type code outside the switch logs an error and yields an empty string.
      TAVO_ERROR("Invalid Val type in ToString");
      return "";
  }
}

}  // namespace tavo
}  // namespace speech
