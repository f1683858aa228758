/*
 * Builds the English lexicon text, the voice parameters and the G2P training pairs from parsed
 * dictionary entries and three hand-written lists. AddDictionary folds entries into per-spelling
 * pronunciation lists, G2P pairs and onset and coda cluster counts. The Read methods parse the
 * lists into pending entries, and each bad line is logged, counted in bad_lines and dropped rather
 * than failing the build. Make then merges everything into words_ and fixed_ids_, which
 * LexiconText, FixedIds and most counts read, so Make must run after all input is added.
 * ParamsText and G2pPairsText read only the dictionary data, the function words and the threshold.
 */
#include "speech/tavo/voice_build/english_lexicon_maker.h"

#include <sstream>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace {

// The schwa: it is left out of the full vowels and is the only schwa and legalizing vowel
// ParamsText writes.
const char kLegalizingVowel[] = "ax";
const char kLanguage[] = "en-US";
// The only categories ReadFunctionWords accepts; a line's second field must equal one of them
// exactly.
const char* const kCategories[] = {"det", "in",  "to", "cc",   "md",
                                   "aux", "pps", "wp", "other"};

// The lines of `text` that are not blank or comments, with their numbers.
std::vector<std::pair<int, std::string>> ContentLines(const std::string& text) {
  std::vector<std::pair<int, std::string>> lines;
  std::istringstream in(text);
  std::string line;
  // Numbers are 1-based and count every line, skipped ones included, so error messages give the
  // real file line; stripping comes first, so an indented '#' line is still a comment.
  for (int number = 1; std::getline(in, line); ++number) {
    string_utils::StripWhitespace(&line);
    if (line.empty() || line[0] == '#') continue;
    lines.emplace_back(number, line);
  }
  return lines;
}

// Backslash-escapes each '"' and '\', so a"b becomes "a\"b" with its surrounding quotes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// {"x", "y"} gives { "x" "y" }; an empty list gives "{ }".
std::string QuotedList(const std::vector<std::string>& items) {
  std::string out = "{";
  for (const std::string& item : items) out += " " + Quoted(item);
  return out + " }";
}

// "c_" + phone: the phoneme class holding just that phone.
std::string ClassOf(const std::string& phone) { return "c_" + phone; }

// Each cluster with the number of times it ends a cluster seen. The
// syllabifier grows a cluster from its last phone on and tests every step,
// so every suffix of a legal cluster must be legal too.
std::map<std::vector<std::string>, int> SuffixCounts(
    const std::map<std::vector<std::string>, int>& seen) {
  std::map<std::vector<std::string>, int> counts;
  for (const auto& cluster : seen) {
    // Credits each suffix with the whole cluster's count; e.g. seen {s t r: 1, t r: 1} gives s t
    // r: 1, t r: 2, r: 2, so a suffix's count is never below its cluster's.
    for (size_t start = 0; start < cluster.first.size(); ++start) {
      counts[std::vector<std::string>(cluster.first.begin() + start,
                                      cluster.first.end())] += cluster.second;
    }
  }
  return counts;
}

// A word id or spelling of the lists: one word, nothing that needs quoting.
bool ValidId(const std::string& id) {
  // Rejects empty text, spaces, tabs, double quotes and backslashes.
  return !id.empty() && id.find_first_of(" \t\"\\") == std::string::npos;
}

// Only lower-case a-z passes, so callers must lower-case first; apostrophes, digits, underscores
// and empty text all fail.
bool IsAsciiLetters(const std::string& text) {
  for (const char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return !text.empty();
}

}  // namespace

const std::set<std::string>& EnglishLexiconMaker::Vowels() {
  // Allocated once and never freed, so the returned reference stays valid for the rest of the
  // program.
  static const std::set<std::string>* const vowels =
      new std::set<std::string>{"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh",
                                "er", "ey", "ih", "iy", "ow", "oy", "uh", "uw"};
  return *vowels;
}

const std::set<std::string>& EnglishLexiconMaker::Phones() {
  // 16 vowels plus these 24 consonants make 40 phones, the set ParamsText writes as
  // phone_defs.all.
  static const std::set<std::string>* const phones = [] {
    auto* all = new std::set<std::string>(Vowels());
    for (const char* consonant :
         {"b",  "ch", "d", "dh", "f",  "g", "hh", "jh", "k", "l", "m", "n",
          "ng", "p",  "r", "s",  "sh", "t", "th", "v",  "w", "y", "z", "zh"}) {
      all->insert(consonant);
    }
    return all;
  }();
  return *phones;
}

