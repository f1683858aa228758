/*
 * Gives each named word of an utterance a "variant" string, and leaves alone any word that already
 * has one. Run walks the word stream. For a word that the lexicon lists with more than one
 * pronunciation, BareIds cuts each pronunciation id down past the qualifier that Setup stored,
 * Describe reads the next word, and Choose picks the variant from the two. Setup must run before
 * Run, because qualifier_ stays empty until then.
 */
#include "speech/tavo/engine/text_normalizer/resolve_variants/resolve_variants_fr.h"

#include <cstring>
#include <map>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"

namespace speech {
namespace tavo {
namespace {

// What a word's variant choice reads of the next word.
struct NextWord {
  bool usable = false;     // It exists and is not "sil".
  bool consonant = false;  // Its id begins with a consonant letter.
  bool proper = false;     // It is marked as a proper name.
};

// A null next word leaves all three fields false. A next word without a string "name" reads as the
// empty name, which is usable and not a consonant, so it acts like a vowel.
NextWord Describe(const LinguisticItem* next) {
  NextWord described;
  if (next == nullptr) return described;
  const Val* value = typed_params::FindQuiet(*next, "name", Val::STRING);
  const std::string name = value == nullptr ? std::string() : *value->sval;
  described.usable = name != "sil";
  // The '\0' test matters because strchr also matches the terminator. Only lower-case ASCII
  // letters count, so "homme" or "Paris" act like vowels.
  described.consonant = !name.empty() && name[0] != '\0' &&
                        std::strchr("bcdfgjklmnpqrstvwxz", name[0]) != nullptr;
  described.proper = next->contains("proper");
  return described;
}

// The variant of a word whose bare ids are `ids` (at least two) before
// `next`.
std::string Choose(const std::string& word_id,
                   const std::vector<std::string>& ids, const NextWord& next) {
  const bool vowel_next = next.usable && !next.consonant;
  // With two generic ids, e.g. "est" with a.0 and b.0, a vowel next gives a.0; a consonant, "sil"
  // or nothing gives b.0.
  if (ids.size() == 2) {
    if (ids[0] == "mute.0") {
      return next.usable && next.consonant ? "unmute.0" : "mute.0";
    }
    if (ids[0] == "liased.0") {
      return vowel_next && !next.proper ? "liased.0" : "unliased.0";
    }
    if (ids[0] == "determiner.0") return "determiner.0";
    return vowel_next ? ids[0] : ids[1];
  }
  // With three generic ids, e.g. "tri" with p.0, q.0 and r.0: q.0 at the end or before "sil", r.0
  // before a consonant, p.0 before a vowel.
  if (ids.size() == 3) {
    if (ids[0] == "liased.0") {
      if (ids[1] == "unliased.mute.0") {
        if (!next.usable) return "unliased.mute.0";
        if (next.consonant) return "unliased.unmute.0";
        return next.proper ? "unliased.mute.0" : "liased.0";
      }
      if (ids[1] == "noun.0") return "unliased.0";
      Logger::Error("%s has an unexpected second variant_id %s.",
                    word_id.c_str(), ids[1].c_str());
      return "0";
    }
    if (!next.usable) return ids[1];
    return next.consonant ? ids[2] : ids[0];
  }
  Logger::Error("%s has more than 3 variants. Not expected.", word_id.c_str());
  return "0";
}

}  // namespace

bool ResolveVariantsFr::Setup() {
  return VariantQualifier(params_, lexicon_, &qualifier_);
}

std::vector<std::string> ResolveVariantsFr::BareIds(
    const std::string& word_id) const {
  std::vector<std::string> ids;
  for (const auto& entry : lexicon_->AllPronsMap(word_id)) {
    if (qualifier_.empty()) {
      ids.push_back(entry.first);
      continue;
    }
    // An id without the qualifier becomes "", so a word whose ids all carry another qualifier ends
    // with variant "".
    const size_t at = entry.first.find(qualifier_);
    ids.push_back(at == std::string::npos
                      ? std::string()
                      : entry.first.substr(at + qualifier_.size()));
  }
  return ids;
}

bool ResolveVariantsFr::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* word = output->utterance_->words().head();
       word != nullptr; word = word->next()) {
    if (word->contains("variant")) continue;
    const std::string* name = WordName(*word);
    if (name == nullptr) continue;
    std::string variant = "0";
    // Without a lexicon, every word gets "0".
    if (lexicon_ != nullptr && lexicon_->NumProns(*name) > 1) {
      const std::vector<std::string> ids = BareIds(*name);
      if (ids.size() < 2) {
        Logger::Error(
            "%s has less than 2 variant_ids but more than 1 pronunciation.",
            name->c_str());
      } else {
        variant = Choose(*name, ids, Describe(word->next()));
      }
    }
    word->set("variant", variant);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
