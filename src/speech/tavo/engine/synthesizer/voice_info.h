// The voice-info line that begins every voice file: a fixed prefix, the
// voice type as decimal digits, CR and LF. Synthesizers read it to choose a
// loader before they read the rest of the file.
#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_INFO_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_INFO_H_

#include <string>

namespace speech {
namespace tavo {

class FileResource;

class VoiceInfo {
 public:
  // Kinds of voice named by the line.
  enum Type {
    kUnitSelectionFlexible = 0,
    kUnitSelectionFast = 1,
    kHmm = 2,
    kHmmAlternative = 3,
    kUnknown = 4,
  };

  static const std::string kHeaderPrefix;

  VoiceInfo() = default;
  explicit VoiceInfo(int type) : type_(type) {}

  // Reads the line at the resource's position and returns the type: 0 to 3
  // for the prefix followed by one such digit, else 4 (with an error line,
  // except for a digit outside 0..3 and for an empty resource). The
  // position ends after the line.
  int Load(FileResource* file);
  // Writes the line for the stored type; false when the write fails.
  bool Save(FileResource* file) const;

  int type() const { return type_; }
  void set_type(int type) { type_ = type; }

 private:
  int type_ = kUnknown;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_INFO_H_
