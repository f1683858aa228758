// Makes the default English voice's lexicon data from the open pronouncing
// dictionary (cmudict.h) and three developer-written lists:
//
//   fixed word ids   "id" (copies the dictionary pronunciations of the
//                    spelling id), "id = spelling" (copies that spelling's)
//                    or "id : pron" (a pronunciation; repeat the line for
//                    more variants)
//   function words   "word category" (det in to cc md aux pps wp other)
//   contractions     "spelling : pron" or "spelling = spelling"
//
// One word id a spelling (lower-cased): the spelling itself, kept fixed in
// the compressed form for function words and listed ids, numeric for the
// rest. A listed id is indexed under itself only. More pronunciations of a
// spelling are its variants in file order. Pronunciations: syllables joined
// by " . ", the stress digit on the syllable's vowel (its last phone when
// it has none). Blank lines and lines starting with '#' are skipped; a bad
// line is reported with name:line and skipped.

#ifndef SPEECH_TAVO_VOICE_BUILD_ENGLISH_LEXICON_MAKER_H_
#define SPEECH_TAVO_VOICE_BUILD_ENGLISH_LEXICON_MAKER_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "speech/tavo/voice_build/cmudict.h"

namespace speech {
namespace tavo {

class EnglishLexiconMaker {
 public:
  struct Counts {
    int dictionary_entries = 0;
    int spellings = 0;
    int words_with_variants = 0;
    int fixed_ids = 0;
    int function_words = 0;
    int contractions = 0;
    int g2p_pairs = 0;
    int onset_clusters = 0;
    int coda_clusters = 0;
    int bad_lines = 0;
  };

  // The dictionary's phones (the CMU set and ax) and its vowels.
  static const std::set<std::string>& Phones();
  static const std::set<std::string>& Vowels();
  // The pronunciation text of a dictionary entry.
  static std::string PronText(const DictEntry& entry);

  // A cluster is listed in the phonotactic tables when the dictionary has
  // it, alone or as the end of a longer cluster, at least `onset_threshold`
  // times (onsets and codas alike).
  explicit EnglishLexiconMaker(int onset_threshold)
      : threshold_(onset_threshold) {}

  void AddDictionary(const std::vector<DictEntry>& entries);
  // The three lists. False only when nothing could be read at all; bad
  // lines are counted in bad_lines.
  void ReadFixedIds(const std::string& text, const std::string& name);
  void ReadFunctionWords(const std::string& text, const std::string& name);
  void ReadContractions(const std::string& text, const std::string& name);

  // Resolves the listed ids and words. False, after an Error for each, when
  // a listed id, function word or contraction has no pronunciation, or the
  // dictionary gave nothing.
  bool Make();

  // After Make: the combined lexicon's text form, the voice parameters,
  // the G2P training pairs ("spelling<TAB>phones", a-z spellings, variant
  // 0, no stress or syllables) and the word ids to keep fixed.
  std::string LexiconText() const;
  std::string ParamsText() const;
  std::string G2pPairsText() const;
  std::set<std::string> FixedIds() const;
  const Counts& counts() const { return counts_; }

 private:
  struct Listed {
    std::string name;
    int line = 0;
    std::string id;
    std::string copy_from;           // spelling to copy, or empty
    std::vector<std::string> prons;  // given pronunciations
  };
  // Reads "id", "id = spelling" and "id : pron" lines into *out.
  void ReadListed(const std::string& text, const std::string& name,
                  std::vector<Listed>* out);
  bool ValidPron(const std::string& pron) const;
  // Fills `word` from a list entry; false with an Error when it has no
  // pronunciation.
  bool Resolve(const Listed& listed, std::vector<std::string>* prons) const;

  int threshold_;
  Counts counts_;
  // Dictionary pronunciations by lower-cased spelling, in file order.
  std::map<std::string, std::vector<std::string>> dictionary_;
  // The first pronunciation's phones of each a-z spelling, for G2P.
  std::map<std::string, std::string> g2p_pairs_;
  std::map<std::vector<std::string>, int> onsets_, codas_;
  std::vector<Listed> fixed_, contractions_;
  std::map<std::string, std::string> function_words_;  // word -> category
  // After Make: every word's pronunciations; the fixed ids among them.
  std::map<std::string, std::vector<std::string>> words_;
  std::set<std::string> fixed_ids_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_ENGLISH_LEXICON_MAKER_H_
