/*
 * Stores heap-allocated Val values under string keys, where a FEATS value holds a nested TreeMap,
 * and walks dotted paths through those nested maps. The path operations split off the first
 * segment with SplitHead, look it up with Find, and step into the map that NestedMap yields,
 * either by recursion or, in IOParsePath, by a loop. The owned_ flag decides whether the
 * destructor and clear delete the values; a copy-constructed view shares map_ and frees nothing.
 * Merge and DeepCopy store newly allocated Val copies of the source's values.
 */
#include "speech/tavo/engine/common/core/tree_map.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace {

// Splits `path` at its first '.'; false when it has none.
bool SplitHead(const std::string& path, std::string* head, std::string* rest) {
  // Only the first dot splits: "text_norm.modules" gives head "text_norm" and rest "modules", and
  // "a..b" gives "a" and ".b".
  const size_t dot = path.find('.');
  if (dot == std::string::npos) return false;
  *head = path.substr(0, dot);
  *rest = path.substr(dot + 1);
  return true;
}

// The nested map of a FEATS value, or null for any other value.
TreeMap* NestedMap(const Val* value) {
  // A FEATS value with a null tmval also yields null, so callers handle it like any other atom.
  if (value == nullptr || value->type != Val::FEATS) return nullptr;
  return value->tmval;
}

}  // namespace

TreeMap::TreeMap() : owned_(true), map_(new Table) {}

// The view copies only the table pointer, so writes through either map show in both, and the
// source must outlive the view because its destructor frees the table.
TreeMap::TreeMap(const TreeMap& other) : owned_(false), map_(other.map_) {}

TreeMap::~TreeMap() {
  if (owned_ && map_ != nullptr) {
    for (auto& entry : *map_) delete entry.second;
    delete map_;
  }
  map_ = nullptr;
}

Val* TreeMap::Find(const std::string& key) const {
  if (map_ == nullptr) return nullptr;
  auto it = map_->find(key);
  return it == map_->end() ? nullptr : it->second;
}

bool TreeMap::contains(const std::string& key) const {
  // Only the top level is searched, so a dotted key could never match here; dot_contains walks
  // paths.
  if (key.find('.') != std::string::npos) {
    TAVO_ERROR("Dots are not supported in contains ('%s')!", key.c_str());
    return false;
  }
  return Find(key) != nullptr;
}

Val* TreeMap::operator[](const std::string& key) {
  Val* value = Find(key);
  // Fatal for any missing key, so callers must test contains first unless the engine guarantees
  // the key.
  if (value == nullptr) TAVO_FATAL("Feature '%s' not defined!", key.c_str());
  return value;
}

const Val* TreeMap::operator[](const std::string& key) const {
  const Val* value = Find(key);
  if (value == nullptr) TAVO_FATAL("Feature '%s' not defined!", key.c_str());
  return value;
}

bool TreeMap::dot_contains(const std::string& path) const {
  std::string head, rest;
  // A path with no dot is the base case of the recursion.
  if (!SplitHead(path, &head, &rest)) return contains(path);
  const TreeMap* nested = NestedMap(Find(head));
  return nested != nullptr && nested->dot_contains(rest);
}

Val* TreeMap::dot_val(const std::string& path) const {
  std::string head, rest;
  if (!SplitHead(path, &head, &rest)) {
    Val* value = Find(path);
    if (value == nullptr) TAVO_ERROR("Feature '%s' not defined", path.c_str());
    return value;
  }
  const Val* value = Find(head);
  // A missing final key only logs and returns null, while a missing intermediate key logs and then
  // goes through operator[], which is fatal. For "a.b" with no "a", the result is fatal.
  if (value == nullptr) {
    TAVO_ERROR("Feature '%s' not defined", head.c_str());
    (*this)[head];  // Fatal: a missing intermediate key.
  }
  const TreeMap* nested = NestedMap(value);
  if (nested == nullptr) {
    TAVO_ERROR("Tried to access atomic value as a feature: \"%s\"",
               head.c_str());
    return nullptr;
  }
  return nested->dot_val(rest);
}

bool TreeMap::flag(const std::string& path) const {
  std::string head, rest;
  if (!SplitHead(path, &head, &rest)) {
    const Val* value = Find(path);
    // A missing, non-BOOL or false value all give false, and nothing is logged.
    return value != nullptr && value->type == Val::BOOL && value->bval;
  }
  const TreeMap* nested = NestedMap(Find(head));
  return nested != nullptr && nested->flag(rest);
}

