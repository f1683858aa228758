/*
 * Default bodies for Lexicon's optional queries, the type name table and the header reader that
 * picks an implementation. The map-based and by-id queries answer empty, while ContainsPron and
 * FindHomographs log an Error and Syntax and Comment a Warn, so an implementation without them
 * still links. ReadLexiconHeader must run before an implementation's Load, since it leaves the
 * resource at the body that Load reads.
 */
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_comparator.h"

namespace speech {
namespace tavo {

Lexicon::~Lexicon() = default;

bool Lexicon::ContainsPron(const std::string& /*word_id*/,
                           const std::string& /*pron_id*/) const {
  TAVO_ERROR("ContainsPron() method not defined for this lexicon type");
  return false;
}

std::map<std::string, std::string> Lexicon::AllPronsMap(
    const std::string& /*word_id*/) const {
  return {};
}

std::string Lexicon::PronMap(const std::string& /*word_id*/,
                             const std::string& /*pron_id*/) const {
  return "";
}

std::vector<std::string> Lexicon::PronAsVectorMap(
    const std::string& /*word_id*/, const std::string& /*pron_id*/) const {
  return {};
}

std::map<std::string, std::string> Lexicon::AllSpellingsMap(
    const std::string& /*word_id*/) const {
  return {};
}

std::string Lexicon::SpellingMap(const std::string& /*word_id*/,
                                 const std::string& /*spelling_id*/) const {
  return "";
}

LexiconProto::Entry::Syntax Lexicon::Syntax(
    const std::string& /*word_id*/) const {
  TAVO_WARN("Syntax field not available for this type of lexicon");
  return LexiconProto::Entry::UNSPECIFIED;
}

std::string Lexicon::Comment(const std::string& /*word_id*/) const {
  TAVO_WARN("Comment field not available for this type of lexicon");
  return "";
}

// Builds the whole word id list only to test it for emptiness; an implementation with a cheaper
// membership test can override this.
bool Lexicon::IsValidSpelling(const std::string& spelling) const {
  return !WordIdsFromSpelling(spelling).empty();
}

std::map<std::string, std::vector<std::string>> Lexicon::FindHomographs()
    const {
  TAVO_ERROR("FindHomographs not defined for this lexicon type");
  return {};
}

bool Lexicon::CompareToOther(const Lexicon& other) const {
  return CompareLexicons(*this, other);
}

// Only the two values of Lexicon::Type have names; -1 from a failed header and every other number
// give the default text.
const char* LexiconTypeName(int type) {
  switch (type) {
    case Lexicon::kCombined:
      return "combined";
    case Lexicon::kCompressedSpellingsMarisa:
      return "compressed_spellings_marisa";
    default:
      return "undefined or obsolete!";
  }
}

int ReadLexiconHeader(FileResource* resource) {
  // Rewinding first means the two tokens are always the file's first two, wherever the resource
  // was left.
  resource->rewind();
  const std::string first = file_utils::GetToken(resource);
  const std::string second = file_utils::GetToken(resource);
  // Checked before the magic words, since "header:" would fail them; the quotes belong to the
  // second token, so an unquoted name is not taken as combined.
  if (first == "header:" && second == "\"CombinedLexicon\"") {
    // The combined body is the whole file, header field included.
    resource->Seek(FileResource::kBegin, 0);
    return Lexicon::kCombined;
  }
  // Both spellings of the magic and of the second word are accepted, but case-sensitively:
  // "Virelle" is refused.
  if (first != "VIRELLE" && first != "VirelleFile") {
    TAVO_ERROR("Bad Header in lexicon file");
    return -1;
  }
  if (second != "lexicon" && second != "Lexicon") {
    TAVO_ERROR("File is not a lexicon file");
    return -1;
  }
  const std::string field = file_utils::GetToken(resource);
  const std::string format = file_utils::GetToken(resource);
  // "Format" and "Version" are both accepted as the field name; "format" and "FORMAT" are not.
  if (field != "Format" && field != "Version") {
    TAVO_ERROR("Bad Header in lexicon file, expected 'Format' field");
    return -1;
  }
  // One line break after the format ends the header; any other byte
  // already belongs to the body. At the end of the data nothing was read.
  const int c = resource->get_char();
  if (c != '\n' && c != -1) resource->Seek(FileResource::kCurrent, -1);
  if (format != "05") {
    TAVO_ERROR("Lexicon cannot be parsed: Unsupported format \"%s\"",
               format.c_str());
    return -1;
  }
  return Lexicon::kCompressedSpellingsMarisa;
}

}  // namespace tavo
}  // namespace speech