std::string EnglishLexiconMaker::PronText(const DictEntry& entry) {
  std::string text;
  for (const DictSyllable& syllable : entry.syllables) {
    // Syllables are joined by " . "; e.g. "hh ah n" with stress 1 and "d r ax d" with stress 0
    // give "hh ah1 n . d r ax0 d".
    if (!text.empty()) text += " . ";
    // Without a vowel the digit goes on the last phone ("z m" with stress 0 gives "z m0"); with
    // several vowels the break keeps the first.
    size_t marked = syllable.phones.size() - 1;
    for (size_t i = 0; i < syllable.phones.size(); ++i) {
      if (Vowels().count(syllable.phones[i]) != 0) {
        marked = i;
        break;
      }
    }
    for (size_t i = 0; i < syllable.phones.size(); ++i) {
      if (i != 0) text += " ";
      text += syllable.phones[i];
      if (i == marked) text += std::to_string(syllable.stress);
    }
  }
  return text;
}

void EnglishLexiconMaker::AddDictionary(const std::vector<DictEntry>& entries) {
  for (const DictEntry& entry : entries) {
    // Counted per entry passed in, repeats included.
    ++counts_.dictionary_entries;
    // Lower-casing folds "Read" into "read"; a pronunciation already stored for the spelling is
    // not added again, so variants keep first-seen order.
    const std::string spelling = string_utils::ToLower(entry.spelling);
    std::vector<std::string>& prons = dictionary_[spelling];
    const std::string pron = PronText(entry);
    bool known = false;
    for (const std::string& p : prons) known = known || p == pron;
    if (!known) prons.push_back(pron);

    std::vector<std::string> flat;
    for (const DictSyllable& syllable : entry.syllables) {
      // Onset: the consonants before the syllable's first vowel; coda: those
      // after its last. A syllable without a vowel tells nothing.
      size_t first = syllable.phones.size(), last = 0;
      for (size_t i = 0; i < syllable.phones.size(); ++i) {
        if (Vowels().count(syllable.phones[i]) == 0) continue;
        if (first == syllable.phones.size()) first = i;
        last = i;
      }
      // E.g. "s t r eh ng k th s" has first = last = 3: onset s t r, coda ng k th s. Consonants
      // between two vowels of one syllable count as neither.
      if (first < syllable.phones.size()) {
        if (first > 0) {
          ++onsets_[std::vector<std::string>(syllable.phones.begin(),
                                             syllable.phones.begin() + first)];
        }
        if (last + 1 < syllable.phones.size()) {
          ++codas_[std::vector<std::string>(syllable.phones.begin() + last + 1,
                                            syllable.phones.end())];
        }
      }
      flat.insert(flat.end(), syllable.phones.begin(), syllable.phones.end());
    }
    // Only the first pronunciation of an a-z spelling is kept, across all AddDictionary calls;
    // flat holds bare phones, without stress digits or syllable marks.
    if (IsAsciiLetters(spelling) && g2p_pairs_.count(spelling) == 0) {
      g2p_pairs_[spelling] = string_utils::UnSplitString(flat);
    }
  }
}

bool EnglishLexiconMaker::ValidPron(const std::string& pron) const {
  const std::vector<std::string> tokens = string_utils::SplitString(pron, ' ');
  // Since the first token is never ".", the tokens[i - 1] read below never happens at i == 0.
  if (tokens.empty() || tokens.front() == "." || tokens.back() == ".") {
    return false;
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string phone = tokens[i];
    if (phone == ".") {
      // Two "." in a row mean an empty syllable.
      if (tokens[i - 1] == ".") return false;
      continue;
    }
    // Strips one trailing digit 0-2, so "ey1" and "ey" both pass while "ey3" fails as the unknown
    // phone "ey3".
    if (phone.back() >= '0' && phone.back() <= '2') phone.pop_back();
    if (Phones().count(phone) == 0) return false;
  }
  return true;
}

