// The grammar manager the engine creates: its rules come from a grammar
// archive in a file resource (sttable_reader.h).
//
//   GrmManager manager;
//   if (!manager.LoadArchive(resource)) ...  // The old rules stay.
//   manager.RewriteBytes("numbers", "12", &out);

#ifndef SPEECH_TAVO_ENGINE_COMMON_COMPAT_GRM_MANAGER_H_
#define SPEECH_TAVO_ENGINE_COMMON_COMPAT_GRM_MANAGER_H_

#include <string>

#include "nlp/grm/language/grm_manager.h"
#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {
namespace compat {

class GrmManagerSpec : public nlp_grm_language::AbstractGrmManager {
 public:
  // Replaces the rules by those of the archive in `resource` (not owned,
  // not used after the call). A later entry with the key of an earlier one
  // replaces it. Rules not sorted on input labels are replaced by sorted
  // vector copies. Any damage in the archive fails the load after an ERROR
  // line and keeps the rules there were.
  bool LoadArchive(FileResource* resource);

  // Not supported: logs an error.
  void ExportFar(const std::string& name) const override;
};

class GrmManager : public GrmManagerSpec {};

}  // namespace compat
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_COMPAT_GRM_MANAGER_H_
