// LinguisticUtterance: the working structure of one first-generation
// request.
//
// Seven streams at fixed positions (see StreamId): the text normaliser fills
// tokens, phrases and words; the synthesizer core adds syllables, segments
// and the unit list; the back ends stamp times on the items. Relations:
// a phrase's daughters are its tokens, a token's its words, a word's its
// syllables, a syllable's its segments, and a segment's one daughter is its
// unit item (one per segment, or in diphone mode one per segment
// that has a predecessor).

#ifndef SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_UTTERANCE_H_
#define SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_UTTERANCE_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/ling_arch/linguistic_stream.h"
#include "speech/tavo/public/linguistic_utterance.pb.h"

namespace speech {
namespace tavo {

class LinguisticUtterance {
 public:
  // Stream positions; 0 is never written.
  enum StreamId {
    kSpareStream = 0,
    kTokenStream = 1,
    kWordStream = 2,
    kSyllableStream = 3,
    kSegmentStream = 4,
    kSpecificationStream = 5,
    kPhraseStream = 6,
    kNumStreams = 7,
  };

  LinguisticUtterance() = default;
  LinguisticUtterance(const LinguisticUtterance&) = delete;
  LinguisticUtterance& operator=(const LinguisticUtterance&) = delete;
  // Empties the streams in position order, deleting their items.
  ~LinguisticUtterance();

  // `id` must be below kNumStreams.
  LinguisticStream& stream(int id) { return streams_[id]; }
  const LinguisticStream& stream(int id) const { return streams_[id]; }
  LinguisticStream& tokens() { return streams_[kTokenStream]; }
  LinguisticStream& words() { return streams_[kWordStream]; }
  LinguisticStream& syllables() { return streams_[kSyllableStream]; }
  LinguisticStream& segments() { return streams_[kSegmentStream]; }
  LinguisticStream& units() { return streams_[kSpecificationStream]; }
  LinguisticStream& phrases() { return streams_[kPhraseStream]; }
  const LinguisticStream& tokens() const { return streams_[kTokenStream]; }
  const LinguisticStream& words() const { return streams_[kWordStream]; }
  const LinguisticStream& syllables() const {
    return streams_[kSyllableStream];
  }
  const LinguisticStream& segments() const { return streams_[kSegmentStream]; }
  const LinguisticStream& units() const {
    return streams_[kSpecificationStream];
  }
  const LinguisticStream& phrases() const { return streams_[kPhraseStream]; }

  // Utterance-level values (the request's markup parameters among them).
  TreeMap& features() { return features_; }
  const TreeMap& features() const { return features_; }
  const std::string& name() const { return name_; }
  void set_name(const std::string& name) { name_ = name; }

  // Phone unit list (each segment's first daughter is its own item):
  // copies every such item's "end" onto its segment as a float. Items
  // without a numeric "end" are logged and skipped.
  void AddPhoneTimesFromPhoneSpec();
  // Diphone unit list (the item under segment k spans from the middle
  // of segment k-1 to the middle of segment k): each diphone item's "mid"
  // becomes the "end" of the segment before its own, and the last segment's
  // item's "end" becomes the last segment's "end". Missing segments, items
  // or values are logged; whatever can be read is still written.
  void AddPhoneTimesFromDiphones();

  // Converts one message value into a Val stored in `target` under the
  // value's name (replacing an earlier one), and returns it; null when the
  // name is empty, when the message holds no payload or more than one, or
  // when a list or map element cannot be converted. Elements of a value list
  // are also stored in `target` under their own names.
  static Val* FromVal(const ling_utt::Val& message, TreeMap* target);
  // Converts every value of `message` in order into `target`. False at the
  // first value that cannot be converted (the ones before it stay).
  static bool FromTreeMap(const ling_utt::TreeMap& message, TreeMap* target);

 private:
  LinguisticStream streams_[kNumStreams];
  TreeMap features_;
  std::string name_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_LING_ARCH_LINGUISTIC_UTTERANCE_H_
