/*
 * Fills a ProjectResourceHolder with the project's lexicon in a fixed order: the data factory
 * makes a resource, the project opens "ActiveLexicon" on it, LexiconLoader reads it, and a
 * combined lexicon may then be filtered. Each failure returns at once, and only full success
 * replaces the holder's lexicon.
 */
#include "speech/tavo/engine/synthesizer/voice_lexicon.h"

#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"

namespace speech {
namespace tavo {

VoiceLexiconLoad LoadVoiceLexicon(const ProjectFile& project,
                                  const FileResourceFactoryBase& data_factory,
                                  const TreeMap& params,
                                  ProjectResourceHolder* holder) {
  // The file goes to the holder first and is replaced on every call, even one that then fails.
  holder->lexicon_file_.reset(data_factory.Manufacture());
  if (holder->lexicon_file_ == nullptr) {
    TAVO_ERROR("The data file factory made no resource for the lexicon");
    return VoiceLexiconLoad::kOpenFailed;
  }
  if (!project.Open(holder->lexicon_file_.get(), "ActiveLexicon",
                    FileResource::kNoHint)) {
    return VoiceLexiconLoad::kOpenFailed;
  }
  std::unique_ptr<Lexicon> lexicon(
      LexiconLoader::Load(holder->lexicon_file_.get()));
  if (lexicon == nullptr) return VoiceLexiconLoad::kLoadFailed;
  // Filtering is skipped for every other lexicon type and when no language is set.
  if (lexicon->type_ == Lexicon::kCombined && params.contains("language")) {
    const Val* language = params["language"];
    if (language->type != Val::STRING) {
      TAVO_ERROR("Parameter 'language' is not a string");
      return VoiceLexiconLoad::kLoadFailed;
    }
    static_cast<CombinedLexicon*>(lexicon.get())
        ->Filter(*language->sval, nullptr);
  }
  holder->lexicon_ = std::move(lexicon);
  return VoiceLexiconLoad::kLoaded;
}

}  // namespace tavo
}  // namespace speech
