// The parameter text format of TreeMap.
//
// A file is read line by line. Header lines ("...X_File...", "VirelleFile...",
// "...Version 01..."), empty lines and lines starting with '#' are skipped.
// Every other line holds definitions, each a key (a dotted path), a value and
// a ';':
//   key 5 ;  key 2.5 ;  key true ;  key "text" ;  key ;  (UNSET)
//   key { 1 2 } ;  key { 1.5 2 } ;  key { "a" "b" } ;  key $other.key ;
// A "$" reference is resolved after the whole file has been read, in the
// order the references appear, by copying the value found at the target.
// '#' starts a comment wherever a key could start.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Keys read from text may name at most this many nested levels. Maps are
// freed, printed and searched recursively, so a key of a hundred thousand
// levels in a damaged file would otherwise overflow the stack.
constexpr size_t kMaxKeyLevels = 64;

// The "$" references of one file may build at most this many values per byte
// of the file, plus kReferenceSlack: each reference copies its target whole,
// so a few lines copying a map into itself would otherwise double it line by
// line, and a kilobyte could build gigabytes. A reference line is a few
// bytes, so the bound lets every reference copy a dozen values; a value of
// a nested map costs several allocations, so more would let a file of a few
// kilobytes take a large part of a second.
constexpr uint64_t kReferenceValuesPerByte = 2;
constexpr uint64_t kReferenceSlack = 1024;

// What a copy of a value costs, in values (one for the value, one per list
// element and per 16 bytes of text, nested maps whole), added to `*values`;
// returns how deep the value nests maps. Weighing stops once `*values`
// passes `limit`, so even a huge value costs no more to weigh than the
// limit.
size_t Weigh(const Val& value, uint64_t limit, uint64_t* values) {
  ++*values;
  switch (value.type) {
    case Val::STRING:
      if (value.sval != nullptr) *values += value.sval->size() / 16;
      break;
    case Val::VAL_LIST:
      if (value.Vvval == nullptr) break;
      for (const Val& element : *value.Vvval) {
        if (*values > limit) break;
        Weigh(element, limit, values);
      }
      break;
    case Val::STRING_LIST:
      if (value.svval == nullptr) break;
      for (const std::string& element : *value.svval) {
        *values += 1 + element.size() / 16;
      }
      break;
    case Val::FLOAT_LIST:
      if (value.fvval != nullptr) *values += value.fvval->size();
      break;
    case Val::INT_LIST:
      if (value.ivval != nullptr) *values += value.ivval->size();
      break;
    case Val::FEATS: {
      if (value.tmval == nullptr || value.tmval->table() == nullptr) break;
      size_t levels = 0;
      for (const auto& entry : *value.tmval->table()) {
        if (*values > limit) break;
        if (entry.second == nullptr) continue;
        levels = std::max(levels, Weigh(*entry.second, limit, values));
      }
      return levels + 1;
    }
    default:
      break;
  }
  return 0;
}

// The scanners below track whether a position lies inside double quotes: a
// '"' toggles the state unless an odd number of backslashes stands directly
// before it (as string_utils::IsUnescapedQuote decides, in one pass).

// The first ';' outside quotes at or after `begin` (which starts outside).
size_t FindDefinitionEnd(const std::string& text, size_t begin) {
  bool inside = false;
  int backslashes = 0;
  for (size_t i = begin; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ';' && !inside) return i;
    if (c == '"' && backslashes % 2 == 0) inside = !inside;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return std::string::npos;
}

// The first unescaped '"' at or after `begin`.
size_t FindClosingQuote(const std::string& text, size_t begin) {
  int backslashes = 0;
  for (size_t i = begin; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && backslashes % 2 == 0) return i;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return std::string::npos;
}

// True when `marker` occurs in `text` outside quotes.
bool ContainsOutsideQuotes(const std::string& text, const std::string& marker) {
  bool inside = false;
  int backslashes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!inside && text.compare(i, marker.size(), marker) == 0) return true;
    const char c = text[i];
    if (c == '"' && backslashes % 2 == 0) inside = !inside;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return false;
}

// Header lines and comments of the format. A header marker inside a quoted
// value is data, not a header.
bool IsSkippedLine(const std::string& line) {
  return line.empty() || line[0] == '#' ||
         line.compare(0, 11, "VirelleFile") == 0 ||
         ContainsOutsideQuotes(line, "X_File") ||
         ContainsOutsideQuotes(line, "Version 01");
}

// strtod of the whole text, narrowed to a float (out-of-range values become
// infinities, as IEEE rounding gives).
bool ParseFloat(const std::string& text, float* value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double parsed = strtod(begin, &end);
  if (end != begin + text.size()) return false;
  if (std::isfinite(parsed) &&
      std::fabs(parsed) > std::numeric_limits<float>::max()) {
    *value = std::copysign(std::numeric_limits<float>::infinity(), parsed);
  } else {
    *value = static_cast<float>(parsed);
  }
  return true;
}

