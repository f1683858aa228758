/*
 * Backs the shared fuzz helpers. Init silences std::cerr and the engine logger once per process.
 * ScratchFile::Set rewrites a single temporary file, whose path is created on first use and
 * unlinked at exit. ForEachResource hands the same bytes to a loader three ways: through a
 * heap-backed memory resource, then through stdio and memory-mapped resources opened on that
 * scratch file. Because ForEachResource calls Set itself, each call replaces the scratch file's
 * contents.
 */
#include "fuzz/fuzz_util.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>

#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace tavo_fuzz {
namespace {

using speech::tavo::FileResource;

// Returning c rather than EOF reports every write as successful, so std::cerr never enters a
// failed state while its output is discarded.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

// Drops the engine's log lines but the fatal one, which ends the process
// right after and says why.
void DropLogLine(speech::tavo::LogLevel level, const char* component,
                 const char* message) {
  // Every other level is dropped.
  if (level == speech::tavo::LogLevel::Fatal) {
    std::fprintf(stderr, "FATAL %s: %s\n", component, message);
  }
}

// In TMPDIR when set, else in memory (/dev/shm) where there is one: every
// input is written, and a disk makes that the bulk of the work.
std::string* NewScratchPath() {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') {
    // Falls back to /tmp when /dev/shm is not writable.
    dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  }
  std::string pattern = std::string(dir) + "/tavo_fuzz_XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file, so the name is unique and already exists.
  // The descriptor is closed because every later write reopens the file by path.
  const int fd = mkstemp(&pattern[0]);
  if (fd < 0) {
    std::perror("mkstemp");
    std::abort();
  }
  close(fd);
  // A static local lets the captureless lambda that std::atexit requires still reach the path.
  static std::string* path = new std::string(pattern);
  std::atexit([] { unlink(path->c_str()); });
  return path;
}

}  // namespace

void Init() {
  // Every fuzz input calls Init, so all calls after the first return at once.
  static bool done = false;
  if (done) return;
  done = true;
  static NullBuffer null;
  std::cerr.rdbuf(&null);
  speech::tavo::Logger::Instance().SetCallback(&DropLogLine);
  FLAGS_fst_error_fatal = false;
}

std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

const std::string& ScratchFile::Set(const std::string& bytes) {
  static const std::string* const path = NewScratchPath();
  // Mode "wb" truncates the file, so a shorter input leaves none of the previous input's tail
  // behind.
  FILE* file = std::fopen(path->c_str(), "wb");
  if (file == nullptr ||
      std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(path->c_str());
    std::abort();
  }
  return *path;
}

void ForEachResource(const uint8_t* data, size_t size,
                     const std::function<void(FileResource*)>& load) {
  {
    // The block lives only for this scope, so it is freed once the loader returns.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    if (size > 0) std::memcpy(block.get(), data, size);
    speech::tavo::MemoryFileResourceImpl<speech::tavo::SimpleFileResource>
        memory(block.get(), static_cast<int64_t>(size));
    load(&memory);
  }
  const std::string& path = ScratchFile::Set(Bytes(data, size));
  {
    std::unique_ptr<speech::tavo::SimpleFileResource> stdio(
        speech::tavo::SimpleFileResource::Open(path, FileResource::kRead));
    // Opening the scratch file must succeed; aborting turns a failure into a crash rather than a
    // silently skipped resource kind.
    if (stdio == nullptr) std::abort();
    load(stdio.get());
  }
  // A zero-length file cannot be memory-mapped, so an empty input gets only the first two resource
  // kinds.
  if (size == 0) return;
  std::unique_ptr<speech::tavo::MmapFileResource> mapped(
      speech::tavo::MmapFileResource::Open(path, FileResource::kRead));
  if (mapped == nullptr) std::abort();
  load(mapped.get());
}

}  // namespace tavo_fuzz
