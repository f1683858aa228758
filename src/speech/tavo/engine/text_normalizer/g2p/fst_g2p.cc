/*
 * Gives words named EXL a pronunciation from a grapheme-to-phoneme FST and records it in the
 * request lexicon. Setup requires a language parameter and initialises the phonotactic rules;
 * LoadSpecializedData opens the project's G2pFstFile and builds the decoder; only then can Run
 * decode. For each EXL word, Run reuses a user entry with the same spelling if there is one.
 * Otherwise it decodes, legalises clusters, syllabifies and stresses, then adds an entry under a
 * fresh id and renames the word to that id.
 */
#include "speech/tavo/engine/text_normalizer/g2p/fst_g2p.h"

#include <vector>

#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/phonology/phonotactics/syllabifier.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"

namespace speech {
namespace tavo {

FstG2P::~FstG2P() = default;

bool FstG2P::Setup() {
  syllable_separator_ = ".";
  if (params_ == nullptr ||
      typed_params::String(*params_, "language") == nullptr) {
    TAVO_ERROR("fst g2p: parameter \"language\" is missing");
    return false;
  }
  return phonotactic_rules_.Init(params_);
}

bool FstG2P::LoadSpecializedData(
    const ProjectFile* project, const FileResourceFactoryBase* factory,
    const FileResourceFactoryBase* second_factory) {
  (void)second_factory;
  // Errors in voice data are reported, not fatal.
  FLAGS_fst_error_fatal = false;
  std::unique_ptr<FileResource> file(factory->Manufacture());
  if (project == nullptr ||
      !project->Open(file.get(), "G2pFstFile", FileResource::kNoHint)) {
    TAVO_ERROR("Couldn't open G2pFstFile \"%s\"", file->filename().c_str());
    return false;
  }
  // This replaces any earlier decoder; AddEXLWord refuses to decode while decoder_ is still null.
  decoder_.reset(new G2pFstDecoder(*params_));
  if (!decoder_->Load(file.get())) {
    TAVO_ERROR("fst g2p: Failed to initialize from \"%s\"",
               file->filename().c_str());
    TAVO_ERROR("Failed to load G2P rules");
    return false;
  }
  return true;
}

bool FstG2P::Run(SynthesisOutput* output) const {
  // A request without an utterance has nothing to do and succeeds.
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* word = output->utterance_->words().head();
       word != nullptr; word = word->next()) {
    // Checked once per word, so cancellation stops a long sentence part-way and fails the request.
    if (SynthesisCancelled()) return false;
    const std::string* name = typed_params::String(*word, "name");
    // Only words named EXL are decoded; every other word passes through unchanged.
    if (name == nullptr || *name != "EXL") continue;
    if (!AddEXLWord(word, &output->request_lexicon_)) return false;
  }
  return true;
}

bool FstG2P::AddEXLWord(LinguisticItem* word,
                        CombinedLexicon* request_lexicon) const {
  // 1. The spelling: the word's, its token's, or the token's name.
  std::string spelling;
  const LinguisticItem* token = word->parent();
  // The word's spelling wins over its token's; if neither has one, the token name is lowercased,
  // so a token named "NASA" gives "nasa". An error line is logged, but the word is still handled.
  if (const std::string* s = typed_params::String(*word, "spelling")) {
    spelling = *s;
  } else if (const std::string* t =
                 token == nullptr ? nullptr
                                  : typed_params::String(*token, "spelling")) {
    spelling = *t;
  } else {
    TAVO_ERROR("Token has no spelling set. Using string_utils::ToLower().");
    const std::string* token_name =
        token == nullptr ? nullptr : typed_params::String(*token, "name");
    if (token_name == nullptr) {
      TAVO_ERROR("fst g2p: word without spelling and without token name");
      return false;
    }
    spelling = string_utils::ToLower(*token_name);
  }
  // 2. A spelling the request lexicon knows (the user's entries).
  const std::vector<std::string> known =
      request_lexicon->WordIdsFromSpelling(spelling);
  // A user-defined entry for this spelling takes precedence: its first id is used and nothing is
  // decoded.
  if (!known.empty()) {
    word->set("name", known.front());
    return true;
  }
  // 3. A word id no lexicon has for this language.
  const std::string* language_param =
      typed_params::String(*params_, "language");
  if (language_param == nullptr || decoder_ == nullptr) {
    TAVO_ERROR("fst g2p: module not set up");
    return false;
  }
  const std::string language = *language_param;
  std::string id = string_utils::ToLower(spelling);
  // Counters are appended one after another: if "abc" is taken, the loop tries "abc1", then
  // "abc12", then "abc123". It stops at the first id that neither the voice lexicon nor the
  // request lexicon has a pronunciation for in this language.
  for (int counter = 1;
       (lexicon_ != nullptr && lexicon_->ContainsPron(id, language)) ||
       request_lexicon->ContainsPron(id, language);
       ++counter) {
    id += std::to_string(counter);
  }
  // 4. Decode.
  std::vector<std::string> symbols;
  if (!decoder_->DecodeSingleBest(spelling, true, nullptr, &symbols)) {
    TAVO_ERROR("fst g2p: Failed to decode \"%s\"", spelling.c_str());
    return false;
  }
  // 5. Symbols may hold several phones.
  std::string joined;
  // Joining with spaces and splitting again breaks symbols that hold several space-separated
  // phones into one phone each, so {"a b", "c"} becomes a, b, c.
  for (const std::string& symbol : symbols) joined += symbol + " ";
  const std::vector<std::string> phones =
      string_utils::SplitString(joined, ' ');
  // 6.-7. The pronunciation.
  const std::string legal =
      string_utils::ToString(LegalizeClusters(phonotactic_rules_, phones), " ");
  // If no legal phones are left there is no pronunciation, and the request fails without an error
  // line from this module.
  if (legal.empty()) return false;
  const std::vector<std::string> syllables =
      SyllabifyPhones(phonotactic_rules_, string_utils::SplitString(legal, ' '),
                      syllable_separator_);
  const std::string pron =
      string_utils::ToString(AssignStress(phonotactic_rules_, syllables,
                                          spelling, syllable_separator_),
                             " ");
  // 8. The entry.
  LexiconProto::Entry entry;
  entry.set_id(id);
  entry.set_c("fst_g2p");
  LexiconProto::Pronunciation* p = entry.add_p();
  // In a combined voice lexicon the pronunciation id carries the language, e.g. "en.0" for
  // language "en"; otherwise it is plain "0". The spelling id always carries the language.
  const bool combined =
      lexicon_ != nullptr && lexicon_->type_ == Lexicon::kCombined;
  p->set_id(combined ? language + ".0" : "0");
  p->set_v(pron);
  LexiconProto::Spelling* s = entry.add_s();
  s->set_id(language + ".0");
  s->set_v(spelling);
  // The entry goes into the request lexicon, so a later EXL word with the same spelling finds it
  // at step 2 and reuses this id.
  request_lexicon->Add(entry);
  // 9.
  word->set("name", id);
  return true;
}

}  // namespace tavo
}  // namespace speech
