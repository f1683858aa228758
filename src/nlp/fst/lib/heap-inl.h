// Template bodies of heap.h.

#ifndef NLP_FST_LIB_HEAP_INL_H_
#define NLP_FST_LIB_HEAP_INL_H_

#include <utility>

#include "nlp/fst/lib/heap.h"

namespace nlp_fst {

// A slot left past size_ by Pop or Clear is reused together with the key recorded at that
// position, which is why a popped element's key is handed out again; otherwise all three arrays
// grow and the new key equals the new position. SiftUp moves the key with the value, so the key at
// the final position belongs to the inserted element.
template <class T, class C, bool max>
int Heap<T, C, max>::Insert(const T& value) {
  if (size_ < static_cast<int>(values_.size())) {
    values_[size_] = value;
    pos_[key_[size_]] = size_;
  } else {
    values_.push_back(value);
    pos_.push_back(size_);
    key_.push_back(size_);
  }
  ++size_;
  return key_[SiftUp(size_ - 1)];
}

template <class T, class C, bool max>
void Heap<T, C, max>::Update(int key, const T& value) {
  const int i = pos_[key];
  values_[i] = value;
  // Only a value strictly better than its parent moves up; any other change, including none, is
  // settled by sifting down.
  if (i > 0 && Better(value, values_[Parent(i)])) {
    SiftUp(i);
  } else {
    Heapify(i);
  }
}

template <class T, class C, bool max>
T Heap<T, C, max>::Pop() {
  // Swapping the top into the last slot leaves it, with its key, just past the shrunk heap, where
  // the next Insert reuses both; the heap must not be empty.
  T top = values_[0];
  Swap(0, size_ - 1);
  --size_;
  Heapify(0);
  return top;
}

template <class T, class C, bool max>
void Heap<T, C, max>::Swap(int j, int k) {
  // pos_ is rewritten for both keys so that Update still finds each element.
  std::swap(key_[j], key_[k]);
  pos_[key_[j]] = j;
  pos_[key_[k]] = k;
  std::swap(values_[j], values_[k]);
}

// Both sifts move a hole instead of swapping at every level; the elements,
// keys and positions end up where the successive swaps would put them.

template <class T, class C, bool max>
int Heap<T, C, max>::SiftUp(int i) {
  const T value = values_[i];
  const int key = key_[i];
  while (i > 0) {
    const int p = Parent(i);
    // The rise stops only at a strictly better parent, so a value equal to its parent passes above
    // it.
    if (Better(values_[p], value)) break;
    Place(i, values_[p], key_[p]);
    i = p;
  }
  Place(i, value, key);
  return i;
}

template <class T, class C, bool max>
void Heap<T, C, max>::Heapify(int i) {
  const T value = values_[i];
  const int key = key_[i];
  for (;;) {
    const int l = Left(i);
    const int r = Right(i);
    int best = i;
    const T* best_value = &value;
    // Ties keep the value where it is, since Better is strict; between two equal children, the
    // left one is chosen.
    if (l < size_ && Better(values_[l], *best_value)) {
      best = l;
      best_value = &values_[l];
    }
    if (r < size_ && Better(values_[r], *best_value)) best = r;
    if (best == i) break;
    Place(i, values_[best], key_[best]);
    i = best;
  }
  Place(i, value, key);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_HEAP_INL_H_
