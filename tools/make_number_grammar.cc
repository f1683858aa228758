// Writes the English number-name grammar: a grammar archive whose rules
// rewrite a digit string into the names of the number, words separated by
// single spaces.
//
//   make_number_grammar ARCHIVE
//
// Rules (tropical arcs over bytes, built arc by arc):
//   CARDINAL_NUMBER_NAME          1984 -> one thousand nine hundred eighty four
//   UK_CARDINAL_NUMBER_NAME       105 -> one hundred and five,
//                                 2001 -> two thousand and one
//   HUNDREDS_CARDINAL_NUMBER_NAME 1984 -> nineteen hundred eighty four (1100
//                                 to 9999 with a non-zero hundreds digit),
//                                 otherwise the cardinal
//   PLURAL_CARDINAL_NUMBER_NAME   the hundreds form, last word plural
//                                 (1980s -> eighties, 1900 -> nineteen
//                                 hundreds)
// Input is "0" or 1 to 19 digits without a leading zero, which covers every
// int64 magnitude including that of INT64_MIN; anything else has no rewrite.
// Exit status: 0 on success, 1 when the archive cannot be written, 2 for a
// usage error.

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/compose.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"

namespace {

using nlp_fst::StdArc;
using VectorFst = nlp_fst::VectorFst<StdArc>;
using StateId = StdArc::StateId;

const char* const kUnits[] = {"zero",    "one",       "two",      "three",
                              "four",    "five",      "six",      "seven",
                              "eight",   "nine",      "ten",      "eleven",
                              "twelve",  "thirteen",  "fourteen", "fifteen",
                              "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                             "fifty", "sixty", "seventy", "eighty", "ninety"};
// The scale word of each group of three digits, counted from the right.
const char* const kScales[] = {"",           "thousand", "million",
                               "billion",    "trillion", "quadrillion",
                               "quintillion"};
const int kMaxDigits = 19;

// The weight of the general cardinal paths; the hundreds form's paths weigh
// nothing, so a rewrite prefers them where both accept.
const float kCardinalWeight = 1;

// Adds a path from `from` to `to` that reads `digit` and writes `out` (one
// arc per output byte, the first reading the digit).
void AddPath(VectorFst* fst, StateId from, int digit, const std::string& out,
             StateId to, float weight = 0) {
  if (out.empty()) {
    fst->AddArc(from, StdArc(digit, 0, weight, to));
    return;
  }
  StateId state = from;
  for (size_t i = 0; i < out.size(); ++i) {
    const StateId next = i + 1 == out.size() ? to : fst->AddState();
    fst->AddArc(state,
                StdArc(i == 0 ? digit : 0, static_cast<unsigned char>(out[i]),
                       i == 0 ? weight : 0, next));
    state = next;
  }
}

// Joins words with single spaces, with a leading space when `started`.
std::string Words(const std::vector<std::string>& words, bool started) {
  std::string out;
  for (const std::string& word : words) {
    if (started || !out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// Where the reading of a cardinal stands: digits still to read, whether the
// current group of three is non-zero so far, whether its tens digit was 1
// (the teen word waits for the units digit), whether its tens digit was
// non-zero, and whether any word has been written.
struct Position {
  int left;
  bool group_nonzero;
  bool teen;
  bool tens_nonzero;
  bool started;
  bool operator<(const Position& o) const {
    return std::tie(left, group_nonzero, teen, tens_nonzero, started) <
           std::tie(o.left, o.group_nonzero, o.teen, o.tens_nonzero, o.started);
  }
};

// The words a digit writes at `pos`, and the position after it. `uk` puts
// "and" before the tens and units after a hundred, and in the last group
// after any higher group.
std::vector<std::string> Step(const Position& pos, int d, bool uk,
                              Position* next) {
  std::vector<std::string> words;
  const int place = (pos.left - 1) % 3;  // 2 hundreds, 1 tens, 0 units.
  const int scale = (pos.left - 1) / 3;
  *next = pos;
  next->left = pos.left - 1;
  // "and" before the tens and units: after this group's hundred, or in the
  // last group after a higher one.
  const bool and_here =
      uk && (scale == 0 ? pos.started : pos.group_nonzero && place < 2);
  if (place == 2) {
    if (d > 0) {
      words = {kUnits[d], "hundred"};
      next->group_nonzero = true;
    }
  } else if (place == 1) {
    next->tens_nonzero = d > 0;
    if (d > 0) {
      if (and_here) words.push_back("and");
      next->group_nonzero = true;
      if (d == 1) {
        next->teen = true;
      } else {
        words.push_back(kTens[d]);
      }
    }
  } else {
    if (pos.teen) {
      words.push_back(kUnits[10 + d]);
    } else if (d > 0) {
      if (and_here && !pos.tens_nonzero) words.push_back("and");
      words.push_back(kUnits[d]);
      next->group_nonzero = true;
    }
    if (next->group_nonzero && scale > 0) words.push_back(kScales[scale]);
    next->group_nonzero = false;
    next->teen = false;
    next->tens_nonzero = false;
  }
  if (!words.empty()) next->started = true;
  return words;
}

// Adds the cardinal paths, weighing `weight`, from the start state `start`.
void AddCardinal(VectorFst* fst, StateId start, bool uk, float weight) {
  const StateId final_state = fst->AddState();
  fst->SetFinal(final_state, 0);
  AddPath(fst, start, '0', kUnits[0], final_state, weight);
  std::map<Position, StateId> states;
  std::vector<Position> queue;
  auto state_of = [&](const Position& pos) {
    if (pos.left == 0) return final_state;
    auto it = states.find(pos);
    if (it != states.end()) return it->second;
    const StateId s = fst->AddState();
    states.emplace(pos, s);
    queue.push_back(pos);
    return s;
  };
  // The first digit, non-zero, also fixes the length.
  for (int length = 1; length <= kMaxDigits; ++length) {
    const Position first{length, false, false, false, false};
    for (int d = 1; d <= 9; ++d) {
      Position next;
      const std::vector<std::string> words = Step(first, d, uk, &next);
      AddPath(fst, start, '0' + d, Words(words, false), state_of(next), weight);
    }
  }
  while (!queue.empty()) {
    const Position pos = queue.back();
    queue.pop_back();
    const StateId from = states[pos];
    for (int d = 0; d <= 9; ++d) {
      Position next;
      const std::vector<std::string> words = Step(pos, d, uk, &next);
      AddPath(fst, from, '0' + d, Words(words, pos.started), state_of(next));
    }
  }
}

// The words of a two-digit number 1..99 given as tens and units digits.
std::vector<std::string> TwoDigits(int tens, int units) {
  if (tens < 2) return {kUnits[tens * 10 + units]};
  if (units == 0) return {kTens[tens]};
  return {kTens[tens], kUnits[units]};
}

// Adds the hundreds form of 1100..9999 with a non-zero hundreds digit from
// `start`: the first two digits as a number, "hundred", then the last two.
void AddHundreds(VectorFst* fst, StateId start) {
  const StateId final_state = fst->AddState();
  fst->SetFinal(final_state, 0);
  const StateId hundred = fst->AddState();
  for (int d1 = 1; d1 <= 9; ++d1) {
    const StateId first = fst->AddState();
    fst->AddArc(start, StdArc('0' + d1, 0, 0, first));
    for (int d2 = 1; d2 <= 9; ++d2) {
      std::vector<std::string> words = TwoDigits(d1, d2);
      words.push_back("hundred");
      AddPath(fst, first, '0' + d2, Words(words, false), hundred);
    }
  }
  for (int d3 = 0; d3 <= 9; ++d3) {
    const StateId tens = fst->AddState();
    fst->AddArc(hundred, StdArc('0' + d3, 0, 0, tens));
    for (int d4 = 0; d4 <= 9; ++d4) {
      const std::vector<std::string> words =
          d3 == 0 && d4 == 0 ? std::vector<std::string>() : TwoDigits(d3, d4);
      AddPath(fst, tens, '0' + d4, Words(words, true), final_state);
    }
  }
}

std::string Plural(const std::string& word) {
  if (word.back() == 'y') return word.substr(0, word.size() - 1) + "ies";
  if (word.back() == 'x') return word + "es";
  return word + "s";
}

// A transducer over word strings that copies them with the last word made
// plural.
VectorFst PluralLastWord() {
  std::set<std::string> vocabulary(std::begin(kUnits), std::end(kUnits));
  for (const char* word : kTens) {
    if (*word != '\0') vocabulary.insert(word);
  }
  for (const char* word : kScales) {
    if (*word != '\0') vocabulary.insert(word);
  }
  vocabulary.insert("hundred");
  VectorFst fst;
  const StateId word_start = fst.AddState();
  const StateId in_word = fst.AddState();
  const StateId final_state = fst.AddState();
  fst.SetStart(word_start);
  fst.SetFinal(final_state, 0);
  for (int c = 'a'; c <= 'z'; ++c) {
    fst.AddArc(word_start, StdArc(c, c, 0, in_word));
    fst.AddArc(in_word, StdArc(c, c, 0, in_word));
  }
  fst.AddArc(in_word, StdArc(' ', ' ', 0, word_start));
  for (const std::string& word : vocabulary) {
    // Reads the word, then writes its plural.
    StateId state = word_start;
    for (char c : word) {
      const StateId next = fst.AddState();
      fst.AddArc(state, StdArc(static_cast<unsigned char>(c), 0, 0, next));
      state = next;
    }
    const std::string plural = Plural(word);
    for (size_t i = 0; i < plural.size(); ++i) {
      const StateId next =
          i + 1 == plural.size() ? final_state : fst.AddState();
      fst.AddArc(state,
                 StdArc(0, static_cast<unsigned char>(plural[i]), 0, next));
      state = next;
    }
  }
  return fst;
}

void SortInput(VectorFst* fst) {
  nlp_fst::ArcSortMapper<StdArc, nlp_fst::ILabelCompare<StdArc>> mapper(
      *fst, nlp_fst::ILabelCompare<StdArc>());
  nlp_fst::StateMap(fst, &mapper);
}

VectorFst Cardinal(bool uk) {
  VectorFst fst;
  fst.SetStart(fst.AddState());
  AddCardinal(&fst, fst.Start(), uk, 0);
  SortInput(&fst);
  return fst;
}

VectorFst HundredsCardinal() {
  VectorFst fst;
  fst.SetStart(fst.AddState());
  AddCardinal(&fst, fst.Start(), false, kCardinalWeight);
  AddHundreds(&fst, fst.Start());
  SortInput(&fst);
  return fst;
}

}  // namespace

int main(int argc, char** argv) {
  FLAGS_fst_error_fatal = false;
  if (argc != 2) {
    fputs("usage: make_number_grammar ARCHIVE\n", stderr);
    return 2;
  }
  const VectorFst cardinal = Cardinal(false);
  const VectorFst uk = Cardinal(true);
  const VectorFst hundreds = HundredsCardinal();
  VectorFst plural_last = PluralLastWord();
  SortInput(&plural_last);
  VectorFst plural;
  nlp_fst::Compose(hundreds, plural_last, &plural);
  SortInput(&plural);
  const std::vector<speech::tavo::compat::ArchiveEntry> entries = {
      {"CARDINAL_NUMBER_NAME", &cardinal},
      {"HUNDREDS_CARDINAL_NUMBER_NAME", &hundreds},
      {"PLURAL_CARDINAL_NUMBER_NAME", &plural},
      {"UK_CARDINAL_NUMBER_NAME", &uk}};
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  if (!out || !speech::tavo::compat::WriteGrammarArchive(entries, &out)) {
    fprintf(stderr, "error: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  out.close();
  if (!out) {
    fprintf(stderr, "error: cannot write \"%s\"\n", argv[1]);
    return 1;
  }
  return 0;
}
