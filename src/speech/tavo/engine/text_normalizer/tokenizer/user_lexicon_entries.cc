// The check of the lexicon entries a request carries: legal phonemes,
// syllable structure, onset and coda rules, and stress marking.

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_markup.h"

namespace speech {
namespace tavo {
namespace {

// Shorthand for the finding record that the checker builds and that CheckAndAddLexiconEntries
// turns into a log line.
typedef LexiconCheckerTavo1::Report Report;

bool In(const std::set<std::string>& set, const std::string& text) {
  return set.count(text) != 0;
}

// Compares the name of the syntax enum value, so only the exact names FUNCTION, FUNCTION_AR and
// FUNCTION_NR count. FOREIGN_FUNCTION_AR does not count and gets the content-word stress findings.
bool IsFunctionWord(const LexiconProto::Entry& entry) {
  const std::string& name = LexiconProto::Entry::Syntax_Name(entry.syn());
  return name == "FUNCTION" || name == "FUNCTION_AR" || name == "FUNCTION_NR";
}

}  // namespace

// Runs two passes over one pronunciation and appends every finding to *reports without stopping at
// the first one. The structure pass works on the phones with digits removed. The stress pass works
// on the tokens as written.
void TokenizerMarkup::CheckPronunciation(
    const LexiconProto::Entry& entry, const LexiconProto::Pronunciation& pron,
    std::vector<Report>* reports) const {
  const LexiconCheckerTavo1 checker;
  const Phonotactics& p = phonotactics_;
  const std::string& id = pron.id();
  // Positions are indexes into `phones` in the structure pass and into `tokens` in the stress
  // pass; -1 marks a finding about the whole pronunciation.
  auto report = [&](const char* message, int position,
                    const std::string& subject,
                    const std::vector<std::string>& phones) {
    reports->push_back(
        checker.AddReport(message, id, position, subject, phones));
  };

  // FOREIGN entries skip phoneme and syllable checks but still get the stress pass. For example "x
  // ai1" is accepted.
  if (entry.syn() != LexiconProto::Entry::FOREIGN) {
    // Structure: the phones without stress digits, closed by one more ".".
    std::string bare = pron.v();
    // Digits 0 to 6 are removed everywhere, so "h e1 . l @0" becomes "h e . l @". Digits 4 to 6
    // are removed here although the stress pass does not treat them as stress.
    for (char digit = '0'; digit <= '6'; ++digit) {
      string_utils::remove(&bare, digit);
    }
    std::vector<std::string> phones = string_utils::SplitString(bare, ' ');
    // The extra "." closes the last syllable, so the end-of-syllable checks also run for it. For
    // example "h ai1" becomes [h, ai, .].
    phones.push_back(".");
    bool legal = true;
    // Every phone is checked before the structure loop. Any illegal phone turns off the whole
    // syllable analysis through `legal`.
    for (size_t i = 0; i < phones.size(); ++i) {
      if (phones[i] != "." && !In(p.all_phones_, phones[i])) {
        report("illegal phoneme", static_cast<int>(i), phones[i], phones);
        legal = false;
      }
    }
    // A small state machine. Consonants go to the onset until a vowel is seen, then to the coda.
    // Each "." checks the syllable and resets the state.
    bool in_onset = true;
    std::vector<std::string> onset, coda;
    std::string vowel;
    int last_onset = 0, last_coda = 0, last_vowel = 0;
    for (size_t i = 0; legal && i < phones.size(); ++i) {
      const std::string& phone = phones[i];
      const int at = static_cast<int>(i);
      // No vowel since the last boundary reports the whole phone list and ends the structure pass.
      // For example "h . l ai1" gives "[h . l ai .] at 1".
      if (phone == ".") {
        if (in_onset) {
          report("expected vowel in", at, string_utils::UnSplitString(phones),
                 phones);
          break;
        }
        // Length is checked first, and a too-long cluster is not also checked for legality. The
        // position is the cluster's last consonant, so "s t r l ai1" reports at 3.
        if (onset.size() > static_cast<uint32_t>(p.max_onset_)) {
          report("onset contains too many phonemes", last_onset,
                 string_utils::UnSplitString(onset), phones);
        } else if (!p.LegalCluster(onset, "onset")) {
          report("illegal onset", last_onset,
                 string_utils::UnSplitString(onset), phones);
        }
        if (coda.size() > static_cast<uint32_t>(p.max_coda_)) {
          report("coda contains too many phonemes", last_coda,
                 string_utils::UnSplitString(coda), phones);
        } else if (!p.LegalCluster(coda, "coda")) {
          report("illegal coda", last_coda, string_utils::UnSplitString(coda),
                 phones);
        }
        // Only the appended final "." satisfies i + 1 == size. So only the word's last syllable,
        // when it has no coda, must end in an open-syllable vowel. For example "h e1" reports e at
        // 1.
        if (i + 1 == phones.size() && coda.empty() &&
            !In(p.open_syllable_vowels_, vowel)) {
          report("this vowel can not be used word finally", last_vowel, vowel,
                 phones);
        }
        onset.clear();
        coda.clear();
        vowel.clear();
        in_onset = true;
      } else if (!In(p.vowels_, phone)) {
        if (in_onset) {
          onset.push_back(phone);
          last_onset = at;
        } else {
          coda.push_back(phone);
          last_coda = at;
        }
      } else {
        // A vowel after a vowel with no "." between them is reported at the earlier vowel's
        // position, with the new vowel as subject. For example "e1 ai2" reports [ai] at 0.
        if (!in_onset) report("second vowel found", last_vowel, phone, phones);
        // Catches an onsetless syllable that follows a syllable ending in a closed-syllable vowel
        // with no coda. For example "e2 . ai1" reports e at 0.
        if (i > 1 && phones[i - 1] == "." &&
            In(p.closed_syllable_vowels_, phones[i - 2])) {
          report("Closed syllable vowel found before vowel", at - 2,
                 phones[i - 2], phones);
        }
        vowel = phone;
        last_vowel = at;
        in_onset = false;
      }
    }
  }

  // Stress: the tokens as written.
  const std::vector<std::string> tokens =
      string_utils::SplitString(pron.v(), ' ');
  // Collects one stress per token that carries a digit 0 to 3. Vowels missing a digit add nothing,
  // so they shrink the syllable count used below.
  std::vector<int> stresses;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    const int at = static_cast<int>(i);
    int stress = -1;
    std::string phone = token;
    // Digits are searched in value order, not by position, and the phone is the text before the
    // digit. "ai4" keeps no stress and stays the phone "ai4", which is not a vowel.
    for (char digit = '0'; digit <= '3'; ++digit) {
      const size_t found = token.find(digit);
      if (found != std::string::npos) {
        stress = digit - '0';
        phone = token.substr(0, found);
        break;
      }
    }
    // A digit on a non-vowel is reported but still counted. That is why "t1 ai1" also gets the
    // one-primary finding.
    if (!In(p.vowels_, phone)) {
      if (stress >= 0) {
        report("stress number found on non-vowel phoneme", at, token, tokens);
        stresses.push_back(stress);
      }
      continue;
    }
    if (stress < 0) {
      report("No stress number found in syllable", at, token, tokens);
    } else if (!In(p.all_stress_, std::to_string(stress))) {
      report("Illegal stress value found on vowel", at, token, tokens);
    }
    // A vowel in both the schwa and full sets is exempt from both rules. Stress 3 on a schwa is
    // not reported here.
    const bool schwa = In(p.schwa_vowels_, phone);
    if (!(schwa && In(p.full_vowels_, phone))) {
      if (schwa && (stress == 1 || stress == 2)) {
        report("Non 0 stress found on schwa phoneme", at, token, tokens);
      } else if (!schwa && stress == 0) {
        report("Stress 0 found on non-schwa phoneme", at, token, tokens);
      }
    }
    if (stress >= 0) stresses.push_back(stress);
  }
  const bool function_word = IsFunctionWord(entry);
  int primaries = 0;
  for (const int stress : stresses) primaries += stress == 1;
  if (primaries > 1) {
    report("Only one primary stress allowed in each pronunciation", -1, "",
           tokens);
  }
  // One counted stress is treated as one syllable. A content word with stress 0 gets both
  // messages. Zero counted stresses, as with "h ai4", fall to the polysyllabic rule.
  if (stresses.size() == 1) {
    if (stresses[0] == 0 && !function_word) {
      report("only single syllable function words may have stress 0", -1, "",
             tokens);
    }
    if (stresses[0] != 1 && !function_word) {
      report("single syllable content words can only have stress 1", -1, "",
             tokens);
    }
  } else if (primaries == 0 && !function_word) {
    report("polysyllabic words must have a vowel with stress level 1", -1, "",
           tokens);
  }
}

// Each entry is judged on its own. Accepted entries are added to the lexicon, refused ones are
// logged once, and the result is false only when some entry is refused.
bool TokenizerMarkup::CheckAndAddLexiconEntries(
    const markup::Sentence& sentence, CombinedLexicon* lexicon) const {
  bool all_accepted = true;
  for (const LexiconProto::Entry& entry : sentence.entry()) {
    // "sil" is skipped with an error, but the entry is neither added nor counted as refused, so
    // the result can stay true.
    if (entry.id() == "sil") {
      TAVO_ERROR("Cannot redefine \"sil\"");
      continue;
    }
    std::vector<Report> reports;
    for (const LexiconProto::Pronunciation& pron : entry.p()) {
      CheckPronunciation(entry, pron, &reports);
    }
    // An entry with no pronunciations has nothing to report and is added.
    if (reports.empty()) {
      lexicon->Add(entry);
      continue;
    }
    all_accepted = false;
    // The header uses the first report's pronunciation id and phones, even when later findings
    // come from other pronunciations. The "] " plus the leading space of each finding yields the
    // "]  " that the tests search for.
    std::string text = "Error in " + string_utils::QuoteString(entry.id()) +
                       " " + reports[0].pron_id + ": [" + " " +
                       reports[0].phones + "] ";
    for (const Report& report : reports) {
      text += " " + report.message + " [" + report.subject + "] at " +
              std::to_string(report.position) + " ;";
    }
    TAVO_ERROR("Lexicon errors %s\n", text.c_str());
  }
  return all_accepted;
}

}  // namespace tavo
}  // namespace speech
