// The pronunciation lexicon interface.
//
// A lexicon is a set of entries keyed by a word id. Each entry has
// pronunciations (each with a pronunciation id; the text is phoneme symbols
// separated by single spaces), spellings (each with a spelling id), a syntax
// class and a comment. Queries run from a word id to its pronunciations,
// spellings, syntax and comment, and from a spelling to the word ids written
// that way. Absent word ids and spellings give empty results.
//
// Implementations: CombinedLexicon (type 0, the whole content in one
// LexiconProto) and MarisaLexicon (type 4, the compressed read-only form).

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_H_

#include <map>
#include <string>
#include <vector>

#include "speech/tavo/public/combined_lexicon.pb.h"

namespace speech {
namespace tavo {

class FileResource;

class Lexicon {
 public:
  // Values of `type_`.
  enum Type {
    kCombined = 0,
    kCompressedSpellingsMarisa = 4,
  };

  Lexicon() = default;
  Lexicon(const Lexicon&) = delete;
  Lexicon& operator=(const Lexicon&) = delete;
  virtual ~Lexicon();

  // Empties the lexicon.
  virtual void Clear() = 0;
  // Whether `word_id` has an entry.
  virtual bool Contains(const std::string& word_id) const = 0;
  // Whether the entry has the pronunciation `pron_id`.
  virtual bool ContainsPron(const std::string& word_id,
                            const std::string& pron_id) const;
  // Every pronunciation of the entry, in entry order.
  virtual std::vector<std::string> AllProns(
      const std::string& word_id) const = 0;
  // Pronunciation id -> pronunciation.
  virtual std::map<std::string, std::string> AllPronsMap(
      const std::string& word_id) const;
  // The number of pronunciations; 0 when absent.
  virtual int NumProns(const std::string& word_id) const = 0;
  // The variant-th pronunciation (0-based).
  virtual std::string Pron(const std::string& word_id, int variant) const = 0;
  // The pronunciation with id `pron_id`.
  virtual std::string PronMap(const std::string& word_id,
                              const std::string& pron_id) const;
  // The variant-th pronunciation split into phonemes.
  virtual std::vector<std::string> PronAsVector(const std::string& word_id,
                                                int variant) const = 0;
  // The pronunciation with id `pron_id`, split into phonemes.
  virtual std::vector<std::string> PronAsVectorMap(
      const std::string& word_id, const std::string& pron_id) const;
  // Every spelling of the entry.
  virtual std::vector<std::string> AllSpellings(
      const std::string& word_id) const = 0;
  // Spelling id -> spelling.
  virtual std::map<std::string, std::string> AllSpellingsMap(
      const std::string& word_id) const;
  // The variant-th spelling.
  virtual std::string Spelling(const std::string& word_id,
                               int variant) const = 0;
  // The spelling with id `spelling_id`.
  virtual std::string SpellingMap(const std::string& word_id,
                                  const std::string& spelling_id) const;
  // The entry's syntax class.
  virtual LexiconProto::Entry::Syntax Syntax(const std::string& word_id) const;
  // The entry's comment.
  virtual std::string Comment(const std::string& word_id) const;
  // The word ids written as `spelling`.
  virtual std::vector<std::string> WordIdsFromSpelling(
      const std::string& spelling) const = 0;
  // Every word id.
  virtual std::vector<std::string> AllWordIds() const = 0;
  // Every spelling of the lexicon.
  virtual std::vector<std::string> AllSpellings() const = 0;
  // Whether the spelling is known: by default, whether it has word ids.
  virtual bool IsValidSpelling(const std::string& spelling) const;
  // Spellings shared by more than one word id -> those word ids.
  virtual std::map<std::string, std::vector<std::string>> FindHomographs()
      const;
  // The number of entries.
  virtual int Size() const = 0;
  // Reads the lexicon body from the resource's position; the flag is unused.
  virtual bool Load(FileResource* resource, bool flag) = 0;
  // Writes the lexicon to the resource.
  virtual bool Save(FileResource* resource) const = 0;
  // A printable form of one entry.
  virtual std::string ToString(const std::string& word_id) const = 0;
  // Whether the two lexicons hold the same data (the generic comparison of
  // lexicon_comparator.h by default).
  virtual bool CompareToOther(const Lexicon& other) const;

  // The lexicon type (Type); set by each implementation's constructor.
  int type_ = -1;
};

// The name of a lexicon type in messages: "combined",
// "compressed_spellings_marisa" or "undefined or obsolete!".
const char* LexiconTypeName(int type);

// Reads the header of a lexicon file from the resource's first byte and
// leaves the resource where the body starts (the first byte for a combined
// lexicon, the byte after "Format 05" and its line break for a compressed
// one). Returns the lexicon type, or -1 (after an error) when the header
// names none.
int ReadLexiconHeader(FileResource* resource);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_H_
