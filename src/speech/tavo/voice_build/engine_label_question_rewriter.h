// Rewrites the tree questions of the open English HMM voice (the source
// label layout of source_label_layout.h) into questions on the engine's
// full-context labels: the quinphone context "<LL^L-C+R=RR>" and one field
// "/<code>:<value>:" per feature of the voice's "specification", coded by
// its "hts_features" (the voice-labels parameters, voices/en-us/
// voice_labels.params).
//
// Every source field maps to engine fields in one of four classes:
//   exact        the engine feature means the same, value for value;
//   near         value for value (plus a per-field offset), but the engine
//                counts differently near pauses and utterance edges;
//   approximate  a feature the engine lacks, answered by a neighbour
//                (accent by stress and word type, part of speech by the
//                function-word lists);
//   constant     the ToBI end tone, taken to be "L-L%" everywhere.
// A question's class is the widest class among its patterns; a question
// whose patterns are all dropped ("x", an end tone never produced) is
// constant: it is never true.

#ifndef SPEECH_TAVO_VOICE_BUILD_ENGINE_LABEL_QUESTION_REWRITER_H_
#define SPEECH_TAVO_VOICE_BUILD_ENGINE_LABEL_QUESTION_REWRITER_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/voice_build/question_rewriter.h"
#include "speech/tavo/voice_build/source_label_layout.h"

namespace speech {
namespace tavo {
namespace voice_build {

enum class MappingClass { kExact, kNear, kApproximate, kConstant };

// "exact", "near", "approximate", "constant".
const char* MappingClassName(MappingClass mapping_class);

// Function words by the part-of-speech category the source labels use
// ("det", "in", "to", "cc", "md", "aux", "pps", "wp", "other"), each word as
// the engine's word type gives it (its word id).
typedef std::map<std::string, std::vector<std::string>> FunctionWords;

// Reads the function-word list (voices/en-us/function_words.txt): lines
// "word category", blank lines and lines starting with '#' skipped. False,
// after an error naming `name` and the line, for a line of another shape or
// an unknown category.
bool ParseFunctionWords(const std::string& text, const std::string& name,
                        FunctionWords* words);

// What became of one question.
struct RewrittenQuestion {
  MappingClass mapping_class = MappingClass::kExact;
  std::vector<std::string> patterns;  // as written to the engine's voice
  int dropped_patterns = 0;           // source patterns without a rewrite
  bool negated = false;               // holds an accent 0 (not accented)
  bool always_true = false;           // patterns is {"*"}
};

class EngineLabelQuestionRewriter : public QuestionRewriter {
 public:
  // Most patterns a question may hold, longest pattern in bytes (the
  // compact trees' limits).
  static constexpr size_t kMaxPatterns = 255;
  static constexpr size_t kMaxPatternBytes = 254;

  // Null, after logging, when `voice_labels` is not a phone-unit quinphone
  // voice or lacks a code or specification entry that a mapping needs, or
  // when two mapped fields share a code.
  static std::unique_ptr<EngineLabelQuestionRewriter> Create(
      const TreeMap& voice_labels, const FunctionWords& function_words);
  // As Create, from the voice-labels parameter file and the function-word
  // list beside it ("function_words.txt" in the same directory). Null,
  // after logging, when a file cannot be read.
  static std::unique_ptr<EngineLabelQuestionRewriter> FromFile(
      const std::string& voice_labels_path);

  bool Rewrite(const std::string& name,
               const std::vector<std::string>& patterns,
               std::vector<std::string>* out) override;

  // Every question rewritten so far, by name.
  const std::map<std::string, RewrittenQuestion>& questions() const {
    return questions_;
  }
  // The engine field code ("p1sST") of a source field and the engine's
  // feature, for every mapped field (the codes the rewritten questions use).
  std::vector<std::string> Codes() const;

  // The mapping of one source field.
  struct FieldMapping;

 private:
  EngineLabelQuestionRewriter() = default;

  // Appends the engine patterns of one source pattern; false (with
  // `error`) for a value that cannot be written.
  bool RewritePattern(const SourcePattern& pattern, RewrittenQuestion* result,
                      std::string* error) const;
  std::string Field(const std::string& code, const std::string& value) const;

  std::map<std::string, const FieldMapping*> mappings_;  // by source field
  std::map<std::string, std::string> codes_;  // "level+relation+feature"
  FunctionWords function_words_;
  std::map<std::string, RewrittenQuestion> questions_;
};

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_ENGINE_LABEL_QUESTION_REWRITER_H_
