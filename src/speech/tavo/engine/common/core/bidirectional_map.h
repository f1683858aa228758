// Numbers a set of names: each distinct name gets the next id from 0 upwards
// in order of first appearance, and the map answers name to id and id to
// name. The map carries a name of its own, shown only in its error messages.
//
// Instantiated for `unsigned short` (string ids of the compact decision
// trees) and `short` (phone and attribute maps, where -1 means "no id").
// A map holds at most as many names as its id type can number (65536 for the
// unsigned instance, 32768 for the signed one); callers keep to that.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_BIDIRECTIONAL_MAP_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_BIDIRECTIONAL_MAP_H_

#include <string>
#include <unordered_map>
#include <vector>

namespace speech {
namespace tavo {

template <typename T>
class BidirectionalMap {
 public:
  // What `get_name` returns for an id that has no name.
  static inline const std::string empty;

  explicit BidirectionalMap(const std::string& name) : name_(name) {}
  virtual ~BidirectionalMap() = default;

  // Starts over with the names of `names`, numbered in list order; repeated
  // names keep their first id.
  virtual void Init(const std::vector<std::string>& names);

  // Forgets every name; the map's own name stays.
  void clear();

  // The id of `name`, which is added with the next id when it is new.
  T push_back(const std::string& name);

  // The name of `id`; logs an error and returns `empty` when there is none.
  const std::string& get_name(T id) const;

  // The id of `name`, or -1 (converted to T) when it is missing. Every
  // missing name except "-1" itself is logged as an error.
  T get_index(const std::string& name) const;

  // The number of names, and the names in id order.
  T size() const { return static_cast<T>(names_.size()); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::unordered_map<std::string, T> index_;
  std::vector<std::string> names_;
  std::string name_;
};

extern template class BidirectionalMap<short>;
extern template class BidirectionalMap<unsigned short>;

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_BIDIRECTIONAL_MAP_H_
