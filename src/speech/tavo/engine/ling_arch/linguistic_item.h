// LinguisticItem: one item of a stream of the first-generation utterance
// (a token, word, syllable, segment, unit item or phrase).
//
// The item is its own feature map: every reader addresses its values as a
// TreeMap ("name", "start_char", "end", ...). It links to its neighbours in
// its stream, to its parent in another stream and to the run of its
// daughters, which runs from first_daughter() to last_daughter() along next
// links in one stream. The links are not kept in step automatically: the
// stream builders maintain them through first_daughter(d) and
// last_daughter(d).
//
// Items are made only by LinguisticStream::Append, which owns them.

#ifndef SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_ITEM_H_
#define SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_ITEM_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {

class LinguisticStream;

class LinguisticItem : public TreeMap {
 public:
  LinguisticItem(const LinguisticItem&) = delete;
  LinguisticItem& operator=(const LinguisticItem&) = delete;
  // Nulls the links and destroys the features; other items are untouched.
  ~LinguisticItem();

  // The feature map (the item itself).
  TreeMap& features() { return *this; }
  const TreeMap& features() const { return *this; }

  LinguisticItem* next() const { return next_; }
  LinguisticItem* prev() const { return prev_; }
  LinguisticItem* parent() const { return parent_; }
  LinguisticItem* first_daughter() const { return first_daughter_; }
  LinguisticItem* last_daughter() const { return last_daughter_; }
  LinguisticStream* stream() const { return stream_; }

  // Makes `d` (may be null) the first daughter and this item its parent; an
  // item without a last daughter gets `d` as last daughter too. `d` == this
  // logs "Cannot be your own daughter" and changes nothing.
  void first_daughter(LinguisticItem* d);
  // Makes `d` (may be null) the last daughter, and this item the parent of
  // every daughter up to it. `d` must be the first daughter or follow it in
  // the same stream; otherwise, and for `d` == this, an error is logged and
  // nothing changes. Without a first daughter `d` becomes the first too.
  void last_daughter(LinguisticItem* d);

  // Takes the item out of the utterance: unlinks it from its stream, its
  // neighbours and its parent's daughter links, and nulls its own links. Its
  // daughters (recursively, with theirs) are taken out too and deleted, as
  // nothing can reach them afterwards. The item itself is not deleted: the
  // caller deletes it.
  void Remove();

  // Stores `value` as a string feature under `name`, replacing an earlier
  // value.
  void set(const std::string& name, std::string value);

 private:
  friend class LinguisticStream;

  explicit LinguisticItem(LinguisticStream* stream);
  void NullLinks();

  LinguisticItem* next_ = nullptr;
  LinguisticItem* prev_ = nullptr;
  LinguisticItem* parent_ = nullptr;
  LinguisticItem* first_daughter_ = nullptr;
  LinguisticItem* last_daughter_ = nullptr;
  LinguisticStream* stream_ = nullptr;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_ITEM_H_
