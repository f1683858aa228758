/*
 * Compares two lexicons in three stages, each run only when the previous one found no difference:
 * the sorted word id lists, the first pronunciation of each id phoneme by phoneme, then the sorted
 * spelling lists with the word ids each spelling maps to. The first difference is logged as an
 * Error and ends the comparison with false. Sorting makes the id and spelling checks independent
 * of the order each implementation lists them in.
 */
#include "speech/tavo/engine/phonology/lexicon/lexicon_comparator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace tavo {
namespace {

// Takes the list by value, so the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

bool ComparesSpellings(int type) {
  return type == Lexicon::kCombined ||
         type == Lexicon::kCompressedSpellingsMarisa;
}

// Only variant 0 of each id is compared; further pronunciations are not looked at. Sizes are
// compared first because FirstDifference stops at the shorter list: for (r eh1 d) against (r iy1
// d) it returns 1 and logs eh1 against iy1.
bool CompareFirstProns(const Lexicon& self, const Lexicon& other,
                       const std::vector<std::string>& ids) {
  TAVO_DEBUG("[lexicon] Comparing pronunciations ...");
  for (const std::string& id : ids) {
    const std::vector<std::string> mine = self.PronAsVector(id, 0);
    const std::vector<std::string> theirs = other.PronAsVector(id, 0);
    if (mine.size() != theirs.size()) {
      TAVO_ERROR(
          "Test failed for word ID \"%s\": Mismatching number of "
          "phonemes",
          id.c_str());
      return false;
    }
    const size_t i = FirstDifference(mine, theirs);
    if (i < mine.size()) {
      TAVO_ERROR(
          "Test failed for word ID \"%s\": (this) \"%s\" != "
          "(other) \"%s\"",
          id.c_str(), mine[i].c_str(), theirs[i].c_str());
      return false;
    }
  }
  return true;
}

// Word ids of a spelling are compared in the order each lexicon returns them, unsorted, so the
// same ids in another order count as a mismatch.
bool CompareSpellings(const Lexicon& self, const Lexicon& other) {
  TAVO_DEBUG("[lexicon] Comparing spellings ...");
  const std::vector<std::string> mine = Sorted(self.AllSpellings());
  const std::vector<std::string> theirs = Sorted(other.AllSpellings());
  if (mine.size() != theirs.size()) {
    TAVO_ERROR(
        "Spelling list lengths mismatch: (this) %d spellings != "
        "(other) %d spellings",
        static_cast<int>(mine.size()), static_cast<int>(theirs.size()));
    return false;
  }
  for (size_t k = 0; k < mine.size(); ++k) {
    if (mine[k] != theirs[k]) {
      TAVO_ERROR("Mismatch: (this) \"%s\" <--> (other) \"%s\"\n",
                 mine[k].c_str(), theirs[k].c_str());
      return false;
    }
    const std::string& spelling = mine[k];
    const std::vector<std::string> a = self.WordIdsFromSpelling(spelling);
    const std::vector<std::string> b = other.WordIdsFromSpelling(spelling);
    if (a.size() != b.size()) {
      TAVO_ERROR(
          "Word ID lists mismatch for spelling \"%s\": (this) %d != "
          "(other) %d",
          spelling.c_str(), static_cast<int>(a.size()),
          static_cast<int>(b.size()));
      return false;
    }
    const size_t m = FirstDifference(a, b);
    if (m < a.size()) {
      TAVO_ERROR(
          "Word IDs number %d mismatch for spelling \"%s\": (this) "
          "%s != (other) %s",
          static_cast<int>(m), spelling.c_str(), a[m].c_str(), b[m].c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

// Stops at the end of the shorter list: {x, y} against {x} gives 1, which callers rule out by
// checking sizes first.
size_t FirstDifference(const std::vector<std::string>& a,
                       const std::vector<std::string>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

bool CompareLexicons(const Lexicon& self, const Lexicon& other) {
  // Two lexicons of which neither is combined, such as two compressed ones, compare equal without
  // any check.
  if (self.type_ != Lexicon::kCombined && other.type_ != Lexicon::kCombined) {
    TAVO_WARN("[lexicon] Not comparing spellings lexicons");
    return true;
  }
  TAVO_DEBUG("[lexicon] Comparing word ID lists ...");
  const std::vector<std::string> mine = Sorted(self.AllWordIds());
  const std::vector<std::string> theirs = Sorted(other.AllWordIds());
  if (mine.size() != theirs.size()) {
    TAVO_ERROR(
        "Word ID list lengths mismatch: (this) %d word ids != (other) "
        "%d word ids",
        static_cast<int>(mine.size()), static_cast<int>(theirs.size()));
    return false;
  }
  const size_t i = FirstDifference(mine, theirs);
  if (i < mine.size()) {
    TAVO_ERROR("Mismatch: (this) \"%s\" <--> (other) \"%s\"\n", mine[i].c_str(),
               theirs[i].c_str());
    return false;
  }
  // mine stands for both lists here, since they were just found equal.
  if (!CompareFirstProns(self, other, mine)) return false;
  // Spellings are skipped only when a type is outside the two known ones, such as the -1 of an
  // unset type_.
  if (!ComparesSpellings(self.type_) || !ComparesSpellings(other.type_)) {
    return true;
  }
  return CompareSpellings(self, other);
}

}  // namespace tavo
}  // namespace speech