void EnglishLexiconMaker::ReadListed(const std::string& text,
                                     const std::string& name,
                                     std::vector<Listed>* out) {
  for (const auto& line : ContentLines(text)) {
    Listed listed;
    listed.name = name;
    listed.line = line.first;
    // The first '=' or ':' decides the form. A bare "id" has no mark, so rest becomes the id
    // itself and the line copies the dictionary pronunciations of its own spelling.
    const size_t mark = line.second.find_first_of("=:");
    listed.id = line.second.substr(0, mark);
    string_utils::StripWhitespace(&listed.id);
    std::string rest =
        mark == std::string::npos ? listed.id : line.second.substr(mark + 1);
    string_utils::StripWhitespace(&rest);
    const bool is_pron = mark != std::string::npos && line.second[mark] == ':';
    // E.g. "bad id : ey1" fails ValidId on its space.
    if (!ValidId(listed.id) || rest.empty() || (is_pron && !ValidPron(rest)) ||
        (!is_pron && !ValidId(rest))) {
      TAVO_ERROR(
          "%s:%d: expected \"id\", \"id = spelling\" or \"id : pron\" "
          "with known phones; line skipped",
          name.c_str(), line.first);
      ++counts_.bad_lines;
      continue;
    }
    // Lower-cased only after validation, so ids and copy targets match the lower-cased dictionary_
    // keys.
    listed.id = string_utils::ToLower(listed.id);
    if (is_pron) {
      // Stored as its space-split tokens joined back together.
      listed.prons.push_back(
          string_utils::UnSplitString(string_utils::SplitString(rest, ' ')));
    } else {
      listed.copy_from = string_utils::ToLower(rest);
    }
    out->push_back(std::move(listed));
  }
}

void EnglishLexiconMaker::ReadFixedIds(const std::string& text,
                                       const std::string& name) {
  ReadListed(text, name, &fixed_);
}

void EnglishLexiconMaker::ReadContractions(const std::string& text,
                                           const std::string& name) {
  ReadListed(text, name, &contractions_);
}

void EnglishLexiconMaker::ReadFunctionWords(const std::string& text,
                                            const std::string& name) {
  for (const auto& line : ContentLines(text)) {
    const std::vector<std::string> fields =
        string_utils::SplitString(line.second, ' ');
    bool known = false;
    for (const char* category : kCategories) {
      // Needs exactly two fields; a line with more or fewer never matches.
      known = known || (fields.size() == 2 && fields[1] == category);
    }
    if (!known || !ValidId(fields[0])) {
      TAVO_ERROR(
          "%s:%d: expected \"word category\" with a category of "
          "det in to cc md aux pps wp other; line skipped",
          name.c_str(), line.first);
      ++counts_.bad_lines;
      continue;
    }
    // A later line for the same word replaces its category.
    function_words_[string_utils::ToLower(fields[0])] = fields[1];
  }
}

bool EnglishLexiconMaker::Resolve(const Listed& listed,
                                  std::vector<std::string>* prons) const {
  // An empty copy_from marks a line that gave its own pronunciation.
  if (listed.copy_from.empty()) {
    prons->insert(prons->end(), listed.prons.begin(), listed.prons.end());
    return true;
  }
  // Looks in dictionary_, not words_, so a copy never sees pronunciations given by another list.
  const auto it = dictionary_.find(listed.copy_from);
  if (it == dictionary_.end()) {
    TAVO_ERROR("%s:%d: \"%s\": no dictionary spelling \"%s\" to copy",
               listed.name.c_str(), listed.line, listed.id.c_str(),
               listed.copy_from.c_str());
    return false;
  }
  prons->insert(prons->end(), it->second.begin(), it->second.end());
  return true;
}

