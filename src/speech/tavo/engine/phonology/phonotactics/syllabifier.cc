/*
 * Three functions that apply an initialised Phonotactics to a phone list, each walking it from the
 * end towards the start. LegalizeClusters inserts the legalizing vowel wherever a coda or onset
 * would become illegal. SyllabifyPhones writes a separator token between syllables, giving each
 * vowel the longest legal onset to its left. AssignStress appends stress marks to vowels of a
 * syllabified list, choosing the primary syllable from the spelling, marker phonemes or affix
 * position rules.
 */
#include "speech/tavo/engine/phonology/phonotactics/syllabifier.h"

#include <cstdint>
#include <set>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace {

bool Contains(const std::set<std::string>& set, const std::string& s) {
  return set.count(s) != 0;
}

// A negative limit casts to a huge unsigned value, so -1 means no limit: -1 becomes 4294967295.
bool Fits(size_t size, int32_t limit) {
  return size <= static_cast<uint32_t>(limit);
}

// The first element (in ascending order) that `text` starts with (or ends
// with); null when none. Empty elements never match.
const std::string* FirstAffix(const std::set<std::string>& set,
                              const std::string& text, bool prefix) {
  // The set is scanned in ascending order and the first match wins.
  for (const std::string& e : set) {
    if (e.empty() || e.size() > text.size()) continue;
    const size_t at = prefix ? 0 : text.size() - e.size();
    if (text.compare(at, e.size(), e) == 0) return &e;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> LegalizeClusters(const Phonotactics& rules,
                                          std::vector<std::string> phones) {
  // An empty input becomes the single legalizing vowel.
  if (phones.empty()) return {rules.legalizing_vowel_};
  std::vector<std::string> coda;
  std::vector<std::string> onset;
  bool coda_mode = true;
  // Walks right to left, starting in coda mode because consonants after the last vowel form a
  // coda.
  for (size_t i = phones.size(); i-- > 0;) {
    // Copied because the insert below can reallocate `phones`.
    const std::string p = phones[i];
    if (Contains(rules.all_vowels_, p)) {
      coda.clear();
      onset.clear();
      coda_mode = false;
    } else if (coda_mode) {
      // The coda grows leftwards; while it fits max_coda_ and stays legal, the consonant is kept.
      coda.insert(coda.begin(), p);
      if (Fits(coda.size(), rules.max_coda_) &&
          rules.LegalCluster(coda, "coda")) {
        continue;
      }
      // The vowel goes right after p, so p begins the onset of the new syllable; the indices still
      // to visit lie left of i and are unaffected.
      phones.insert(phones.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    rules.legalizing_vowel_);
      coda.clear();
      onset.assign(1, p);
      coda_mode = false;
    } else {
      onset.insert(onset.begin(), p);
      // Once the onset outgrows max_onset_ or becomes illegal, p closes the previous syllable and
      // starts its coda.
      if (!Fits(onset.size(), rules.max_onset_) ||
          !rules.LegalCluster(onset, "onset")) {
        coda.assign(1, p);
        coda_mode = true;
      }
    }
  }
  // Still in coda mode at the start means the leading consonants have no vowel to their left,
  // which includes input with no vowel at all, so a legalizing vowel is put in front.
  if (coda_mode) phones.insert(phones.begin(), rules.legalizing_vowel_);
  return phones;
}

std::vector<std::string> SyllabifyPhones(const Phonotactics& rules,
                                         const std::vector<std::string>& phones,
                                         const std::string& separator) {
  // Counts the vowels and remembers the first one, whose onset takes every leading consonant.
  size_t vowels = 0;
  size_t first_vowel = phones.size();
  for (size_t i = 0; i < phones.size(); ++i) {
    if (!Contains(rules.all_vowels_, phones[i])) continue;
    if (vowels++ == 0) first_vowel = i;
  }
  if (vowels == 0) return phones;
  // One separator between each pair of vowels: three phones with two vowels need 3 + 2 - 1 = 4
  // slots, filled from the back.
  std::vector<std::string> result(phones.size() + vowels - 1);
  size_t free = result.size();  // Slots below this index are free.
  auto write = [&](const std::string& token) {
    // Guards against writing past the front of `result`.
    if (free > 0) result[--free] = token;
  };
  std::vector<std::string> onset;
  bool onset_open = false;
  // Example with t a legal onset: "a t a" writes a, then t (accepted onset), then a separator and
  // a, giving "a", separator, "t", "a".
  for (size_t i = phones.size(); i-- > 0 && free > 0;) {
    const std::string& p = phones[i];
    if (Contains(rules.all_vowels_, p)) {
      // A vowel reached while an onset is open closes that syllable with a separator.
      if (onset_open) {
        write(separator);
        onset.clear();
      }
      write(p);
      onset_open = true;
    } else if (onset_open) {
      onset.insert(onset.begin(), p);
      // Consonants before the first vowel all belong to the first syllable.
      const bool accepted =
          i < first_vowel || (Fits(onset.size(), rules.max_onset_) &&
                              rules.LegalCluster(onset, "onset"));
      // The rejected consonant goes to the syllable on its left, so the separator is written first
      // and lands to its right.
      if (!accepted) {
        write(separator);
        onset.clear();
        onset_open = false;
      }
      write(p);
    } else {
      write(p);
    }
  }
  return result;
}

std::vector<std::string> AssignStress(const Phonotactics& rules,
                                      std::vector<std::string> tokens,
                                      const std::string& spelling,
                                      const std::string& separator) {
  // 1. Preparation.
  int syllables = 1;
  // Entry 0 is a placeholder so vowel k sits at index k.
  std::vector<bool> full = {false};  // full[k]: vowel k (1-based) is full.
  int first_vowel = -1;
  std::vector<std::string> flat_tokens;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t == separator) {
      ++syllables;
      continue;
    }
    flat_tokens.push_back(t);
    const bool is_full = Contains(rules.full_vowels_, t);
    if (is_full || Contains(rules.schwa_vowels_, t)) {
      full.push_back(is_full);
      // Index into `tokens`, separators included, of the first full or schwa vowel.
      if (first_vowel < 0) first_vowel = static_cast<int>(i);
    }
  }
  // Out-of-range vowel numbers count as not full.
  auto full_at = [&](int k) {
    return k >= 0 && static_cast<size_t>(k) < full.size() && full[k];
  };
  // The syllabified text keeps the separator tokens, all joined with blanks.
  const std::string syllabified = string_utils::ToString(tokens, " ");
  const std::string flat = string_utils::ToString(flat_tokens, " ");
  // Without a "1" mark, full vowels never get "1".
  const bool has_primary_mark = Contains(rules.all_stress_, "1");
  // The smallest reduced mark in set order, or empty when there is none.
  const std::string reduced_mark =
      rules.reduced_stress_.empty() ? "" : *rules.reduced_stress_.begin();

  // 2. The stressed syllable s; 0 for none.
  int s = 0;
  // a. An accented letter of the spelling.
  for (const std::string& e : rules.stress_spelling_vowels_) {
    // Only the first listed element found in the spelling decides, through the breaks below.
    const size_t at = spelling.find(e);
    if (at == std::string::npos) continue;
    size_t counted = 0;
    for (size_t b = 0; b < at; ++b) {
      // Counts single spelling letters that are full vowels before the accented element.
      counted += Contains(rules.full_vowels_, std::string(1, spelling[b]));
    }
    if (at == 0 || counted == 0) {
      s = 1;
      break;
    }
    int counter = 1;
    size_t used = 0;
    // Walks the syllabified text a character at a time, counting '.' characters, and stops one
    // step past the counted-th full vowel letter: with counted 1 and "k a . t a", the first "a"
    // sets the counter to 2.
    for (char c : syllabified) {
      if (Contains(rules.full_vowels_, std::string(1, c))) {
        if (++used == counted) {
          ++counter;
          break;
        }
      } else if (c == '.') {
        ++counter;
      }
    }
    s = counter;
    break;
  }
  // b. A phoneme that marks its syllable as stressed; the last one decides.
  if (s == 0) {
    // Each found marker overwrites s, so the last one in set order decides; s is one more than the
    // '.' characters before it.
    for (const std::string& m : rules.phonemes_marking_primary_) {
      const size_t at = m.empty() ? std::string::npos : syllabified.find(m);
      if (at == std::string::npos) continue;
      int dots = 0;
      for (size_t b = 0; b < at; ++b) dots += syllabified[b] == '.';
      s = 1 + dots;
    }
  }
  // c. Position rules.
  const int vowels = static_cast<int>(full.size()) - 1;
  // The position rules are tried in order and the first one that applies sets s.
  if (s == 0 && FirstAffix(rules.primary_in_first_if_startswith_, flat, true) &&
      full_at(1)) {
    s = 1;
  }
  if (s == 0 &&
      FirstAffix(rules.primary_in_second_if_startswith_, flat, true) &&
      vowels >= 2 && full_at(2)) {
    s = 2;
  }
  if (s == 0 &&
      FirstAffix(rules.primary_in_thirdlast_if_endswith_, flat, false) &&
      syllables > 2 && full_at(syllables - 2)) {
    s = syllables - 2;
  }
  if (s == 0 &&
      FirstAffix(rules.primary_in_secondlast_if_endswith_, flat, false) &&
      syllables > 1 && full_at(syllables - 1)) {
    s = syllables - 1;
  }
  if (s == 0 && FirstAffix(rules.primary_in_last_if_endswith_, flat, false) &&
      full_at(syllables)) {
    s = syllables;
  }
  // d.
  if (s < 0 || s > syllables) s = 0;

  // 3. Marks on full and reduced vowels.
  int counter = 1;
  // Set once the first vowel receives a mark in the no-stress case or a "1" otherwise; later full
  // vowels then get "2".
  bool primary_given = false;
  std::vector<size_t> both;  // Vowels that are both full and reduced.
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string& t = tokens[i];
    if (t == separator) {
      ++counter;
      continue;
    }
    const bool is_full = Contains(rules.full_vowels_, t);
    const bool is_schwa = Contains(rules.schwa_vowels_, t);
    if (is_full && is_schwa) {
      both.push_back(i);
    } else if (is_full) {
      // With no chosen syllable, the first full vowel gets "1" when that mark exists; each later
      // one gets "2".
      if (s == 0) {
        t += !primary_given && has_primary_mark ? "1" : "2";
        primary_given = true;
      } else if (counter == s && !primary_given) {
        t += "1";
        primary_given = true;
      } else {
        t += "2";
      }
    } else if (is_schwa) {
      t += reduced_mark;
    }
  }
  // 4. Vowels in both sets.
  for (size_t i : both) {
    // Vowels in both sets are marked last: the first gets "1" only if no primary was given and "1"
    // exists; the rest get the reduced mark.
    tokens[i] += primary_given || !has_primary_mark ? reduced_mark : "1";
    primary_given = true;
  }
  // 5. No primary stress at all.
  if (!primary_given && has_primary_mark) {
    TAVO_INFO("No primary stress assigned to: %s, spelling: %s", flat.c_str(),
              spelling.c_str());
    if (first_vowel < 0) {
      TAVO_ERROR("No vowels found for pron: %s in stress asignnent!",
                 flat.c_str());
    } else {
      // Replaces the first full or schwa vowel token with the legalizing vowel carrying "1".
      tokens[first_vowel] = rules.legalizing_vowel_ + "1";
    }
  }
  return tokens;
}

}  // namespace tavo
}  // namespace speech
