// A partition of the elements 0 .. n-1 (the states of an FST) into numbered
// classes, for minimization. Each class keeps its members in an intrusive
// doubly linked list, so that an element joins a class in constant time; a
// new member goes to the front.
//
//   Partition<int> partition;
//   partition.Initialize(fst.NumStates());
//   int c = partition.AddClass();
//   partition.AddToClass(s, c);
//   for (auto* e = partition.Head(c); e != nullptr; e = e->next) ...
//
// Class ids run 0, 1, 2, ... in order of creation and are never reused.

#ifndef NLP_FST_LIB_PARTITION_H_
#define NLP_FST_LIB_PARTITION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/fst/lib/queue.h"

namespace nlp_fst {

template <class T>
class Partition {
 public:
  struct Element {
    explicit Element(T id) : id(id) {}

    T id;                     // The element, 0 .. n-1.
    Element* next = nullptr;  // The following member of its class.
    Element* prev = nullptr;  // The preceding member.
  };

  Partition() = default;
  Partition(const Partition&) = delete;
  Partition& operator=(const Partition&) = delete;

  // Makes the elements 0 .. n-1, each in no class, and no classes.
  void Initialize(uint32_t n);

  // Adds k empty classes after the existing ones.
  void AllocateClasses(T k);
  // Adds one empty class; returns its id.
  T AddClass();
  // Puts element e, which is in no class, at the front of class c.
  void AddToClass(T e, T c);

  // Moves element e, which is in a class, to the front of class c (its own
  // class included: then it only becomes the head).
  void Move(T e, T c);

  // Marks e in the current split group: the marked members of a class
  // gather at the front of its list. A class of one member is never marked.
  // Mark each element at most once per group.
  void SplitOn(T e);
  // Ends the split group: every class with both marked and unmarked members
  // is cut in two; the smaller part (the marked one on a tie) gets a new
  // class id, which goes onto queue.
  void FinalizeSplit(QueueBase* queue);

  // The class of e, or -1 while it is in none.
  T ClassId(T e) const { return class_of_[e]; }
  T ClassSize(T c) const { return class_size_[c]; }
  T NumClasses() const { return static_cast<T>(class_head_.size()); }
  T NumElements() const { return num_elements_; }
  // The first member of class c, or null; the others follow through next.
  const Element* Head(T c) const { return class_head_[c]; }

 private:
  T num_elements_ = 0;
  std::vector<std::unique_ptr<Element>> elements_;  // By element id.
  std::vector<Element*> class_head_;                // By class id.
  // First unmarked member of each class while a split is under way.
  std::vector<Element*> class_split_;
  std::vector<T> class_of_;         // By element id.
  std::vector<T> class_size_;       // By class id.
  std::vector<T> split_size_;       // Marked members of each class.
  std::vector<T> visited_classes_;  // Classes marked since the last split.
};

// Instantiated once, in partition.cc.
extern template class Partition<int>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PARTITION_H_