// A number token: INT when IsInt accepts it, else FLOAT; false otherwise.
bool ParseNumber(const std::string& text, Val* value) {
  if (string_utils::IsInt(text)) {
    *value = Val(static_cast<int64_t>(strtoll(text.c_str(), nullptr, 10)));
    return true;
  }
  float f;
  if (ParseFloat(text, &f)) {
    *value = Val(f);
    return true;
  }
  return false;
}

#define TAVO_LIST_FAILURE_(why) \
  TAVO_ERROR("Failed to parse a val \"%s\", " why, value_text.c_str())

// Reads a list value "{ ... }" (the text starts with '{' and ends with '}').
Val* ParseList(const std::string& value_text) {
  // The list is read as NUL-terminated text.
  const std::string text(value_text.c_str());
  std::vector<Val> elements;
  size_t pos = 1;
  while (true) {
    if (pos >= text.size()) {
      TAVO_LIST_FAILURE_("it didnt end with a }");
      return nullptr;
    }
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos >= text.size()) {
      TAVO_LIST_FAILURE_("failed to find closing }");
      return nullptr;
    }
    if (text[pos] == '}') break;
    if (text[pos] == '"') {
      const size_t close = FindClosingQuote(text, pos + 1);
      if (close == std::string::npos) {
        TAVO_LIST_FAILURE_("failed to find closing quote");
        return nullptr;
      }
      std::string token;
      for (size_t i = pos + 1; i < close; ++i) {
        if (text[i] == '\\' && i + 1 < close &&
            (text[i + 1] == '"' || text[i + 1] == '\\')) {
          ++i;
        }
        token.push_back(text[i]);
      }
      elements.emplace_back(token);
      pos = close + 1;
      continue;
    }
    size_t end = pos;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (end >= text.size()) {
      TAVO_LIST_FAILURE_("failed to find end of a token");
      return nullptr;
    }
    Val element;
    if (!ParseNumber(text.substr(pos, end - pos), &element)) {
      TAVO_LIST_FAILURE_("unknown token type in list");
      return nullptr;
    }
    elements.push_back(std::move(element));
    pos = end + 1;
  }

  if (elements.empty()) return new Val(std::vector<std::string>());
  const int32_t kind = elements[0].type;
  const bool uniform =
      std::all_of(elements.begin(), elements.end(),
                  [kind](const Val& element) { return element.type == kind; });
  if (!uniform) return new Val(elements);
  switch (kind) {
    case Val::STRING: {
      std::vector<std::string> strings;
      strings.reserve(elements.size());
      for (const Val& element : elements) strings.push_back(*element.sval);
      return new Val(strings);
    }
    case Val::INT: {
      std::vector<int32_t> ints;
      ints.reserve(elements.size());
      for (const Val& element : elements) {
        ints.push_back(static_cast<int32_t>(element.ival));
      }
      return new Val(ints);
    }
    default: {
      std::vector<float> floats;
      floats.reserve(elements.size());
      for (const Val& element : elements) floats.push_back(element.fval);
      return new Val(floats);
    }
  }
}

#undef TAVO_LIST_FAILURE_

// Makes a value from its stripped text (not a reference); null when the
// text is no valid value.
Val* MakeVal(const std::string& text) {
  if (text.empty()) return new Val;
  if (text.size() > 1 && text.front() == '{' && text.back() == '}') {
    return ParseList(text);
  }
  if (text.front() == '"') {
    // Backslashes stay as written.
    size_t length = text.size() - 1;
    if (text.size() > 1 && text.back() == '"') --length;
    return new Val(text.substr(1, length));
  }
  Val number;
  if (ParseNumber(text, &number)) return new Val(std::move(number));
  if (text == "True" || text == "true" || text == "TRUE") return new Val(true);
  if (text == "False" || text == "false" || text == "FALSE") {
    return new Val(false);
  }
  return nullptr;
}

// Appends the text of every definition under `map`, keys in byte order.
void AppendSorted(const TreeMap& map, const std::string& prefix,
                  std::string* text) {
  const TreeMap::Table* table = map.table();
  if (table == nullptr) return;
  std::vector<const TreeMap::Table::value_type*> entries;
  entries.reserve(table->size());
  for (const auto& entry : *table) entries.push_back(&entry);
  std::sort(
      entries.begin(), entries.end(),
      [](const TreeMap::Table::value_type* a,
         const TreeMap::Table::value_type* b) { return a->first < b->first; });
  for (const auto* entry : entries) {
    *text += map.ToIOString(prefix + entry->first, entry->second);
  }
}

}  // namespace

