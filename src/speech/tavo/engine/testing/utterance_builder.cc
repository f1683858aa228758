/*
 * Builds a LinguisticUtterance from a compact description such as "the/th-@ pilot/'p-ai.l-@-t",
 * and gives helpers that read, write and check the result. In a description, '|' separates
 * phrases, blanks separate tokens, "name=" names a token and '+' joins its words, '/' starts a
 * word's syllables, '.' separates syllables, a leading apostrophe marks stress, and '-' separates
 * phones. Builder walks this top-down, appending items to the phrase, token, word, syllable and
 * segment streams in order, so each parent's daughters lie next to each other in their stream.
 * Units then adds one unit per segment or per segment pair. CheckLinks reports the first broken
 * link it finds in any stream.
 */
#include "speech/tavo/engine/testing/utterance_builder.h"

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

namespace speech {
namespace tavo {
namespace testing_util {
namespace {

// The pieces of `text` between separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, separator)) pieces.push_back(piece);
  // getline drops a trailing empty piece, so "a|" gives {"a", ""}.
  if (!text.empty() && text.back() == separator) pieces.push_back("");
  // Empty text yields {""}, so an empty description reaches Phrase and fails as an empty phrase.
  if (text.empty()) pieces.push_back("");
  return pieces;
}

// The blank-separated tokens of `text`.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

void SetName(LinguisticItem* item, const std::string& name) {
  item->set_val("name", new Val(name));
}

// Appends an item named `name` under `parent` (which may be null).
LinguisticItem* AppendDaughter(LinguisticStream* stream, LinguisticItem* parent,
                               const std::string& name) {
  LinguisticItem* item = stream->Append();
  SetName(item, name);
  if (parent != nullptr) {
    // The new item extends the parent's daughter range; this only holds if a parent's daughters
    // are appended one after another.
    if (parent->first_daughter() == nullptr) parent->first_daughter(item);
    parent->last_daughter(item);
  }
  return item;
}

class Builder {
 public:
  explicit Builder(LinguisticUtterance* utt) : utt_(utt) {}

  bool Phrase(const std::string& text) {
    const std::vector<std::string> tokens = Tokens(text);
    // Also catches the empty piece between "||".
    if (tokens.empty()) return Fail("empty phrase");
    LinguisticItem* phrase =
        AppendDaughter(&utt_->phrases(), nullptr, "phrase");
    for (const std::string& token : tokens) {
      if (!Token(token, phrase)) return false;
    }
    return true;
  }

  bool Token(const std::string& text, LinguisticItem* phrase) {
    std::string words = text;
    std::string name;
    const size_t equals = text.find('=');
    // "gonna=going/g-o+to" makes token "gonna" with words "going" and "to"; "x=" leaves one empty
    // word and fails in Word.
    if (equals != std::string::npos) {
      name = text.substr(0, equals);
      words = text.substr(equals + 1);
    }
    const std::vector<std::string> word_texts = Split(words, '+');
    // Without "=", the token's text is its first word's name.
    if (equals == std::string::npos) {
      // word_texts is never empty, because Split returns at least one piece.
      name = word_texts[0].substr(0, word_texts[0].find('/'));
    }
    LinguisticItem* token = AppendDaughter(&utt_->tokens(), phrase, name);
    for (const std::string& word : word_texts) {
      if (!Word(word, token)) return false;
    }
    return true;
  }

  bool Word(const std::string& text, LinguisticItem* token) {
    const size_t slash = text.find('/');
    const std::string name = text.substr(0, slash);
    if (name.empty()) return Fail("empty word name in '" + text + "'");
    LinguisticItem* word = AppendDaughter(&utt_->words(), token, name);
    // A word with no '/' has no syllables or segments.
    if (slash == std::string::npos) return true;
    for (const std::string& syllable : Split(text.substr(slash + 1), '.')) {
      if (!Syllable(syllable, word)) return false;
    }
    return true;
  }

  bool Syllable(const std::string& text, LinguisticItem* word) {
    // "'p-ai" gives a syllable named "p-ai" with stress "1"; unstressed syllables get no stress
    // feature at all.
    const bool stressed = !text.empty() && text[0] == '\'';
    const std::string phones = stressed ? text.substr(1) : text;
    if (phones.empty()) return Fail("empty syllable");
    LinguisticItem* syllable = AppendDaughter(&utt_->syllables(), word, phones);
    if (stressed) syllable->set_val("stress", new Val("1"));
    for (const std::string& phone : Split(phones, '-')) {
      if (phone.empty()) return Fail("empty phone in '" + text + "'");
      AppendDaughter(&utt_->segments(), syllable, phone);
    }
    return true;
  }

  void Units(SpecMode mode) {
    if (mode == SpecMode::kNone) return;
    for (LinguisticItem* segment = utt_->segments().head(); segment != nullptr;
         segment = segment->next()) {
      // Every segment here was named by the builder, so the string name is present.
      std::string name = *(*segment)["name"]->sval;
      if (mode == SpecMode::kDiphones) {
        // Diphones skip the first segment: segments sil, g, o give units "sil-g" and "g-o", each a
        // daughter of its right-hand segment.
        if (segment->prev() == nullptr) continue;
        name = *(*segment->prev())["name"]->sval + "-" + name;
      }
      AppendDaughter(&utt_->units(), segment, name);
    }
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& error) {
    error_ = error;
    return false;
  }