void TreeMap::set_val(const std::string& key, Val* value) {
  // When this early return or the null check below is taken, `value` is neither stored nor
  // deleted.
  if (map_ == nullptr) return;
  if (value == nullptr) {
    TAVO_ERROR("Null value for feature '%s' not stored", key.c_str());
    return;
  }
  // operator[] inserts a null slot for a new key, so the slot can be assigned in place.
  Val*& slot = (*map_)[key];
  // Deleting here would free the very value being stored and leave the slot dangling.
  if (slot == value) return;  // Already stored there.
  delete slot;                // Null for a new key.
  slot = value;
}

TreeMap* TreeMap::add(const std::string& key) {
  // An existing nested map is reused, so calling add twice with the same key gives the same map.
  Val* value = Find(key);
  if (value != nullptr) {
    TreeMap* nested = NestedMap(value);
    if (nested == nullptr) {
      TAVO_ERROR("Tried to access atomic value as a feature: \"%s\"",
                 key.c_str());
    }
    return nested;
  }
  TreeMap* nested = new TreeMap;
  set_val(key, new Val(nested, true));
  return nested;
}

void TreeMap::erase(const std::string& key) {
  // The removed value is not deleted, so the caller must keep and free it.
  if (map_ != nullptr) map_->erase(key);
}

void TreeMap::clear() {
  if (!owned_ || map_ == nullptr) {
    TAVO_ERROR("Attempted to clear an unowned feature");
    return;
  }
  for (auto& entry : *map_) delete entry.second;
  map_->clear();
}

bool TreeMap::IOParsePath(const std::string& path, Val* value) {
  TreeMap* map = this;
  std::string remaining = path;
  std::string head, rest;
  while (true) {
    // This logs but does not stop the store.
    if (!map->owned_) {
      TAVO_ERROR("Attempted to set value on an unowned features");
    }
    // The last segment goes through set_val, which replaces and deletes any earlier value, even a
    // nested map.
    if (!SplitHead(remaining, &head, &rest)) {
      map->set_val(remaining, value);
      return true;
    }
    Val* existing = map->Find(head);
    // Each missing intermediate key gets an owned empty map: on an empty map, "n.y.x" creates "n",
    // then "y", then stores "x".
    if (existing == nullptr) {
      TreeMap* nested = new TreeMap;
      map->set_val(head, new Val(nested, true));
      map = nested;
    } else if (TreeMap* nested = NestedMap(existing)) {
      map = nested;
    } else {
      // On this path nothing is stored, and the caller still owns `value`.
      TAVO_ERROR("Tried to access atomic value as a feature: \"%s\"",
                 head.c_str());
      return false;
    }
    remaining.swap(rest);
  }
}

void TreeMap::Merge(const TreeMap& other) {
  if (!owned_) {
    TAVO_ERROR("Cannot merge into unowned features");
    return;
  }
  Merge(this, &other);
}

void TreeMap::Merge(TreeMap* dst, const TreeMap* src) {
  if (dst == nullptr || src == nullptr || src->map_ == nullptr ||
      dst->map_ == nullptr) {
    return;
  }
  // A map merged into itself stays as it is.
  if (dst->map_ == src->map_) return;
  for (const auto& entry : *src->map_) {
    const Val* value = entry.second;
    // Nested maps combine key by key: merging {a.y 2, b 3} into {a.x 1} gives {a.x 1, a.y 2, b 3}.
    if (value->type == Val::FEATS) {
      TreeMap* target = NestedMap(dst->Find(entry.first));
      if (target == nullptr) {
        // Missing, or an atomic value that the source's map replaces.
        target = new TreeMap;
        dst->set_val(entry.first, new Val(target, true));
      }
      Merge(target, value->tmval);
    } else {
      // An atomic source value replaces whatever the destination holds, including a nested map,
      // which set_val deletes.
      dst->set_val(entry.first, new Val(*value));
    }
  }
}

void TreeMap::DeepCopy(const TreeMap& other) {
  // Only an empty map may be replaced, so no existing entries are dropped.
  if (map_ != nullptr && !map_->empty()) {
    TAVO_ERROR("Cannot use deepcopy to append");
    return;
  }
  Table* copy = DeepCopy(other.map_);
  // A view's table belongs to its source, so only an owned table is freed here.
  if (owned_) delete map_;
  map_ = copy;
  owned_ = true;
}

TreeMap::Table* TreeMap::DeepCopy(const Table* table) {
  Table* copy = new Table;
  // A null table still gives a new, empty table, which the caller owns.
  if (table == nullptr) return copy;
  copy->reserve(table->size());
  for (const auto& entry : *table) {
    // Copying a FEATS value copies its nested map deeply.
    (*copy)[entry.first] = new Val(*entry.second);
  }
  return copy;
}

}  // namespace tavo
}  // namespace speech