bool TreeMap::StringToTreeMap(const std::string& line, TreeMap* map,
                              References* references) {
  if (line.empty() || line[0] == '#') return true;
  std::string text = line;
  string_utils::StripWhitespace(&text);
  if (text.empty()) return true;
  if (map == nullptr) {
    TAVO_ERROR("No map to parse \"%s\" into", text.c_str());
    return false;
  }
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    const size_t key_begin = pos;
    while (pos < text.size() && !IsBlank(text[pos])) ++pos;
    const std::string key = text.substr(key_begin, pos - key_begin);
    if (key.empty() || key[0] == '#') return true;

    if (static_cast<size_t>(std::count(key.begin(), key.end(), '.')) >=
        kMaxKeyLevels) {
      TAVO_ERROR("TreeMap key has more than %zu levels: \"%.64s...\"",
                 kMaxKeyLevels, key.c_str());
      return false;
    }

    const size_t semicolon = FindDefinitionEnd(text, pos);
    if (semicolon == std::string::npos) {
      TAVO_ERROR("TreeMap definition does not end in ';' : \"%s\"",
                 text.c_str());
      return false;
    }
    std::string value_text = text.substr(pos, semicolon - pos);
    string_utils::StripWhitespace(&value_text);
    if (!value_text.empty() && value_text[0] == '$') {
      if (references != nullptr) {
        references->emplace_back(key, value_text.substr(1));
      }
    } else {
      Val* value = MakeVal(value_text);
      if (value == nullptr) {
        TAVO_ERROR("Failed to parse val \"%s\"", value_text.c_str());
        return false;
      }
      if (!map->IOParsePath(key, value)) {
        delete value;
        TAVO_ERROR("Failed to parse path \"%s\"", key.c_str());
        return false;
      }
    }
    pos = semicolon + 1;
    if (pos >= text.size()) return true;
  }
}

bool TreeMap::Load(FileResource* resource) {
  if (resource == nullptr) {
    TAVO_ERROR("No resource to load a tree map from");
    return false;
  }
  References references;
  uint64_t bytes = 0;
  while (!resource->eof()) {
    const int64_t before = resource->Tell();
    const std::string line = file_utils::getline(resource);
    bytes += line.size() + 1;
    if (line.empty() && !resource->eof() && before >= 0 &&
        resource->Tell() == before) {
      // Nothing was read, yet the end is not reached: a failing stream.
      TAVO_ERROR("Failed to read \"%s\"", resource->filename().c_str());
      return false;
    }
    if (IsSkippedLine(line)) continue;
    if (!StringToTreeMap(line, this, &references)) {
      TAVO_ERROR("Failed to process tree map line \"%s\"", line.c_str());
      return false;
    }
  }
  const uint64_t limit = kReferenceValuesPerByte * bytes + kReferenceSlack;
  uint64_t budget = limit;
  for (const auto& reference : references) {
    const std::string& key = reference.first;
    const std::string& target = reference.second;
    if (!dot_contains(target)) {
      TAVO_ERROR("Tried to reference an unset feature in params file %s",
                 target.c_str());
      return false;
    }
    const Val& source = *dot_val(target);
    uint64_t values = 0;
    const size_t levels = Weigh(source, budget, &values);
    if (values > budget) {
      TAVO_ERROR(
          "The references of %s build more than %llu values; the last "
          "copies \"%.64s\" into \"%.64s\"",
          resource->filename().c_str(), static_cast<unsigned long long>(limit),
          target.c_str(), key.c_str());
      return false;
    }
    const size_t key_levels =
        static_cast<size_t>(std::count(key.begin(), key.end(), '.')) + 1;
    if (key_levels + levels > kMaxKeyLevels) {
      TAVO_ERROR("Copying \"%.64s\" into \"%.64s\" nests more than %zu levels",
                 target.c_str(), key.c_str(), kMaxKeyLevels);
      return false;
    }
    budget -= values;
    Val* copy = new Val(source);
    if (!IOParsePath(key, copy)) {
      delete copy;
      TAVO_ERROR("Failed to parse path \"%s\"", key.c_str());
      return false;
    }
  }
  return true;
}

std::string TreeMap::ToString() const {
  std::string text;
  AppendSorted(*this, "", &text);
  return text;
}

std::string TreeMap::ToIOString(const std::string& prefix,
                                const Val* value) const {
  if (value == nullptr) return prefix + " ; ";
  if (value->type == Val::FEATS) {
    const TreeMap* nested = value->tmval;
    if (nested == nullptr || nested->table() == nullptr ||
        nested->table()->empty()) {
      return prefix + " () ; ";
    }
    // Nested keys are sorted too, so that the text is the same every time.
    std::string text;
    AppendSorted(*nested, prefix + ".", &text);
    return text;
  }
  return prefix + " " + value->ToString() + " ; ";
}

}  // namespace tavo
}  // namespace speech
