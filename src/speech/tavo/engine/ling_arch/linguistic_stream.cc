/*
 * Owns a stream's items through its head and tail pointers. Append links a new item after the end,
 * clear deletes every item along next links, and ToString prints each item's features one per
 * line.
 */
#include "speech/tavo/engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace tavo {

LinguisticItem* LinguisticStream::Append() {
  LinguisticItem* item = new LinguisticItem(this);
  if (head_ == nullptr) {
    head_ = item;
  } else {
    // Walks forward from the tail to the real last item, so any item linked after the tail still
    // comes before the new one.
    LinguisticItem* last = tail_ != nullptr ? tail_ : head_;
    while (last->next_ != nullptr) last = last->next_;
    last->next_ = item;
    item->prev_ = last;
  }
  tail_ = item;
  return item;
}

void LinguisticStream::clear() {
  LinguisticItem* item = head_;
  // Only next links are followed, so items in other streams whose parent or daughter links point
  // here are not updated.
  while (item != nullptr) {
    LinguisticItem* next = item->next_;
    item->NullLinks();
    delete item;
    item = next;
  }
  head_ = nullptr;
  tail_ = nullptr;
}

std::string LinguisticStream::ToString() const {
  std::string text;
  for (const LinguisticItem* item = head_; item != nullptr;
       item = item->next()) {
    text += item->features().ToString();
    text += '\n';
  }
  return text;
}

}  // namespace tavo
}  // namespace speech
