/*
 * Wraps RE2 in leftmost-longest mode. Compile stores the expression and its capturing-group count.
 * GetAllMatches uses that count to size its capture buffer and each match's group vectors. It then
 * searches the whole text again and again from a moving start offset, turning each capture into
 * byte offsets in the text. After an empty match it steps on by one UTF-8 character, using
 * CharLength. A null expression means nothing is compiled, and each method checks for it.
 */
#include "speech/tavo/engine/common/core/regexp.h"

#include <algorithm>
#include <limits>
#include <new>

#include "re2/re2.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

// The number of bytes of the UTF-8 character whose lead byte is at `pos`,
// never past `size`. Bytes that cannot start a character count as one.
size_t CharLength(const std::string& text, size_t pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A lead byte that promises more bytes than remain is cut to what is left: for the truncated
  // "\xE2\x82" at 0, min(3, 2) gives 2, so the next search lands exactly on the end.
  return std::min(length, text.size() - pos);
}

}  // namespace

Regexp::Regexp() = default;
Regexp::~Regexp() = default;

bool Regexp::Compile(const std::string& pattern) {
  // Cleared first, so a failure below leaves no expression and num_groups() reads -1.
  re_.reset();
  num_groups_ = -1;

  RE2::Options options;
  options.set_longest_match(true);
  // Errors are reported once, through TAVO_ERROR with the pattern, rather than by RE2's own
  // logging.
  options.set_log_errors(false);
  std::unique_ptr<RE2> re(new (std::nothrow) RE2(pattern, options));
  if (re == nullptr) {
    TAVO_ERROR("Error in allocating regexp '%s'", pattern.c_str());
    return false;
  }
  if (!re->ok()) {
    TAVO_ERROR("Error in compiling regexp '%s' : %s", pattern.c_str(),
               re->error().c_str());
    return false;
  }
  num_groups_ = re->NumberOfCapturingGroups();
  re_ = std::move(re);
  return true;
}

int32_t Regexp::GetAllMatches(const std::string& text,
                              std::vector<RegMatch>* matches) const {
  // Returning before clear() is what leaves `matches` untouched when nothing is compiled.
  if (re_ == nullptr) return 0;
  matches->clear();
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    // Positions are 32-bit offsets.
    TAVO_ERROR("Text of %zu bytes is too long to search", text.size());
    return 0;
  }

  const re2::StringPiece input(text);
  std::vector<re2::StringPiece> sub(num_groups_ + 1);
  size_t pos = 0;
  int32_t count = 0;
  // Each search gets the whole text plus a start offset, so ^ and \b see the bytes before pos. pos
  // may equal the size, so an empty match at the very end is still found.
  while (pos <= text.size() &&
         re_->Match(input, pos, text.size(), RE2::UNANCHORED, sub.data(),
                    static_cast<int>(sub.size()))) {
    RegMatch m;
    m.start = static_cast<int32_t>(sub[0].data() - text.data());
    m.length = static_cast<int32_t>(sub[0].size());
    m.end = m.start + m.length;
    m.match.assign(sub[0].data(), sub[0].size());
    m.num_groups = num_groups_;
    m.groups.reserve(num_groups_);
    m.group_starts.reserve(num_groups_);
    m.group_ends.reserve(num_groups_);
    for (int32_t g = 1; g <= num_groups_; ++g) {
      // RE2 gives a null piece for a group outside the match, while a group that matched empty
      // text has real data and so a real position.
      if (sub[g].data() == nullptr) {
        m.groups.emplace_back();
        m.group_starts.push_back(-1);
        m.group_ends.push_back(-1);
        continue;
      }
      const int32_t start = static_cast<int32_t>(sub[g].data() - text.data());
      m.groups.emplace_back(sub[g].data(), sub[g].size());
      m.group_starts.push_back(start);
      m.group_ends.push_back(start + static_cast<int32_t>(sub[g].size()));
    }
    matches->push_back(std::move(m));
    ++count;

    const RegMatch& last = matches->back();
    // For "a*" on "baaa": the empty match at 0 moves pos to 1, "aaa" ends at 4, and the empty
    // match at 4 sets pos to 5, past the size, which stops the loop.
    pos = static_cast<size_t>(last.end);
    if (last.length == 0) {
      // The same empty match would be found again here: move on by one
      // character, or past the end of the text, which ends the search.
      pos += pos < text.size() ? CharLength(text, pos) : 1;
    }
  }
  return count;
}

bool Regexp::PartialMatch(const std::string& text) const {
  if (re_ == nullptr) return false;
  return re_->Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

}  // namespace tavo
}  // namespace speech
