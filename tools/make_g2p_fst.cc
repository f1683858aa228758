// Writes a G2P FST (vector FST with grapheme and phoneme symbol tables) from
// a text rule list; see g2p_rules.h for the format.
//
//   make_g2p_fst [--jamo] RULES_FILE FST_FILE

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"

int main(int argc, char** argv) {
  bool jamo = false;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--jamo") == 0) {
    jamo = true;
    ++arg;
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: %s [--jamo] RULES_FILE FST_FILE\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[arg]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[arg]);
    return 1;
  }
  std::stringstream rules;
  rules << in.rdbuf();
  const auto fst = speech::tavo::MakeG2pFst(rules.str(), jamo);
  if (fst == nullptr) return 1;
  if (!fst->Write(std::string(argv[arg + 1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[arg + 1]);
    return 1;
  }
  return 0;
}
