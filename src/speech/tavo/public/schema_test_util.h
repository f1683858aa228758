// Helpers shared by the schema tests: hexadecimal byte strings, messages made
// by type name, and capture of the protocol-buffer library's log.

#ifndef SPEECH_TAVO_PUBLIC_SCHEMA_TEST_UTIL_H_
#define SPEECH_TAVO_PUBLIC_SCHEMA_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "google/protobuf/descriptor.h"
#include "google/protobuf/message.h"

namespace speech {
namespace tavo {
namespace schema_test {

// Bytes of a text of hexadecimal pairs separated by blanks ("0A 01 41").
// Fails the current test and returns what was read on malformed text.
std::string FromHex(const std::string& hex);

// Upper-case hexadecimal pairs separated by blanks.
std::string ToHex(const std::string& bytes);

// Every schema file of the engine. Naming each file's classes here links
// them into the test, so the generated pool knows them by name.
const std::vector<const google::protobuf::FileDescriptor*>& SchemaFiles();

// A new, empty message of the generated class with the given full name;
// null (and a failed test) when no schema declares it.
std::unique_ptr<google::protobuf::Message> NewMessage(
    const std::string& full_name);

// Builds a message from its text form, accepting missing required fields.
// Fails the current test and returns null when the text does not parse.
std::unique_ptr<google::protobuf::Message> FromText(
    const std::string& full_name, const std::string& text);

// The library's one-line text form of a message, unknown fields included.
std::string ToText(const google::protobuf::Message& message);

// Collects the lines the protocol-buffer library logs while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // All lines logged so far, each followed by a newline.
  std::string text() const;

 private:
  static void Handle(google::protobuf::LogLevel level, const char* filename,
                     int line, const std::string& message);

  google::protobuf::LogHandler* previous_;
};

}  // namespace schema_test
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_PUBLIC_SCHEMA_TEST_UTIL_H_
