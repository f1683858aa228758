// Template bodies of partition.h.

#ifndef NLP_FST_LIB_PARTITION_INL_H_
#define NLP_FST_LIB_PARTITION_INL_H_

#include "nlp/fst/lib/partition.h"

namespace nlp_fst {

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

template <class T>
T Partition<T>::AddClass() {
  const T c = NumClasses();
  class_head_.push_back(nullptr);
  class_split_.push_back(nullptr);
  class_size_.push_back(0);
  split_size_.push_back(0);
  return c;
}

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

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PARTITION_INL_H_