  LinguisticUtterance* utt_;
  std::string error_;
};

}  // namespace

std::unique_ptr<LinguisticUtterance> BuildUtterance(
    const std::string& description, SpecMode mode, std::string* error) {
  std::unique_ptr<LinguisticUtterance> utt(new LinguisticUtterance);
  Builder builder(utt.get());
  for (const std::string& phrase : Split(description, '|')) {
    if (!builder.Phrase(phrase)) {
      if (error != nullptr) *error = builder.error();
      return nullptr;
    }
  }
  // Runs after all phrases, so diphones span phrase boundaries.
  builder.Units(mode);
  return utt;
}

std::vector<LinguisticItem*> Items(const LinguisticStream& stream) {
  std::vector<LinguisticItem*> items;
  for (LinguisticItem* item = stream.head(); item != nullptr;
       item = item->next()) {
    items.push_back(item);
  }
  return items;
}

std::vector<std::string> Names(const LinguisticStream& stream) {
  std::vector<std::string> names;
  for (const LinguisticItem* item : Items(stream)) {
    const bool has_name =
        item->contains("name") && (*item)["name"]->type == Val::STRING;
    // A missing or non-string name shows as "", the same as an empty name.
    names.push_back(has_name ? *(*item)["name"]->sval : "");
  }
  return names;
}

void SetFloats(const LinguisticStream& stream, const std::string& key,
               const std::vector<float>& values) {
  const std::vector<LinguisticItem*> items = Items(stream);
  // Surplus values or surplus items are ignored.
  for (size_t i = 0; i < items.size() && i < values.size(); ++i) {
    items[i]->set_val(key, new Val(values[i]));
  }
}

namespace {

float NumberOrNan(const TreeMap& map, const std::string& key) {
  // NaN stands for a missing or non-numeric value; INT values are converted.
  if (!map.contains(key)) return std::numeric_limits<float>::quiet_NaN();
  const Val* value = map[key];
  if (value->type == Val::FLOAT) return value->fval;
  if (value->type == Val::INT) return static_cast<float>(value->ival);
  return std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

std::vector<float> GetFloats(const LinguisticStream& stream,
                             const std::string& key) {
  std::vector<float> values;
  for (const LinguisticItem* item : Items(stream)) {
    values.push_back(NumberOrNan(*item, key));
  }
  return values;
}

float NestedFloat(const LinguisticItem& item, const std::string& map,
                  const std::string& key) {
  // The value must be a nested feature map (FEATS) for the key to be looked up inside it.
  if (!item.contains(map) || item[map]->type != Val::FEATS) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  return NumberOrNan(*item[map]->tmval, key);
}

// Returns "" when every stream passes, else the first fault found; streams are checked in index
// order.
std::string CheckLinks(const LinguisticUtterance& utt) {
  std::ostringstream fault;
  for (int s = 0; s < LinguisticUtterance::kNumStreams; ++s) {
    const LinguisticStream& stream = utt.stream(s);
    if ((stream.head() == nullptr) != (stream.tail() == nullptr)) {
      fault << "stream " << s << ": only one of head and tail is null";
      return fault.str();
    }
    if (stream.head() != nullptr && stream.head()->prev() != nullptr) {
      fault << "stream " << s << ": head has a prev";
      return fault.str();
    }
    std::set<const LinguisticItem*> seen;
    const LinguisticItem* last = nullptr;
    for (const LinguisticItem* item = stream.head(); item != nullptr;
         item = item->next()) {
      // A repeated item means the next chain loops, so the walk stops here instead of running
      // forever.
      if (!seen.insert(item).second) {
        fault << "stream " << s << ": cycle";
        return fault.str();
      }
      if (item->stream() != &stream) {
        // Items are numbered by position in the stream, counting from 0.
        fault << "stream " << s << ": item " << seen.size() - 1
              << " names another stream";
        return fault.str();
      }
      if (item->next() != nullptr && item->next()->prev() != item) {
        fault << "stream " << s << ": item " << seen.size() - 1
              << " is not its next's prev";
        return fault.str();
      }
      if ((item->first_daughter() == nullptr) !=
          (item->last_daughter() == nullptr)) {
        fault << "stream " << s << ": item " << seen.size() - 1
              << " has only one daughter link";
        return fault.str();
      }
      // Walks from first to last daughter by next; reaching null before the last daughter means
      // the range is broken.
      for (const LinguisticItem* d = item->first_daughter(); d != nullptr;
           d = d == item->last_daughter() ? nullptr : d->next()) {
        // Each daughter must point back to this item and lie in the same stream as the first
        // daughter.
        if (d->parent() != item ||
            d->stream() != item->first_daughter()->stream()) {
          fault << "stream " << s << ": item " << seen.size() - 1
                << " has a daughter that is not its own";
          return fault.str();
        }
        if (d != item->last_daughter() && d->next() == nullptr) {
          fault << "stream " << s << ": item " << seen.size() - 1
                << "'s daughters end before its last daughter";
          return fault.str();
        }
      }
      last = item;
    }
    // The tail must be the item the next chain ends on.
    if (stream.tail() != last) {
      fault << "stream " << s << ": tail is not the last item";
      return fault.str();
    }
  }
  return "";
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
