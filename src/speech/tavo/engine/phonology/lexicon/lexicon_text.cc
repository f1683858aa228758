#include "speech/tavo/engine/phonology/lexicon/lexicon_text.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/public/combined_lexicon.pb.h"

namespace speech {
namespace tavo {
namespace {

// Passes the text parser's complaints to the engine log.
class ErrorLogger : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int line, google::protobuf::io::ColumnNumber column,
                const std::string& message) override {
    TAVO_ERROR("Lexicon text line %d, column %d: %s", line + 1,
               static_cast<int>(column) + 1, message.c_str());
  }
};

}  // namespace

const char kCombinedLexiconHeader[] = "header: \"CombinedLexicon\"";

bool CombinedLexiconTextToBinary(const std::string& text, std::string* binary) {
  LexiconProto lexicon;
  google::protobuf::TextFormat::Parser parser;
  ErrorLogger errors;
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(text, &lexicon)) {
    TAVO_ERROR("Failed to parse the lexicon text");
    return false;
  }
  // The text's header line parses to the bare name; the binary form keeps
  // the whole line, so that the loader finds its tokens there.
  lexicon.set_header(kCombinedLexiconHeader);
  if (!lexicon.SerializeToString(binary)) {
    TAVO_ERROR("Failed to serialise the lexicon");
    return false;
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
