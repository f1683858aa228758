// The lexicon held whole as one LexiconProto, with an index by spelling and
// an index by word id beside it (lexicon type 0).
//
// It is the voice lexicon of a "CombinedLexicon" file (read by Load from the
// protobuf binary form, then reduced to one language by Filter) and the
// per-request lexicon that collects user and G2P entries through Add.
//
// Save writes a text form: the line `header: "CombinedLexicon"`, one line
// "w { <entry in single-line protobuf text> }" per entry, and a line
// `legal_vowels: "..."` when set. Load does not read it; the lexicon build
// tool turns it into the binary form.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_COMBINED_LEXICON_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_COMBINED_LEXICON_H_

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/public/combined_lexicon.pb.h"

namespace speech {
namespace tavo {

class CombinedLexicon : public Lexicon {
 public:
  CombinedLexicon();
  ~CombinedLexicon() override;

  // Lexicon. Pronunciation ids match by substring in ContainsPron and
  // exactly in PronMap; Spelling always answers "".
  void Clear() override;
  bool Contains(const std::string& word_id) const override;
  bool ContainsPron(const std::string& word_id,
                    const std::string& pron_id) const override;
  std::vector<std::string> AllProns(const std::string& word_id) const override;
  std::map<std::string, std::string> AllPronsMap(
      const std::string& word_id) const override;
  int NumProns(const std::string& word_id) const override;
  std::string Pron(const std::string& word_id, int variant) const override;
  std::string PronMap(const std::string& word_id,
                      const std::string& pron_id) const override;
  std::vector<std::string> PronAsVector(const std::string& word_id,
                                        int variant) const override;
  std::vector<std::string> AllSpellings(
      const std::string& word_id) const override;
  std::map<std::string, std::string> AllSpellingsMap(
      const std::string& word_id) const override;
  std::string Spelling(const std::string& word_id, int variant) const override;
  LexiconProto::Entry::Syntax Syntax(const std::string& word_id) const override;
  std::string Comment(const std::string& word_id) const override;
  std::vector<std::string> WordIdsFromSpelling(
      const std::string& spelling) const override;
  std::vector<std::string> AllWordIds() const override;
  std::vector<std::string> AllSpellings() const override;
  std::map<std::string, std::vector<std::string>> FindHomographs()
      const override;
  int Size() const override;
  // Reads the binary form from the resource's first byte; false on a
  // malformed message or duplicate ids (the content then stays loaded).
  bool Load(FileResource* resource, bool flag) override;
  // Writes the text form.
  bool Save(FileResource* resource) const override;
  std::string ToString(const std::string& word_id) const override;

  // Adds every entry's id under each of its spellings. Never removes.
  void MakeSpellingIndex();
  // Rebuilds the word-id index and normalises the spacing of every
  // pronunciation.
  void MakeWordIdIndex();
  // The entry of `word_id`, or null (with an Error when the index is not
  // valid).
  const LexiconProto::Entry* FindEntry(const std::string& word_id) const;
  // Keeps only pronunciations whose id contains `variant` and drops entries
  // left without one. `removed` is not used.
  void Filter(const std::string& variant, std::set<std::string>* removed);
  // Adds a copy of `entry`, replacing an entry with the same id (the last
  // entry takes the replaced one's place). Always true.
  bool Add(const LexiconProto::Entry& entry);

  // The content (for the lexicon build tools).
  const LexiconProto& proto() const { return lexicon_; }

  // Sorts the list and removes duplicates.
  template <typename T>
  static void UniqueVector(std::vector<T>* list) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }

 private:
  LexiconProto lexicon_;
  std::map<std::string, std::vector<std::string>> spelling_index_;
  std::map<std::string, const LexiconProto::Entry*> word_id_index_;
  bool word_id_index_valid_ = true;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_COMBINED_LEXICON_H_
