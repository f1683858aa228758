// LinguisticStream: a doubly linked list of items that owns them.

#ifndef SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_STREAM_H_
#define SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_STREAM_H_

#include <string>

#include "speech/tavo/engine/ling_arch/linguistic_item.h"

namespace speech {
namespace tavo {

class LinguisticStream {
 public:
  LinguisticStream() = default;
  LinguisticStream(const LinguisticStream&) = delete;
  LinguisticStream& operator=(const LinguisticStream&) = delete;
  ~LinguisticStream() { clear(); }

  // Null when the stream is empty.
  LinguisticItem* head() const { return head_; }
  LinguisticItem* tail() const { return tail_; }
  bool empty() const { return head_ == nullptr; }

  // A new item with no features and no links, linked after the last item.
  LinguisticItem* Append();
  // Deletes every item from head to tail and leaves the stream empty.
  void clear();
  // Each item's feature text (TreeMap::ToString) followed by a line feed.
  std::string ToString() const;

 private:
  friend class LinguisticItem;

  LinguisticItem* head_ = nullptr;
  LinguisticItem* tail_ = nullptr;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_STREAM_H_
