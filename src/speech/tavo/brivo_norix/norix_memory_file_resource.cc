/*
 * Keeps a lock-guarded, process-wide list of named byte ranges and serves them as read-only,
 * memory-backed resources. AddFile and RemoveFile change the list, and Get points the resource's
 * cursor at the first entry with the name. Seek and read then keep that cursor inside those bytes.
 * Entries hold only pointers, so whoever added the bytes keeps them alive until RemoveFile.
 */
#include "speech/tavo/brivo_norix/norix_memory_file_resource.h"

#include <cstdio>
#include <mutex>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

struct Entry {
  std::string name;
  const uint8_t* data;
  int64_t length;
};

// The process-wide table. Created on first use and never destroyed, so that
// resources may still be used while static objects are torn down.
struct Table {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Table& GetTable() {
  static Table* const table = new Table;
  return *table;
}

}  // namespace

bool NorixMemoryFileResource::AddFile(const std::string& name,
                                      const uint8_t* data, int64_t length) {
  // A null pointer is accepted only with length 0.
  if (length < 0 || (data == nullptr && length > 0)) {
    TAVO_ERROR("Refusing file table entry %s with %lld bytes at %p",
               name.c_str(), static_cast<long long>(length),
               static_cast<const void*>(data));
    return false;
  }
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  // The limit is checked under the lock, so two concurrent adds cannot both take the last slot.
  if (table.entries.size() >= static_cast<size_t>(kMaxFiles)) {
    TAVO_ERROR("File table is full (%d files); cannot add %s", kMaxFiles,
               name.c_str());
    return false;
  }
  // Duplicate names are kept. Get returns the first one.
  table.entries.push_back({name, data, length});
  return true;
}

void NorixMemoryFileResource::RemoveFile(const std::string& name,
                                         const uint8_t* data) {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
    // Both the name and the pointer must match, so of two entries with one name only the one over
    // these bytes goes, and only its first match.
    if (it->name == name && it->data == data) {
      table.entries.erase(it);
      return;
    }
  }
}

int NorixMemoryFileResource::file_count() {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  return static_cast<int>(table.entries.size());
}

std::vector<std::string> NorixMemoryFileResource::file_names() {
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::vector<std::string> names;
  for (const Entry& entry : table.entries) names.push_back(entry.name);
  return names;
}

FileResource* NorixMemoryFileResource::Clone() const {
  NorixMemoryFileResource* copy = new NorixMemoryFileResource;
  // Copies the cursor's bytes and position but not filename_, so the clone's name is empty and it
  // moves independently.
  copy->cursor().Reset(cursor().buffer(), cursor().length());
  copy->cursor().Seek(kBegin, cursor().Tell());
  return copy;
}

bool NorixMemoryFileResource::Get(const std::string& name, Mode mode,
                                  Hint /*hint*/) {
  if (mode != kRead) return false;
  Table& table = GetTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (const Entry& entry : table.entries) {
    if (entry.name == name) {
      // The entry's bytes are used in place. The name is set only when the lookup succeeds.
      cursor().Reset(entry.data, entry.length);
      filename_ = name;
      return true;
    }
  }
  // The engine asked for a file the page did not deliver: say which, and
  // what there is, and let the engine's loader fail.
  printf("File not found: %s\n", name.c_str());
  printf("Files loaded:\n");
  for (const Entry& entry : table.entries) printf("  %s\n", entry.name.c_str());
  fflush(stdout);
  return false;
}

bool NorixMemoryFileResource::Seek(FilePointer origin, int64_t offset) {
  const int64_t length = cursor().length();
  int64_t base;
  switch (origin) {
    case kBegin:
      base = 0;
      break;
    case kCurrent:
      base = cursor().Tell();
      break;
    case kEnd:
      base = length;
      break;
    default:
      // An unknown origin leaves the position unchanged and still reports success.
      return true;
  }
  // base lies in [0, length]; clamp the offset first so the sum cannot
  // overflow, then keep the target inside the data.
  int64_t target;
  // Since base lies in [0, length], neither length − base nor −base can overflow. For example,
  // kEnd on 10 bytes with INT64_MAX gives 10, and kCurrent at 3 with INT64_MIN gives 0.
  if (offset > length - base) {
    target = length;
  } else if (offset < -base) {
    target = 0;
  } else {
    target = base + offset;
  }
  cursor().Seek(kBegin, target);
  return true;
}

int64_t NorixMemoryFileResource::read(void* ptr, int64_t sizeof_element,
                                      int64_t count) {
  if (sizeof_element <= 0 || count <= 0) return 0;
  // Example: 13 bytes at position 4 with 4-byte items leave 9 / 4 = 2 whole items. At most 2 are
  // copied, and the one leftover byte stays unread.
  const int64_t whole = (cursor().length() - cursor().Tell()) / sizeof_element;
  if (whole <= 0) {
    // Despite the message, nothing is copied and the position stays where it was.
    TAVO_ERROR("Attempt to read beyond buffer, going anyway");
    return 0;
  }
  return cursor().read(ptr, sizeof_element, count < whole ? count : whole);
}

}  // namespace tavo
}  // namespace speech
