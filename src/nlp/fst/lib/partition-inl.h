// Template bodies of partition.h.

#ifndef NLP_FST_LIB_PARTITION_INL_H_
#define NLP_FST_LIB_PARTITION_INL_H_

#include "nlp/fst/lib/partition.h"

namespace nlp_fst {

// Resets to n elements in no class (class_of_ -1) and zero classes. Every per-class vector is
// emptied, so no class id from before survives. Each element is its own heap node, so the list
// pointers into it stay valid as elements_ grows.
template <class T>
void Partition<T>::Initialize(uint32_t n) {
  elements_.clear();
  class_head_.clear();
  class_split_.clear();
  class_size_.clear();
  split_size_.clear();
  visited_classes_.clear();
  class_of_.assign(n, -1);
  class_size_.reserve(n);
  elements_.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    elements_.push_back(std::make_unique<Element>(static_cast<T>(i)));
  }
  num_elements_ = static_cast<T>(n);
}

template <class T>
void Partition<T>::AllocateClasses(T k) {
  for (T i = 0; i < k; ++i) AddClass();
}

// The new id is the class count before the push, so ids run 0, 1, 2, .... A new class starts with
// no head, no split point and no marks.
template <class T>
T Partition<T>::AddClass() {
  const T c = NumClasses();
  class_head_.push_back(nullptr);
  class_split_.push_back(nullptr);
  class_size_.push_back(0);
  split_size_.push_back(0);
  return c;
}

// e must be in no class, because its old links are not undone here; Move does that first.
template <class T>
void Partition<T>::AddToClass(T e, T c) {
  Element* element = elements_[e].get();
  Element* head = class_head_[c];
  element->prev = nullptr;
  element->next = head;
  if (head != nullptr) head->prev = element;
  class_head_[c] = element;
  class_of_[e] = c;
  ++class_size_[c];
}

// Unlinks e, moving the head on when e was first, then puts e back at the front through
// AddToClass. For c == old the size falls and rises by one, so only the order changes.
template <class T>
void Partition<T>::Move(T e, T c) {
  Element* element = elements_[e].get();
  const T old = class_of_[e];
  if (element->prev != nullptr) {
    element->prev->next = element->next;
  } else {
    class_head_[old] = element->next;
  }
  if (element->next != nullptr) element->next->prev = element->prev;
  --class_size_[old];
  AddToClass(e, c);
}

// Keeps each class list as its marked members, newest first, then class_split_ and the unmarked
// rest. The split point starts at the head and steps past e when e is the split point; otherwise e
// comes from behind it to the front. For example, list 0 1 2 3 with marks 3 then 0 gives 3 0 1 2
// (split 0), then 0 3 1 2 (split 1).
template <class T>
void Partition<T>::SplitOn(T e) {
  const T c = class_of_[e];
  if (class_size_[c] == 1) return;
  // The first mark of the group records c, once, for FinalizeSplit.
  if (split_size_[c] == 0) visited_classes_.push_back(c);
  ++split_size_[c];
  if (class_split_[c] == nullptr) class_split_[c] = class_head_[c];
  Element* element = elements_[e].get();
  // Marking the last unmarked member leaves the split point null, and FinalizeSplit then finds
  // rest == 0.
  if (class_split_[c] == element) class_split_[c] = element->next;
  Move(e, c);
}

template <class T>
void Partition<T>::FinalizeSplit(QueueBase* queue) {
  for (const T c : visited_classes_) {
    const T marked = split_size_[c];
    const T rest = class_size_[c] - marked;
    Element* split = class_split_[c];
    class_split_[c] = nullptr;
    split_size_[c] = 0;
    // With every member marked, the class stays whole and gets no new id.
    if (rest == 0) continue;
    const T d = AddClass();
    // The marked front ends just before the split point.
    split->prev->next = nullptr;
    split->prev = nullptr;
    // The smaller side moves to d, and on a tie the marked front moves. For example, five members
    // with three marked give rest 2 < 3, so the two unmarked ones form d.
    if (rest < marked) {
      class_head_[d] = split;
      class_size_[d] = rest;
      class_size_[c] = marked;
    } else {
      class_head_[d] = class_head_[c];
      class_head_[c] = split;
      class_size_[c] = rest;
      class_size_[d] = marked;
    }
    // Only d's members are relabelled, so the cost is the size of the smaller side.
    for (Element* m = class_head_[d]; m != nullptr; m = m->next) {
      class_of_[m->id] = d;
    }
    queue->Enqueue(d);
  }
  visited_classes_.clear();
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PARTITION_INL_H_
