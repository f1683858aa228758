/*
 * Resolves a project's keys to file names and opens the files they name. check, StringValue, get
 * and get_full build on one another: check logs an absent key, StringValue adds an error for a
 * non-string value, get returns the stored characters and get_full adds the prefix. Open makes its
 * own checks, so an absent key is only a warning there.
 */
#include "speech/tavo/engine/common/core/project_file.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

const std::string* StringOf(const Val* value) {
  // A number or any other non-string value gives null instead of being read as a name.
  if (value == nullptr || value->type != Val::STRING) return nullptr;
  return value->sval;
}

}  // namespace

bool ProjectFile::check(const std::string& key) const {
  if (tree_map_.contains(key)) return true;
  TAVO_ERROR("Project file does not contain a definition for \"%s\"",
             key.c_str());
  return false;
}

const std::string* ProjectFile::StringValue(const std::string& key) const {
  if (!check(key)) return nullptr;
  const std::string* value = StringOf(tree_map_[key]);
  if (value == nullptr) {
    TAVO_ERROR("Project file entry \"%s\" is not a file name string",
               key.c_str());
  }
  return value;
}

const char* ProjectFile::get(const char* key) const {
  // A null key is looked up as "", so it fails through check with an error.
  const std::string* value = StringValue(key == nullptr ? "" : key);
  return value == nullptr ? nullptr : value->c_str();
}

std::string ProjectFile::get_full(const std::string& key) const {
  const std::string* value = StringValue(key);
  return value == nullptr ? std::string() : add_prefix(*value);
}

std::string ProjectFile::add_prefix(const std::string& name) const {
  // E.g. "@/abs/x.dat" gives "/abs/x.dat" and "@" alone gives ""; with prefix "d/", "x.dat" gives
  // "d/x.dat", since no separator is added.
  if (!name.empty() && name[0] == '@') return name.substr(1);
  return prefix_ + name;
}

bool ProjectFile::Open(FileResource* resource, const std::string& key,
                       FileResource::Hint hint) const {
  // Tested directly rather than through check, so an absent key logs a warning, not an error.
  if (!tree_map_.contains(key)) {
    TAVO_WARN("Project file could not find the resource named \"%s\"",
              key.c_str());
    return false;
  }
  const std::string* name = StringOf(tree_map_[key]);
  if (name == nullptr) {
    TAVO_ERROR("Project file entry \"%s\" is not a file name string",
               key.c_str());
    return false;
  }
  // The resource is checked after the key, so an absent key with a null resource logs only the
  // warning.
  if (resource == nullptr) {
    TAVO_ERROR("No resource to open \"%s\" in", key.c_str());
    return false;
  }
  return resource->Get(add_prefix(*name), FileResource::kRead, hint);
}

}  // namespace tavo
}  // namespace speech
