// The voice project file: a parameter file whose keys name the voice's data
// files ("EngineParamsFile", "DataParamsFile", "RunVoiceFile",
// "ActiveLexicon", ...) plus a few descriptive strings, together with a path
// prefix put in front of every file name it gives. A name starting with '@'
// is used as it stands, without the '@' and without the prefix.
//
// Its owner loads tree_map() from the project text with TreeMap::Load and
// sets the prefix (with its trailing '/'); loaders then open the files it
// names with Open.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_PROJECT_FILE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_PROJECT_FILE_H_

#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {

class ProjectFile {
 public:
  // An empty project: no definitions, an empty prefix.
  ProjectFile() = default;
  ProjectFile(const ProjectFile&) = delete;
  ProjectFile& operator=(const ProjectFile&) = delete;
  virtual ~ProjectFile() = default;

  // Opens the file named under `key` in the unopened `resource` (which stays
  // the caller's) with Get(add_prefix(name), kRead, hint). False, after a
  // warning, when the project does not name the key; false, after an error,
  // when the key holds no string; otherwise the resource's result.
  virtual bool Open(FileResource* resource, const std::string& key,
                    FileResource::Hint hint) const;

  // True when the project defines `key` (at top level); logs an error
  // otherwise.
  bool check(const std::string& key) const;
  // The characters of the string stored under `key`, valid while the project
  // lives; null (after an error) when the key is missing or holds no string.
  const char* get(const char* key) const;
  // add_prefix of the string stored under `key`; empty (after an error) when
  // the key is missing or holds no string.
  std::string get_full(const std::string& key) const;
  // `name` without its '@' when it starts with one, else prefix + name.
  std::string add_prefix(const std::string& name) const;

  TreeMap& tree_map() { return tree_map_; }
  const TreeMap& tree_map() const { return tree_map_; }
  const std::string& prefix() const { return prefix_; }
  void set_prefix(const std::string& prefix) { prefix_ = prefix; }

 private:
  // The string value under `key` after `check`, or null (after an error).
  const std::string* StringValue(const std::string& key) const;

  TreeMap tree_map_;
  std::string prefix_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_PROJECT_FILE_H_
