// Grammar archives of the verbalizer tests: the number-name grammar written
// by the generator tool, and a small archive without it.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_NUMBER_GRAMMAR_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_NUMBER_GRAMMAR_FOR_TEST_H_

#include <cstdlib>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"

namespace speech {
namespace tavo {

// Writes the number-name grammar to `path` with the generator tool.
inline bool WriteNumberGrammarForTest(const std::string& path) {
  const std::string command =
      std::string(MAKE_NUMBER_GRAMMAR_PATH) + " " + path;
  return std::system(command.c_str()) == 0;
}

// The bytes of an archive holding one rule, "OTHER", that maps "a" to "b".
inline std::string OtherRuleArchiveForTest() {
  nlp_fst::VectorFst<nlp_fst::StdArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(1, 0);
  fst.AddArc(0, nlp_fst::StdArc('a', 'b', 0, 1));
  std::ostringstream out;
  EXPECT_TRUE(compat::WriteGrammarArchive({{"OTHER", &fst}}, &out));
  return out.str();
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_NUMBER_GRAMMAR_FOR_TEST_H_
