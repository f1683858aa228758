/*
 * Load resets the type to unknown before reading, so a rejected line never leaves the previous
 * type; Save writes the stored type whatever it is.
 */
#include "speech/tavo/engine/synthesizer/voice_info.h"

#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

const std::string VoiceInfo::kHeaderPrefix = "VIRELLE";

int VoiceInfo::Load(FileResource* file) {
  type_ = kUnknown;
  const std::string line = file_utils::getline(file);
  // Exactly one character must follow the prefix, so "VIRELLE12" is rejected by length.
  if (line.size() == kHeaderPrefix.size() + 1 &&
      line.compare(0, kHeaderPrefix.size(), kHeaderPrefix) == 0) {
    const int digit = line.back() - '0';
    if (digit >= 0 && digit <= 3) type_ = digit;
  } else if (!(line.empty() && file->eof())) {
    TAVO_ERROR("Invalid voice header \"%s\" in file \"%s\"", line.c_str(),
               file->filename().c_str());
  }
  return type_;
}

bool VoiceInfo::Save(FileResource* file) const {
  return file->fprintf("%s\r\n",
                       (kHeaderPrefix + std::to_string(type_)).c_str()) > 0;
}

}  // namespace tavo
}  // namespace speech
