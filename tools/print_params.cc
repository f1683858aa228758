// Prints a parameter file, or every parameter file a voice project names,
// merged, as the engine reads them.
//
//   print_params FILE
//   print_params --project PROJECT [--prefix PREFIX]
//
// The output is parameter text: one definition per line, keys in byte order,
// so it can be diffed and read back. With --project the files are loaded into
// one map in the engine's order (MergeParamsFiles in
// speech/tavo/engine/common/core/params_files.h), a later file's value
// winning.
// The prefix put before the project's file names defaults to the project's
// directory followed by '/'. Engine messages go to the standard error.
// Exit status: 0 on success, 1 when a file cannot be opened or read, 2 for a
// usage error.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/params_files.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace {

using speech::tavo::FileResource;
using speech::tavo::FileResourceFactory;
using speech::tavo::LogLevel;
using speech::tavo::ParamsFileStep;
using speech::tavo::ProjectFile;
using speech::tavo::TreeMap;
using speech::tavo::Val;
typedef speech::tavo::MemoryFileResourceImpl<speech::tavo::SimpleFileResource>
    MemoryResource;

void LogToStderr(LogLevel level, const char* /*component*/,
                 const char* message) {
  static const char* const kNames[] = {"",        "debug", "info",
                                       "warning", "error", "fatal"};
  const int index = static_cast<int>(level);
  if (index <= 0 || index > 5) {
    fputs(message, stderr);
  } else {
    fprintf(stderr, "%s: %s\n", kNames[index], message);
  }
}

// Writes every definition under `map` on a line of its own.
void PrintDefinitions(const TreeMap& map, const std::string& prefix) {
  std::vector<std::string> keys;
  for (const auto& entry : *map.table()) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    const Val* value = map.table()->at(key);
    const std::string path = prefix + key;
    if (value->type == Val::FEATS && value->tmval != nullptr &&
        !value->tmval->table()->empty()) {
      PrintDefinitions(*value->tmval, path + ".");
      continue;
    }
    std::string line = map.ToIOString(path, value);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    printf("%s\n", line.c_str());
  }
}

bool LoadFile(const std::string& path, TreeMap* map) {
  MemoryResource resource;
  if (!resource.Get(path, FileResource::kRead, FileResource::kNoHint)) {
    fprintf(stderr, "print_params: cannot open %s\n", path.c_str());
    return false;
  }
  if (!map->Load(&resource)) {
    fprintf(stderr, "print_params: cannot read %s\n", path.c_str());
    return false;
  }
  return true;
}

bool LoadProject(const std::string& path, const std::string* prefix,
                 TreeMap* params) {
  ProjectFile project;
  if (!LoadFile(path, &project.tree_map())) return false;
  if (prefix != nullptr) {
    project.set_prefix(*prefix);
  } else {
    const size_t slash = path.rfind('/');
    project.set_prefix(slash == std::string::npos ? ""
                                                  : path.substr(0, slash + 1));
  }

  FileResourceFactory<MemoryResource> factory;
  return speech::tavo::MergeParamsFiles(
      project, factory, params,
      [](const ParamsFileStep& step, const FileResource* loaded) {
        if (loaded != nullptr) {
          printf("# %s: %s\n", step.key, loaded->filename().c_str());
        } else if (!step.optional) {
          fprintf(stderr, "print_params: the project names no %s; skipped\n",
                  step.key);
        }
      });
}

int Usage() {
  fprintf(stderr,
          "usage: print_params FILE\n"
          "       print_params --project PROJECT [--prefix PREFIX]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  speech::tavo::Logger::Instance().SetCallback(LogToStderr);
  std::string file, project, prefix;
  bool has_prefix = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--project" && i + 1 < argc) {
      project = argv[++i];
    } else if (arg == "--prefix" && i + 1 < argc) {
      prefix = argv[++i];
      has_prefix = true;
    } else if (arg.empty() || arg[0] == '-' || !file.empty()) {
      return Usage();
    } else {
      file = arg;
    }
  }
  if (project.empty() == file.empty() || (has_prefix && project.empty())) {
    return Usage();
  }

  TreeMap params;
  const bool ok =
      project.empty()
          ? LoadFile(file, &params)
          : LoadProject(project, has_prefix ? &prefix : nullptr, &params);
  if (!ok) return 1;
  PrintDefinitions(params, "");
  return 0;
}
