// The engine's file resource over the plug-in's table of downloaded files.
//
// The data-file loader brings every voice file into memory and verifies it;
// the plug-in controller then enters each one, under the path the page gave
// it, into one process-wide table. The engine opens files by name through
// NorixMemoryFileResource (made by
// FileResourceFactory<NorixMemoryFileResource>): Get finds the entry and
// serves its bytes in place, read-only and memory-mapped, so that loaders use
// the bytes where they lie. The bytes belong to the loader; whoever entered
// them removes the entries before the bytes go away.
//
// The table holds at most kMaxFiles entries. It is filled and emptied on the
// host's main thread and read by the worker thread while it synthesises; a
// lock keeps a second instance's changes from racing with those reads.

#ifndef SPEECH_TAVO_BRIVO_NORIX_NORIX_MEMORY_FILE_RESOURCE_H_
#define SPEECH_TAVO_BRIVO_NORIX_NORIX_MEMORY_FILE_RESOURCE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_backed_file_resource.h"

namespace speech {
namespace tavo {

class NorixMemoryFileResource : public MemoryBackedFileResource {
 public:
  static constexpr int kMaxFiles = 20;

  // Enters `length` bytes at `data` under `name`, after the entries there
  // are. The bytes are not copied and must outlive the entry. False, with an
  // error logged, when the table is full or the arguments are unusable.
  static bool AddFile(const std::string& name, const uint8_t* data,
                      int64_t length);
  // Removes the entry called `name` whose bytes are at `data`, if any.
  static void RemoveFile(const std::string& name, const uint8_t* data);
  // The number of entries.
  static int file_count();
  // The entry names, in table order.
  static std::vector<std::string> file_names();

  // No entry open.
  NorixMemoryFileResource() = default;
  ~NorixMemoryFileResource() override = default;

  // A resource over the same bytes at the same position, with an empty name.
  FileResource* Clone() const override;
  // Opens the entry called `name` (exact byte comparison, first match).
  // Refuses any mode but kRead without a message. A name that is not in the
  // table prints it with the list of entries and gives false.
  bool Get(const std::string& name, Mode mode, Hint hint) override;
  // Moves to `origin` plus `offset`, kept inside the data; always true.
  bool Seek(FilePointer origin, int64_t offset) override;
  // Copies the whole items that remain, at most `count`; logs an error and
  // copies nothing when not even one remains.
  int64_t read(void* ptr, int64_t sizeof_element, int64_t count) override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_BRIVO_NORIX_NORIX_MEMORY_FILE_RESOURCE_H_
