// Training pairs of the G2P trainer and their alignment: each spelling
// (letters a-z) is cut into units of 1 or 2 letters, each unit giving 0 to
// 2 phones (never 2 letters and 2 phones). The unit probabilities are
// estimated by expectation maximisation over all cuts of all pairs; each
// pair then takes its most probable cut.

#ifndef SPEECH_TAVO_VOICE_BUILD_G2P_ALIGNMENT_H_
#define SPEECH_TAVO_VOICE_BUILD_G2P_ALIGNMENT_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace speech {
namespace tavo {

struct G2pPair {
  std::string spelling;             // a-z only
  std::vector<std::string> phones;  // at least one
};

// The most distinct phone symbols a pair list may hold.
constexpr size_t kMaxG2pPhones = 127;

// Reads "spelling<TAB>phones" lines (phones separated by blanks); the
// spelling is lower-cased. A line with other letters, no phones or no tab is
// reported with name:line and skipped (*skipped counts them). False, after
// an Error, when more than kMaxG2pPhones phones occur.
bool ReadG2pPairs(const std::string& text, const std::string& name,
                  std::vector<G2pPair>* pairs, int* skipped);

struct G2pUnit {
  std::string letters;              // 1 or 2
  std::vector<std::string> phones;  // 0 to 2
};

class G2pAligner {
 public:
  // Aligns `pairs` after `iterations` rounds of re-estimation. Each
  // alignable pair gives one sequence of unit ids (indices into units());
  // the others are listed in *unalignable (indices into `pairs`) and get
  // an empty sequence. False, after an Error, when nothing is alignable.
  bool Align(const std::vector<G2pPair>& pairs, int iterations,
             std::vector<std::vector<int>>* sequences,
             std::vector<size_t>* unalignable);

  const std::vector<G2pUnit>& units() const { return units_; }

 private:
  struct Word {
    std::vector<uint8_t> letters;  // 1..26
    std::vector<uint8_t> phones;   // 1..127
  };
  // The unit id of letters [i, i + dl) and phones [j, j + dp) of `word`,
  // created when `create` is set; -1 when absent.
  int UnitId(const Word& word, int i, int dl, int j, int dp, bool create);
  // Adds the expected unit counts of `word` to *counts.
  void Expect(const Word& word, std::vector<double>* counts);
  // The most probable cut of `word`.
  std::vector<int> Viterbi(const Word& word);
  // The weights of the cuts: a unit's probability, to the power of its
  // longer side. Fewer, longer units would otherwise win merely by
  // multiplying fewer probabilities, so that EM drifts to units of two
  // letters where one letter and one phone each fit.
  void SetWeights();

  std::vector<std::string> phone_names_;  // by code - 1
  std::unordered_map<uint32_t, int> unit_ids_;
  std::vector<G2pUnit> units_;
  std::vector<double> probabilities_;
  std::vector<double> weights_;
  std::vector<double> forward_, backward_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_G2P_ALIGNMENT_H_
