// The voice files the page-message target serves to the module, shared with
// the seed writer so that seeds can name them with their sizes and digests.

#ifndef FUZZ_PAGE_FIXTURE_H_
#define FUZZ_PAGE_FIXTURE_H_

#include <string>
#include <vector>

namespace tavo_fuzz {

struct PageFile {
  const char* path;  // under the source directory's "src/"
  std::string bytes;
};

inline std::vector<PageFile> PageFiles() {
  return {{"en/voice.project",
           "VirelleFile Project\nEngineParamsFile \"params\" ;\n"},
          {"en/params", "text_norm.modules { \"a\" \"b\" } ;\nrate 1.5 ;\n"},
          {"en/memory.dat", std::string(300, 'm')}};
}

}  // namespace tavo_fuzz

#endif  // FUZZ_PAGE_FIXTURE_H_
