/*
 * Parses rule text line by line into one VectorFst. A rule's graphemes become a chain of arcs that
 * starts and ends at the single loop state, and the inner states are shared through prefix_states,
 * keyed by the grapheme prefix read so far. Both symbol tables grow as the rules are read, so keys
 * follow first appearance after "<eps>" at 0. After the last line, the arcs are sorted by input
 * label and both tables are attached. The first malformed line stops the whole build with null.
 */
#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/string.h"
#include "nlp/fst/lib/symbol_table.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/i18n/utf32_utils.h"

namespace speech {
namespace tavo {

using nlp_fst::StdArc;

std::unique_ptr<nlp_fst::VectorFst<StdArc>> MakeG2pFst(const std::string& rules,
                                                       bool jamo) {
  auto fst = std::make_unique<nlp_fst::VectorFst<StdArc>>();
  nlp_fst::SymbolTable graphemes("graphemes");
  nlp_fst::SymbolTable phonemes("phonemes");
  graphemes.AddSymbol("<eps>", 0);
  phonemes.AddSymbol("<eps>", 0);
  const StdArc::StateId loop = fst->AddState();
  fst->SetStart(loop);
  fst->SetFinal(loop, nlp_fst::TropicalWeight::One());
  std::istringstream lines(rules);
  std::string line;
  int line_number = 0;
  // Holds the inner states of every rule, keyed by the graphemes from the loop state up to that
  // state.
  std::map<std::string, StdArc::StateId> prefix_states;
  while (std::getline(lines, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) {
      fields.push_back(field);
    }
    // getline yields no final empty field after a trailing tab, so it is added here. "a\tb\t" thus
    // has three fields and then fails on its empty weight.
    if (line.back() == '\t') fields.push_back("");
    std::vector<int> code_points;
    char* end = nullptr;
    const float weight =
        fields.size() == 3 ? std::strtof(fields[2].c_str(), &end) : 0;
    // strtof must consume the whole weight field: for "x", end stays at the start, and for "1x",
    // end stops on 'x'.
    if (fields.size() != 3 || fields[0].empty() || end == fields[2].c_str() ||
        *end != '\0' || !nlp_fst::UTF8StringToLabels(fields[0], &code_points)) {
      TAVO_ERROR("G2P rules line %d: expected graphemes, phoneme and weight",
                 line_number);
      return nullptr;
    }
    std::vector<int> characters;
    for (int c : code_points) {
      if (jamo) {
        Utf32Utils::DecomposeHangeulChar(c, std::back_inserter(characters));
      } else {
        characters.push_back(c);
      }
    }
    // An empty phoneme field gives the epsilon label 0. A repeated phoneme gets the key it already
    // has.
    const StdArc::Label output =
        fields[1].empty()
            ? 0
            : static_cast<StdArc::Label>(phonemes.AddSymbol(fields[1]));
    // Rules share the states of their common grapheme prefixes; the phoneme
    // and the weight go on the last arc, back to the loop state.
    StdArc::StateId from = loop;
    // With the rules "th" and "t", "th" makes a state for the prefix "t", reached by t:<eps> at
    // One, with h:th back to the loop. "t" alone is a single arc from the loop to the loop.
    std::string prefix;
    for (size_t i = 0; i < characters.size(); ++i) {
      std::string character;
      nlp_fst::LabelsToUTF8String({characters[i]}, &character);
      const auto input =
          static_cast<StdArc::Label>(graphemes.AddSymbol(character));
      prefix += character;
      // The last character carries the rule's phoneme and weight and always returns to the loop,
      // even when a longer rule has made a state for the same prefix.
      if (i + 1 == characters.size()) {
        fst->AddArc(
            from, StdArc(input, output, nlp_fst::TropicalWeight(weight), loop));
        break;
      }
      auto it = prefix_states.find(prefix);
      if (it == prefix_states.end()) {
        // An arc is added only with a new prefix state, so rules sharing a prefix pass through one
        // state without duplicate epsilon arcs.
        it = prefix_states.emplace(prefix, fst->AddState()).first;
        fst->AddArc(
            from, StdArc(input, 0, nlp_fst::TropicalWeight::One(), it->second));
      }
      from = it->second;
    }
  }
  // Sorted input labels let composition find a grapheme's arcs by search.
  nlp_fst::ArcSortMapper<StdArc, nlp_fst::ILabelCompare<StdArc>> sorter(
      *fst, nlp_fst::ILabelCompare<StdArc>());
  nlp_fst::StateMap(fst.get(), &sorter);
  fst->SetInputSymbols(&graphemes);
  fst->SetOutputSymbols(&phonemes);
  return fst;
}

}  // namespace tavo
}  // namespace speech