bool EnglishLexiconMaker::Make() {
  if (dictionary_.empty()) {
    TAVO_ERROR("The dictionary holds no entries");
    return false;
  }
  // Rebuilt from the dictionary on each call, so a second Make starts from the same base.
  words_ = dictionary_;
  fixed_ids_.clear();
  bool ok = true;
  // Listed pronunciations replace the dictionary's; several lines of one id
  // add variants in file order.
  for (const std::vector<Listed>* list : {&contractions_, &fixed_}) {
    std::map<std::string, std::vector<std::string>> listed_prons;
    for (const Listed& listed : *list) {
      // operator[] creates the id's entry even when Resolve fails; an id whose every line fails
      // keeps an empty list, is skipped below, yet is still counted in fixed_ids or contractions.
      if (!Resolve(listed, &listed_prons[listed.id])) ok = false;
    }
    for (auto& word : listed_prons) {
      std::vector<std::string> unique;
      for (const std::string& pron : word.second) {
        bool known = false;
        for (const std::string& p : unique) known = known || p == pron;
        if (!known) unique.push_back(pron);
      }
      if (unique.empty()) continue;
      words_[word.first] = unique;
      if (list == &fixed_) fixed_ids_.insert(word.first);
    }
    (list == &fixed_ ? counts_.fixed_ids : counts_.contractions) =
        static_cast<int>(listed_prons.size());
  }
  for (const auto& word : function_words_) {
    // A function word needs pronunciations from the dictionary or a list; it becomes fixed and
    // keeps them.
    if (words_.count(word.first) == 0) {
      TAVO_ERROR("Function word \"%s\" has no pronunciation",
                 word.first.c_str());
      ok = false;
      continue;
    }
    fixed_ids_.insert(word.first);
  }
  counts_.function_words = static_cast<int>(function_words_.size());
  counts_.spellings = static_cast<int>(words_.size());
  counts_.words_with_variants = 0;
  for (const auto& word : words_) {
    if (word.second.size() > 1) ++counts_.words_with_variants;
  }
  counts_.g2p_pairs = static_cast<int>(g2p_pairs_.size());
  counts_.onset_clusters = counts_.coda_clusters = 0;
  // Same threshold rule as the cluster tables in ParamsText, so these counts match the entries
  // written there.
  for (const auto& cluster : SuffixCounts(onsets_)) {
    if (cluster.second >= threshold_) ++counts_.onset_clusters;
  }
  for (const auto& cluster : SuffixCounts(codas_)) {
    if (cluster.second >= threshold_) ++counts_.coda_clusters;
  }
  return ok;
}

std::set<std::string> EnglishLexiconMaker::FixedIds() const {
  std::set<std::string> ids = fixed_ids_;
  // sil is always kept fixed, matching the entry LexiconText writes first.
  ids.insert("sil");
  return ids;
}

std::string EnglishLexiconMaker::LexiconText() const {
  std::string text = "header: \"CombinedLexicon\"\n";
  // sil is written first with its own entry; a "sil" spelling from the dictionary or lists is
  // skipped below so it appears once.
  text += "w { id: \"sil\" p { id: \"" + std::string(kLanguage) +
          ".0\" v: \"sil\" } s { id: \"s0\" v: \"sil\" } c: \"the silence "
          "word\" }\n";
  for (const auto& word : words_) {
    if (word.first == "sil") continue;
    text += "w { id: " + Quoted(word.first);
    // v is the 0-based position in the stored order, giving en-US.0, en-US.1 and so on.
    for (size_t v = 0; v < word.second.size(); ++v) {
      // "<language>.<variant>", the id the linguistic builder asks for.
      const std::string id = std::string(kLanguage) + "." + std::to_string(v);
      text += " p { id: " + Quoted(id) + " v: " + Quoted(word.second[v]) + " }";
    }
    // The spelling equals the id, so each word is found under itself only.
    text += " s { id: \"s0\" v: " + Quoted(word.first) + " } c: \"\" syn: ";
    text += function_words_.count(word.first) != 0 ? "FUNCTION" : "CONTENT";
    text += " }\n";
  }
  return text;
}

std::string EnglishLexiconMaker::G2pPairsText() const {
  std::string text;
  for (const auto& pair : g2p_pairs_) {
    // Map order: one tab-separated line per spelling, sorted.
    text += pair.first + "\t" + pair.second + "\n";
  }
  return text;
}

