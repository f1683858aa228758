/*
 * Supplies what the schema tests share: conversion between byte strings and blank-separated
 * hexadecimal pairs, creation of generated messages by full type name, parsing and printing of
 * text forms, and capture of the protocol-buffer library's log. NewMessage calls SchemaFiles
 * first, so that every schema's types are in the generated pool before a name is looked up;
 * FromText builds on NewMessage. LogCapture installs a static handler that appends to a file-level
 * string guarded by a mutex. That string exists only while a capture lives; the handler discards
 * messages at other times.
 */
#include "speech/tavo/public/schema_test_util.h"

#include <cstdio>
#include <mutex>

#include "google/protobuf/dynamic_message.h"
#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/synthesizer/tessyn2/proto/engine_specific.pb.h"
#include "speech/synthesizer/tessyn2/proto/synthesizer.pb.h"
#include "speech/synthesizer/tessyn2/proto/voice.pb.h"
#include "speech/tavo/engine/hmm/synthesizer/hmm_diags.pb.h"
#include "speech/tavo/public/combined_lexicon.pb.h"
#include "speech/tavo/public/linear_transform.pb.h"
#include "speech/tavo/public/linguistic_utterance.pb.h"
#include "speech/tavo/public/tavo.pb.h"
#include "speech/tavo/public/virelle_markup.pb.h"
#include "speech/tavo/public/virelle_output_info.pb.h"
#include "speech/tavo/public/voice_mod.pb.h"
#include "speech/tavo2/arch/features.pb.h"
#include "speech/tavo2/arch/unit_selection.pb.h"
#include "speech/tavo2/public/address.pb.h"
#include "speech/tavo2/public/semiotic_classes.pb.h"
#include "speech/tavo2/public/virelle_markup.pb.h"
#include "speech/util/encoding/encoding.pb.h"

namespace speech {
namespace tavo {
namespace schema_test {
namespace {

// Value of one hexadecimal digit of either case; -1 for any other character, which FromHex treats
// as malformed.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Handle is static and cannot reach an instance, so the buffer lives at file level; this mutex
// orders its creation, reading, appends and deletion.
std::mutex log_mutex;
// Null while no capture lives, and Handle then drops the message.
std::string* log_text = nullptr;

}  // namespace

std::string FromHex(const std::string& hex) {
  std::string bytes;
  size_t i = 0;
  // Blanks are skipped one at a time, so pairs may be separated by any number of them, but a
  // pair's two digits must be adjacent: "0A 01" gives bytes 0x0A and 0x01, while "0 A" fails at
  // index 0.
  while (i < hex.size()) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    const int high = HexDigit(hex[i]);
    // A lone trailing digit has no partner and counts as malformed; for example "0A 1" fails at
    // index 3.
    const int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : -1;
    if (high < 0 || low < 0) {
      ADD_FAILURE() << "bad hexadecimal text at " << i << ": " << hex;
      return bytes;
    }
    // For example "3F" gives 3 * 16 + 15 = 63.
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    char pair[4];
    // The byte is unsigned, so it has at most two digits; "%02X" pads to two upper-case digits (10
    // becomes "0A"), and the buffer fits them with the terminator.
    std::snprintf(pair, sizeof(pair), "%02X", c);
    // A blank goes only between pairs, so an empty input gives an empty string and the output
    // reads back through FromHex.
    if (!hex.empty()) hex.push_back(' ');
    hex += pair;
  }
  return hex;
}

const std::vector<const google::protobuf::FileDescriptor*>& SchemaFiles() {
  // Built once on first call and never freed, so the vector stays valid through static
  // destruction.
  static const auto* files =
      new std::vector<const google::protobuf::FileDescriptor*>{
          VoiceMod::descriptor()->file(),
          LexiconProto::descriptor()->file(),
          hmm::SpeakerTransformsProto::descriptor()->file(),
          ling_utt::TreeMap::descriptor()->file(),
          markup::Sentence::descriptor()->file(),
          output_info::Utterance::descriptor()->file(),
          TavoRequest::descriptor()->file(),
          HmmDiagsProto::descriptor()->file(),
          speech::SynthesisEngineSpecificRequest::descriptor()->file(),
          speech::Voice::descriptor()->file(),
          speech::AudioEncoding::descriptor()->file(),
          speech::SpeechSynthesizerRequest::descriptor()->file(),
          FeatureData::descriptor()->file(),
          speech::tavo::Voice::descriptor()->file(),
          Cardinal::descriptor()->file(),
          Address::descriptor()->file(),
          Sentence::descriptor()->file(),
      };
  return *files;
}

std::unique_ptr<google::protobuf::Message> NewMessage(
    const std::string& full_name) {
  // Called only for its effect: naming each schema's descriptor puts their types in the generated
  // pool before the lookup below.
  SchemaFiles();
  const google::protobuf::Descriptor* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
          full_name);
  if (type == nullptr) {
    ADD_FAILURE() << "no message type " << full_name;
    return nullptr;
  }
  const google::protobuf::Message* prototype =
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(type);
  // New() on the generated prototype gives an empty object of the concrete generated class, owned
  // by the caller.
  return std::unique_ptr<google::protobuf::Message>(prototype->New());
}

std::unique_ptr<google::protobuf::Message> FromText(
    const std::string& full_name, const std::string& text) {
  std::unique_ptr<google::protobuf::Message> message = NewMessage(full_name);
  if (message == nullptr) return nullptr;
  google::protobuf::TextFormat::Parser parser;
  // Lets rows lack required fields; callers that need complete messages check IsInitialized
  // themselves.
  parser.AllowPartialMessage(true);
  if (!parser.ParseFromString(text, message.get())) {
    ADD_FAILURE() << "cannot parse text of " << full_name << ": " << text;
    return nullptr;
  }
  return message;
}

std::string ToText(const google::protobuf::Message& message) {
  google::protobuf::TextFormat::Printer printer;
  // One line keeps failure messages compact.
  printer.SetSingleLineMode(true);
  std::string text;
  printer.PrintToString(message, &text);
  // The single-line form ends with a blank after the last field.
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

LogCapture::LogCapture() {
  std::lock_guard<std::mutex> lock(log_mutex);
  log_text = new std::string;
  // The handler in place before is kept so the destructor can put it back.
  previous_ = google::protobuf::SetLogHandler(&LogCapture::Handle);
}

LogCapture::~LogCapture() {
  // The old handler returns before the buffer is freed; a Handle call that is already under way
  // finds the pointer null after the delete and drops its message.
  google::protobuf::SetLogHandler(previous_);
  std::lock_guard<std::mutex> lock(log_mutex);
  delete log_text;
  log_text = nullptr;
}

std::string LogCapture::text() const {
  std::lock_guard<std::mutex> lock(log_mutex);
  // Returns a copy, which stays valid after the capture ends.
  return *log_text;
}

void LogCapture::Handle(google::protobuf::LogLevel /*level*/,
                        const char* /*filename*/, int /*line*/,
                        const std::string& message) {
  std::lock_guard<std::mutex> lock(log_mutex);
  // Each message becomes one line of the captured text.
  if (log_text != nullptr) *log_text += message + "\n";
}

}  // namespace schema_test
}  // namespace tavo
}  // namespace speech
