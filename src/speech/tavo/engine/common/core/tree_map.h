// TreeMap: the engine's map of named settings and features.
//
// String keys map to individually allocated Val values; a FEATS value holds a
// nested TreeMap, so a dotted path such as "text_norm.modules" reaches into
// nested maps. Every voice parameter lives in one TreeMap read from the
// voice's parameter files; every utterance item carries one of features.
//
// Ownership: a default-constructed map owns its table and every value in it.
// A copy-constructed map is a non-owning view of its source's table: it
// reads and writes the same entries and frees nothing. Values handed to
// set_val or IOParsePath belong to the map; erase does not free them.
//
// operator[] (and dot_val through a missing intermediate key) is fatal: it is
// for keys the engine itself guarantees. Wherever outside data decides
// whether a key exists, test contains/dot_contains first (or use flag) and
// fail the load or request with a logged error.
//
// The text form (parameter files) is read by Load and written by ToString:
//   key value ;   with values 5, 2.5, true, "text", { 1 2 }, $other.key
// See tree_map_io.cc for the syntax.
//
// Not thread-safe while modified; the const operations change nothing.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_TREE_MAP_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_TREE_MAP_H_

#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/common/core/string_hash_map.h"
#include "speech/tavo/engine/common/core/val.h"

namespace speech {
namespace tavo {

class FileResource;

class TreeMap {
 public:
  typedef StringHashMap<Val*> Table;
  // (key path, target path) of each "$target" reference while a file is read.
  typedef std::vector<std::pair<std::string, std::string>> References;

  // An owned, empty map.
  TreeMap();
  // A non-owning view of `other`'s table.
  TreeMap(const TreeMap& other);
  TreeMap& operator=(const TreeMap&) = delete;
  ~TreeMap();

  bool owned() const { return owned_; }
  // The table, for visiting every entry (in unspecified order); null only
  // after destruction.
  const Table* table() const { return map_; }

  // True when the top level holds `key`. A key with '.' is an error (false).
  bool contains(const std::string& key) const;
  // The value stored under `key` at the top level; a missing key is fatal.
  Val* operator[](const std::string& key);
  const Val* operator[](const std::string& key) const;
  // True when `path` leads through nested maps to a stored value.
  bool dot_contains(const std::string& path) const;
  // The value at `path`. A missing final key, or a path through a value that
  // is not a map, logs an error and gives null; a missing intermediate key is
  // fatal. Test dot_contains first.
  Val* dot_val(const std::string& path) const;
  // True only when `path` ends at a BOOL value that is true.
  bool flag(const std::string& path) const;

  // Stores `value` under `key` (no path splitting), taking ownership. A value
  // already stored there is cleared and deleted.
  void set_val(const std::string& key, Val* value);
  // The nested map under `key`, made (owned, empty) when the key is missing.
  // Null, after an error, when the key holds a value that is not a map.
  TreeMap* add(const std::string& key);
  // Removes `key` without deleting its value.
  void erase(const std::string& key);
  // Deletes every value of an owned map; a view is left alone (error).
  void clear();
  // Stores `value` at `path`, making missing intermediate maps. False (and
  // `value` stays the caller's) when the path runs through a value that is
  // not a map.
  bool IOParsePath(const std::string& path, Val* value);

  // Merges `other` into this owned map: nested maps combine key by key, every
  // other value of `other` replaces this map's (as a copy). A view is left
  // alone (error).
  void Merge(const TreeMap& other);
  // The merge itself, with no ownership check.
  static void Merge(TreeMap* dst, const TreeMap* src);
  // Makes this empty map an owned deep copy of `other`; a map that holds
  // entries is left alone (error).
  void DeepCopy(const TreeMap& other);
  // A deep copy of `table`, owned by the caller.
  static Table* DeepCopy(const Table* table);

  // Reads parameter text from the resource's position to its end into this
  // map (adding to what it holds), then resolves the "$" references. False,
  // after an error, on the first bad line or unresolvable reference.
  bool Load(FileResource* resource);
  // Parses one line of parameter text into `map`, appending its references to
  // `references` (dropped when null). False, after an error, when a
  // definition of the line cannot be stored.
  static bool StringToTreeMap(const std::string& line, TreeMap* map,
                              References* references);
  // The whole map as one line of parameter text, keys in byte order.
  std::string ToString() const;
  // The text of `value` stored under the path `prefix`.
  std::string ToIOString(const std::string& prefix, const Val* value) const;

 private:
  // The stored value under `key`, or null.
  Val* Find(const std::string& key) const;

  bool owned_;
  Table* map_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_TREE_MAP_H_