std::string EnglishLexiconMaker::ParamsText() const {
  // Copied from sorted sets, so each list is alphabetical.
  std::vector<std::string> all(Phones().begin(), Phones().end());
  std::vector<std::string> vowels(Vowels().begin(), Vowels().end());
  std::vector<std::string> consonants, full;
  for (const std::string& phone : all) {
    if (Vowels().count(phone) == 0) consonants.push_back(phone);
  }
  for (const std::string& vowel : vowels) {
    // Every vowel but ax.
    if (vowel != kLegalizingVowel) full.push_back(vowel);
  }
  std::vector<std::string> function;
  // sil heads the word types, followed by the function words.
  std::vector<std::string> word_types = {"sil"};
  for (const auto& word : function_words_) {
    function.push_back(word.first);
    word_types.push_back(word.first);
  }

  std::ostringstream out;
  out << "# Made by make_english_lexicon from CMUDICT 0.4 (festlex-cmu), "
         "modified.\n";
  out << "phone_defs.all " << QuotedList(all) << " ;\n";
  out << "phone_defs.vowel " << QuotedList(vowels) << " ;\n";
  out << "phone_defs.consonant " << QuotedList(consonants) << " ;\n";
  out << "phone_defs.word_type " << QuotedList(function) << " ;\n";
  out << "phone_defs.legalizing_vowel " << Quoted(kLegalizingVowel) << " ;\n";
  out << "features.stress " << QuotedList({"0", "1", "2", "sil"}) << " ;\n";
  out << "features.word_type " << QuotedList(word_types) << " ;\n";
  out << "word_type.function " << QuotedList(function) << " ;\n";

  // Cluster tables: the clusters seen (and their suffixes) at least
  // `threshold_` times, by size, up to the first size without any.
  std::ostringstream tables;
  // Largest cluster size written per kind; stays 0 when none reach the threshold.
  int max_size[2] = {0, 0};
  const char* const kinds[2] = {"onset", "coda"};
  const std::map<std::vector<std::string>, int> seen[2] = {
      SuffixCounts(onsets_), SuffixCounts(codas_)};
  for (int k = 0; k < 2; ++k) {
    std::map<size_t, std::vector<std::vector<std::string>>> by_size;
    for (const auto& cluster : seen[k]) {
      if (cluster.second >= threshold_) {
        by_size[cluster.first.size()].push_back(cluster.first);
      }
    }
    // Stops at the first missing size. Because a suffix never counts less than its cluster, a
    // listed size-n cluster implies a listed size n-1 suffix; e.g. s t r seen once at threshold 1
    // gives sizes 1 to 3 and max_onset 3.
    for (size_t n = 1; by_size.count(n) != 0; ++n) {
      max_size[k] = static_cast<int>(n);
      for (const std::vector<std::string>& cluster : by_size[n]) {
        std::vector<std::string> classes;
        std::string name;
        for (const std::string& phone : cluster) {
          classes.push_back(ClassOf(phone));
          // E.g. s t r gives the key phonotactics.onset.3.s_t_r with { "c_s" "c_t" "c_r" }.
          name += (name.empty() ? "" : "_") + phone;
        }
        tables << "phonotactics." << kinds[k] << "." << n << "." << name << " "
               << QuotedList(classes) << " ;\n";
      }
    }
    if (max_size[k] == 0) {
      // An empty table still needs its key.
      tables << "phonotactics." << kinds[k] << ".none \"\" ;\n";
    }
  }
  out << "phonotactics.max_onset " << max_size[0] << " ;\n";
  out << "phonotactics.max_coda " << max_size[1] << " ;\n";
  out << "phonotactics.wordid_definition \"[a-z0-9_']+\" ;\n";
  out << "phonotactics.def.closed_syllable_vowel " << QuotedList(vowels)
      << " ;\n";
  out << "phonotactics.def.open_syllable_vowel " << QuotedList(vowels)
      << " ;\n";
  out << "phonotactics.def.full_vowels " << QuotedList(full) << " ;\n";
  out << "phonotactics.def.schwa_vowels " << QuotedList({kLegalizingVowel})
      << " ;\n";
  out << "phonotactics.def.full_stress " << QuotedList({"1", "2"}) << " ;\n";
  out << "phonotactics.def.reduced_stress " << QuotedList({"0"}) << " ;\n";
  out << "phonotactics.def.all_stress " << QuotedList({"0", "1", "2"})
      << " ;\n";
  // Each consonant gets the one-phone class c_<phone>, which the cluster tables name.
  for (const std::string& phone : consonants) {
    out << "phonotactics.def." << ClassOf(phone) << " " << QuotedList({phone})
        << " ;\n";
  }
  // The tables go after the class definitions they refer to.
  out << tables.str();
  return out.str();
}

}  // namespace tavo
}  // namespace speech
