/*
 * Gives modules default set-up and loading steps that succeed without reading anything; the
 * destructor only clears the borrowed parameter-map and lexicon pointers.
 */
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

TextNormalizerModule::~TextNormalizerModule() {
  lexicon_ = nullptr;
  params_ = nullptr;
}

bool TextNormalizerModule::LoadSpecializedData(
    const ProjectFile* /*project*/, const FileResourceFactoryBase* /*a*/,
    const FileResourceFactoryBase* /*b*/) {
  return true;
}

bool TextNormalizerModule::Setup() { return true; }

}  // namespace tavo
}  // namespace speech
