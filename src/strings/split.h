// Lazy splitting of a text at a literal delimiter or at any of a set of
// characters, optionally dropping empty pieces.
//
//   std::vector<std::string> parts = strings::Split(text, ",");
//   for (StringPiece piece : strings::Split(text, strings::delimiter::AnyOf("
//   \t"),
//                                           strings::SkipEmpty())) { ... }
//
// Pieces are views into the caller's text: they are valid only while that
// text lives and is unchanged.

#ifndef STRINGS_SPLIT_H_
#define STRINGS_SPLIT_H_

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "strings/stringpiece.h"

namespace strings {
namespace delimiter {

// Splits at each occurrence of a text; the empty text splits between
// characters.
class Literal {
 public:
  explicit Literal(StringPiece text) : text_(text.ToString()) {}
  // The first occurrence at or after `pos`, or the empty piece at the end.
  StringPiece Find(StringPiece text, int32_t pos) const;
  bool operator==(const Literal& other) const { return text_ == other.text_; }

 private:
  std::string text_;
};

// Splits at any of a set of characters; the empty set splits between
// characters.
class AnyOf {
 public:
  explicit AnyOf(StringPiece chars) : chars_(chars.ToString()) {}
  StringPiece Find(StringPiece text, int32_t pos) const;
  bool operator==(const AnyOf& other) const { return chars_ == other.chars_; }

 private:
  std::string chars_;
};

}  // namespace delimiter

// Keeps only non-empty pieces.
struct SkipEmpty {
  bool operator()(StringPiece piece) const { return !piece.empty(); }
};

namespace internal {

struct NoFilter {
  bool operator()(StringPiece) const { return true; }
};

template <typename Delimiter, typename Filter>
class SplitIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = StringPiece;
  using difference_type = std::ptrdiff_t;
  using pointer = const StringPiece*;
  using reference = const StringPiece&;

  // A begin iterator, advanced to the first kept piece.
  SplitIterator(StringPiece text, Delimiter delimiter, Filter filter)
      : text_(text),
        pos_(0),
        delimiter_(delimiter),
        filter_(filter),
        at_end_(false) {
    ++*this;
  }
  // An end iterator.
  SplitIterator(StringPiece text, Delimiter delimiter, Filter filter,
                bool /*end*/)
      : text_(text),
        pos_(0),
        delimiter_(delimiter),
        filter_(filter),
        at_end_(true) {}

  const StringPiece& operator*() const { return curr_; }
  const StringPiece* operator->() const { return &curr_; }
  // Moves to the next piece the filter keeps, or to the end.
  SplitIterator& operator++() {
    do {
      if (curr_.end() == text_.end()) {
        at_end_ = true;
        break;
      }
      StringPiece found = delimiter_.Find(text_, pos_);
      const char* start = text_.data() + pos_;
      curr_ = StringPiece(start, static_cast<int32_t>(found.data() - start));
      pos_ += curr_.size() + found.size();
    } while (!filter_(curr_));
    return *this;
  }

  bool operator==(const SplitIterator& other) const {
    if (at_end_ || other.at_end_) return at_end_ && other.at_end_;
    return text_ == other.text_ && pos_ == other.pos_ &&
           delimiter_ == other.delimiter_ && curr_ == other.curr_;
  }
  bool operator!=(const SplitIterator& other) const {
    return !(*this == other);
  }

 private:
  StringPiece text_;
  int32_t pos_;
  Delimiter delimiter_;
  Filter filter_;
  bool at_end_;
  StringPiece curr_;  // Starts null, so an empty text has one piece.
};

template <typename Delimiter, typename Filter>
class Splitter {
 public:
  using const_iterator = SplitIterator<Delimiter, Filter>;

  Splitter(StringPiece text, Delimiter delimiter, Filter filter)
      : begin_(text, delimiter, filter), end_(text, delimiter, filter, true) {}

  const_iterator begin() const { return begin_; }
  const_iterator end() const { return end_; }

  operator std::vector<StringPiece>() const {  // NOLINT
    std::vector<StringPiece> pieces;
    for (const_iterator it = begin(); it != end(); ++it) pieces.push_back(*it);
    return pieces;
  }
  operator std::vector<std::string>() const {  // NOLINT
    std::vector<StringPiece> pieces = *this;
    std::vector<std::string> result(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i].CopyToString(&result[i]);
    }
    return result;
  }

 private:
  const_iterator begin_;
  const_iterator end_;
};

}  // namespace internal

inline internal::Splitter<delimiter::Literal, internal::NoFilter> Split(
    StringPiece text, const char* delim) {
  return {text, delimiter::Literal(delim), internal::NoFilter()};
}

template <typename Filter>
internal::Splitter<delimiter::Literal, Filter> Split(StringPiece text,
                                                     const char* delim,
                                                     Filter filter) {
  return {text, delimiter::Literal(delim), filter};
}

template <typename Filter = internal::NoFilter>
internal::Splitter<delimiter::AnyOf, Filter> Split(StringPiece text,
                                                   delimiter::AnyOf delim,
                                                   Filter filter = Filter()) {
  return {text, delim, filter};
}

}  // namespace strings

#endif  // STRINGS_SPLIT_H_
