// The tagged skeleton of an HMM voice file: tags, padded lines and text
// sections. Every line a writer emits is padded in front so that its length
// is a multiple of 4; readers skip any leading padding.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_IO_SECTION_TAGS_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_IO_SECTION_TAGS_H_

#include <cstdint>
#include <string>

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

// "<name>" and "</name>".
std::string MakeOpenTag(const std::string& name);
std::string MakeCloseTag(const std::string& name);

// Writes 3 to 6 spaces, `text` and LF, 4 + n rounded up to a multiple of 4
// bytes for a text of n bytes. False when the resource took fewer bytes.
bool WriteAlignedString(FileResource* file, const std::string& text);

// Writes `text` as it is; false when the resource took fewer bytes.
bool WriteString(FileResource* file, const std::string& text);

// One padded block "<name>" LF value LF "</name>". Numbers are written as
// "%u" and as fixed point with three decimals. False on a failed write.
bool WriteTextSection(FileResource* file, const std::string& name,
                      const std::string& value);
bool WriteTextSection(FileResource* file, const std::string& name,
                      unsigned int value);
bool WriteTextSection(FileResource* file, const std::string& name, float value);

// Reads a text section at the position: its open tag token, then lines up to
// the close tag, each stripped and joined with LF. Logs and fails when the
// open tag is not next or the data ends before the close tag. The numeric
// forms parse the text (leading digits, wrapping modulo 2^32; strtod) and
// leave `value` alone when the section could not be read.
bool ReadTextSection(FileResource* file, const std::string& name,
                     std::string* value);
bool ReadTextSection(FileResource* file, const std::string& name,
                     unsigned int* value);
bool ReadTextSection(FileResource* file, const std::string& name, float* value);

// Read a token; when it is not "<name>" (or "</name>"), log "Opening tag
// \"name\" not found" (or "Closing tag ...") and fail.
bool ExpectOpenTag(FileResource* file, const std::string& name);
bool ExpectCloseTag(FileResource* file, const std::string& name);

// Text parsed as ReadTextSection's numeric forms parse it.
unsigned int ParseUnsigned(const std::string& text);
float ParseFloat(const std::string& text);

// Bytes between the position and the end of the resource (0 when the
// position is at or past the end).
int64_t BytesLeft(FileResource* file);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_IO_SECTION_TAGS_H_
