// The hook through which a voice converter passes every tree question of the
// source voice, so that the questions can be made to ask the engine's own
// labels.
#ifndef SPEECH_TAVO_VOICE_BUILD_QUESTION_REWRITER_H_
#define SPEECH_TAVO_VOICE_BUILD_QUESTION_REWRITER_H_

#include <string>
#include <vector>

namespace speech {
namespace tavo {
namespace voice_build {

class QuestionRewriter {
 public:
  virtual ~QuestionRewriter() = default;
  // Rewrites one tree question of the source voice: its name and its
  // patterns. Writes the patterns the engine's labels answer into *out (may
  // be empty: the question is then never true and the converter replaces
  // each node asking it by its "no" child). Returns false, after logging, to
  // fail the conversion naming the question.
  virtual bool Rewrite(const std::string& name,
                       const std::vector<std::string>& patterns,
                       std::vector<std::string>* out) = 0;
};

// Keeps every question as the source voice asks it.
class IdentityQuestionRewriter : public QuestionRewriter {
 public:
  bool Rewrite(const std::string& /*name*/,
               const std::vector<std::string>& patterns,
               std::vector<std::string>* out) override {
    *out = patterns;
    return true;
  }
};

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_QUESTION_REWRITER_H_
