/*
 * Keeps the parent, daughter and neighbour links of items consistent. The daughter setters change
 * only the parents of the run they name. Remove tears an item out of the whole utterance: it first
 * removes and deletes its daughters, depth first. It then patches its stream's head and tail
 * through friend access, and then its neighbours and its parent's daughter links.
 */
#include "speech/tavo/engine/ling_arch/linguistic_item.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace tavo {

LinguisticItem::LinguisticItem(LinguisticStream* stream) : stream_(stream) {}

LinguisticItem::~LinguisticItem() { NullLinks(); }

void LinguisticItem::set(const std::string& name, std::string value) {
  set_val(name, new Val(value));
}

void LinguisticItem::NullLinks() {
  next_ = nullptr;
  prev_ = nullptr;
  parent_ = nullptr;
  first_daughter_ = nullptr;
  last_daughter_ = nullptr;
}

void LinguisticItem::first_daughter(LinguisticItem* d) {
  if (d == this) {
    TAVO_ERROR("Cannot be your own daughter");
    return;
  }
  // Only `d` gets a new parent; items between `d` and an existing last daughter are not revisited.
  if (d != nullptr) d->parent_ = this;
  first_daughter_ = d;
  // An existing last daughter is kept: setting d1 and then d0 leaves d0 first and d1 last.
  if (last_daughter_ == nullptr) last_daughter_ = d;
}

void LinguisticItem::last_daughter(LinguisticItem* d) {
  if (d == this) {
    TAVO_ERROR("Cannot be your own daughter");
    return;
  }
  if (d != nullptr) {
    if (first_daughter_ == nullptr) {
      d->parent_ = this;
      first_daughter_ = d;
    } else {
      // Check the whole run before changing any parent.
      LinguisticItem* item = first_daughter_;
      while (item != nullptr && item != d) item = item->next_;
      // The walk changes nothing, so a `d` that is not reached along next links from the first
      // daughter leaves every parent as it was.
      if (item == nullptr) {
        TAVO_ERROR("Last daughter does not follow the first daughter");
        return;
      }
      // Starts past the first daughter, whose parent is left alone, and stops after `d`. With d0
      // first and d2 as `d`, d1 and d2 get this item as parent.
      for (item = first_daughter_; item != d;) {
        item = item->next_;
        item->parent_ = this;
      }
    }
  }
  last_daughter_ = d;
}

void LinguisticItem::Remove() {
  // The daughters go first, each with its own daughters. Nothing reaches
  // them afterwards, so they are deleted here.
  LinguisticItem* daughter = first_daughter_;
  while (daughter != nullptr) {
    // The successor is read before the recursive Remove nulls the daughter's links. Stopping at
    // last_daughter_ keeps the walk out of items that follow the run in the daughter stream.
    LinguisticItem* following =
        daughter == last_daughter_ ? nullptr : daughter->next_;
    // Removing the daughter also moves this item's first_daughter_ forward, because the daughter's
    // parent is this item.
    daughter->Remove();
    delete daughter;
    daughter = following;
  }

  // Head and tail are moved before the neighbours are relinked, while next_ and prev_ still hold
  // the replacements.
  if (stream_ != nullptr) {
    if (stream_->head_ == this) stream_->head_ = next_;
    if (stream_->tail_ == this) stream_->tail_ = prev_;
  }
  if (prev_ != nullptr) prev_->next_ = next_;
  if (next_ != nullptr) next_->prev_ = prev_;

  if (parent_ != nullptr) {
    if (parent_->first_daughter_ == this) {
      // An only daughter nulls both of the parent's links. A first daughter hands the link on to
      // its successor, and a last daughter hands it back to its predecessor.
      if (parent_->last_daughter_ == this) {
        parent_->first_daughter_ = nullptr;
        parent_->last_daughter_ = nullptr;
      } else {
        parent_->first_daughter_ = next_;
      }
    } else if (parent_->last_daughter_ == this) {
      parent_->last_daughter_ = prev_;
    }
  }
  // The caller still holds the pointer and must delete it, so no stale links are left on it.
  NullLinks();
}

}  // namespace tavo
}  // namespace speech
