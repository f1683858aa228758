// A binary heap of values in which every element keeps a stable key while it
// is in the heap, so that an element whose priority changed outside the heap
// is moved to its new place by its key, without a search.
//
//   std::vector<TropicalWeight> distance = ...;
//   using Compare = StateWeightCompare<int, NaturalLess<TropicalWeight>>;
//   Heap<int, Compare, false> heap(Compare(distance, NaturalLess<...>()));
//   int key = heap.Insert(s);
//   distance[s] = smaller;  heap.Update(key, s);
//   int best = heap.Pop();
//
// The comparator reads the priorities (the heap stores none). With max false
// the top is the element the comparator orders first; with max true, the one
// it orders last. Popped and cleared slots are reused, keys included: the
// next Insert after a Pop hands the popped element's key out again.
//
// Nothing is checked: Pop and Top need a non-empty heap, Update a key whose
// element is still in the heap.

#ifndef NLP_FST_LIB_HEAP_H_
#define NLP_FST_LIB_HEAP_H_

#include <vector>

#include "nlp/fst/lib/float_weight.h"
#include "nlp/fst/lib/state_weight_compare.h"

namespace nlp_fst {

template <class T, class C, bool max>
class Heap {
 public:
  explicit Heap(const C& comp) : comp_(comp) {}

  // Adds value; returns its key.
  int Insert(const T& value);
  // Restores the order after the priority of the element with key changed;
  // value replaces the element.
  void Update(int key, const T& value);
  // Removes and returns the top element.
  T Pop();

  const T& Top() const { return values_[0]; }
  bool Empty() const { return size_ == 0; }
  int Size() const { return size_; }
  // Empties the heap; its slots stay for reuse.
  void Clear() { size_ = 0; }

 private:
  static int Parent(int i) { return (i - 1) / 2; }
  static int Left(int i) { return 2 * i + 1; }
  static int Right(int i) { return 2 * i + 2; }

  // True when a is to stand above b.
  bool Better(const T& a, const T& b) const {
    return max ? comp_(b, a) : comp_(a, b);
  }
  // Exchanges the elements (with their keys) at positions j and k.
  void Swap(int j, int k);
  // Puts value with its key at position i.
  void Place(int i, const T& value, int key) {
    values_[i] = value;
    key_[i] = key;
    pos_[key] = i;
  }
  // Moves the element at i up past every ancestor that is not strictly
  // better; returns its final position.
  int SiftUp(int i);
  // Moves the element at i down below better children.
  void Heapify(int i);

  C comp_;
  std::vector<int> pos_;   // Position of each key.
  std::vector<int> key_;   // Key at each position.
  std::vector<T> values_;  // The heap in array layout.
  int size_ = 0;
};

// Instantiated once, in heap.cc.
extern template class Heap<
    int, StateWeightCompare<int, NaturalLess<TropicalWeight>>, false>;
extern template class Heap<int, PruneCompare<int, TropicalWeight>, false>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_HEAP_H_
