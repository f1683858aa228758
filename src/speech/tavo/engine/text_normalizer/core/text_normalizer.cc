/*
 * Connects the engine to the text-normaliser module chain. Init checks three project keys and
 * loads the data and text-norm parameter files, in that order, into the holder's shared map. It
 * loads the voice lexicon only when the holder has none, then sets up the controller's modules and
 * lets them load their data. TokenizeAndSettings then builds each request's SynthesisOutput with a
 * Sorvi tokenizer made from params_. It refuses requests until Init has stored params_.
 */
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"

#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/voice_lexicon.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

namespace speech {
namespace tavo {
namespace {

// This separates a file that could not be opened, which each caller reports with its own message,
// from one that opened but did not load, which LoadParams reports itself.
enum class ParamsLoad { kLoaded, kOpenFailed, kLoadFailed };

// Opens the project's parameter file `key` and adds it to `params`.
ParamsLoad LoadParams(const ProjectFile& project, const std::string& key,
                      const FileResourceFactoryBase& factory, TreeMap* params) {
  // The resource is freed on every return, and a null from the factory counts as an open failure.
  std::unique_ptr<FileResource> file(factory.Manufacture());
  if (file == nullptr ||
      !project.Open(file.get(), key, FileResource::kNoHint)) {
    return ParamsLoad::kOpenFailed;
  }
  if (!params->Load(file.get())) {
    TAVO_ERROR("Failed to load params");
    return ParamsLoad::kLoadFailed;
  }
  return ParamsLoad::kLoaded;
}

}  // namespace

TextNormalizer::TextNormalizer() : controller_(new TextNormalizerController) {}

TextNormalizer::~TextNormalizer() { delete controller_; }

bool TextNormalizer::Init(const ProjectFile& project,
                          ProjectResourceHolder* holder,
                          const FileResourceFactoryBase* params_factory,
                          const FileResourceFactoryBase* lexicon_factory) {
  // When any of the three keys fails check, Init stops before loading anything.
  if (!project.check("ActiveLexicon") || !project.check("TextNormParamsFile") ||
      !project.check("DataParamsFile")) {
    return false;
  }
  if (holder == nullptr || params_factory == nullptr ||
      lexicon_factory == nullptr) {
    TAVO_ERROR(
        "The text normaliser needs a resource holder and two "
        "factories");
    return false;
  }
  // A map already in the holder is reused, so these files are added to the parameters it already
  // has.
  if (holder->params_ == nullptr) holder->params_.reset(new TreeMap);
  TreeMap* params = holder->params_.get();
  switch (LoadParams(project, "DataParamsFile", *params_factory, params)) {
    case ParamsLoad::kLoaded:
      break;
    case ParamsLoad::kOpenFailed:
      TAVO_ERROR("Failed to load %s \"%s\" from project file", "DataParamsFile",
                 project.get_full("DataParamsFile").c_str());
      return false;
    case ParamsLoad::kLoadFailed:
      return false;
  }
  switch (LoadParams(project, "TextNormParamsFile", *params_factory, params)) {
    case ParamsLoad::kLoaded:
      break;
    case ParamsLoad::kOpenFailed:
      TAVO_ERROR("Failed to load TextNormParamsFile %s from project file",
                 project.get_full("TextNormParamsFile").c_str());
      return false;
    case ParamsLoad::kLoadFailed:
      return false;
  }
  // params_ is set only after both files have loaded.
  params_ = holder->params_.get();
  // The lexicon is loaded once per holder. One that is already there is used as it is.
  if (holder->lexicon_ == nullptr) {
    switch (LoadVoiceLexicon(project, *lexicon_factory, *params_, holder)) {
      case VoiceLexiconLoad::kLoaded:
        break;
      case VoiceLexiconLoad::kOpenFailed:
        TAVO_ERROR("Failed to open lexicon resource: %s",
                   project.get_full("ActiveLexicon").c_str());
        return false;
      case VoiceLexiconLoad::kLoadFailed:
        TAVO_ERROR("Failed to load lexicon");
        return false;
    }
  }
  lexicon_ = holder->lexicon_.get();
  // On failure, the modules made before it stay in the controller and are freed with it.
  if (!controller_->Setup(params_, lexicon_)) {
    TAVO_ERROR("Initialization of text norm modules failed");
    return false;
  }
  // This runs only after the controller is set up, so every module in the chain can load its data.
  return LoadSpecializedData(&project, params_factory, lexicon_factory);
}

bool TextNormalizer::LoadSpecializedData(
    const ProjectFile* project, const FileResourceFactoryBase* factory_a,
    const FileResourceFactoryBase* factory_b) {
  return controller_->LoadSpecializedData(project, factory_a, factory_b);
}

SynthesisOutput* TextNormalizer::TokenizeAndSettings(
    const markup::Sentence* sentence, const Sentence* tavo2_sentence) const {
  // Exactly one of the two markups must be given.
  if (sentence == nullptr && tavo2_sentence == nullptr) {
    TAVO_ERROR("No markup supplied!");
    return nullptr;
  }
  if (sentence != nullptr && tavo2_sentence != nullptr) {
    TAVO_ERROR("Can only accept one type of markup!");
    return nullptr;
  }
  if (params_ == nullptr) {
    TAVO_ERROR("The text normaliser was not initialised");
    return nullptr;
  }
  std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
  if (controller_->Find("Tarsel") != nullptr) {
    // The grammar-based path comes with the Tarsel module, which this engine
    // does not build yet; the registry never yields it.
    TAVO_ERROR("Failed to run text normalizer.");
    return nullptr;
  }
  if (tavo2_sentence != nullptr) {
    TAVO_ERROR("tavo2 markup is not supported in Sorvi!");
    return nullptr;
  }
  // On any failure, `output` is still owned by the unique_ptr and is freed on return.
  if (!Tokenize(*sentence, output.get())) return nullptr;
  // The index is built only after Tokenize has added the checked user entries to the request
  // lexicon.
  output->request_lexicon_.MakeSpellingIndex();
  if (sentence->has_transform()) {
    // The output gets its own copy of the request's transform.
    output->transform_ = new markup::Transform(sentence->transform());
  }
  return output.release();
}

bool TextNormalizer::Tokenize(const markup::Sentence& sentence,
                              SynthesisOutput* output) const {
  // A fresh tokenizer is made for each call and set up from params_, so no tokenizer state carries
  // between requests.
  TokenizerSorvi tokenizer;
  if (!tokenizer.Setup(params_)) {
    TAVO_ERROR("Failed to setup tokenizer");
    return false;
  }
  output->utterance_ = tokenizer.TextStringToTokens(sentence);
  if (output->utterance_ == nullptr) {
    TAVO_ERROR("textnorm: Failed to convert text string \"%s\" to tokens",
               sentence.SerializeAsString().c_str());
    return false;
  }
  // The request's own parameters go into the utterance's feature map.
  if (!tokenizer.AddParams(sentence, &output->utterance_->features())) {
    TAVO_ERROR("Error in adding user defined params entries");
    return false;
  }
  // The user's lexicon entries are checked and go into this request's lexicon, not into the voice
  // lexicon.
  if (!tokenizer.CheckAndAddLexiconEntries(sentence,
                                           &output->request_lexicon_)) {
    TAVO_ERROR("Error in adding user defined lexicon entries");
    return false;
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
