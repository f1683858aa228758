// Turns a voice lexicon file into a loaded Lexicon: reads the header, makes
// the implementation the header names and lets it load the body.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_LOADER_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_LOADER_H_

namespace speech {
namespace tavo {

class FileResource;
class Lexicon;

class LexiconLoader {
 public:
  // A new lexicon owned by the caller, or null after the errors. Only
  // memory-backed resources are accepted; a compressed lexicon uses the
  // resource's bytes in place, so the resource must outlive it.
  static Lexicon* Load(FileResource* resource);
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_LEXICON_LOADER_H_
