/*
 * Destroys the utterance stream by stream, and copies timing values from the unit items onto the
 * segments. For phone units, the times come from each segment's own item. For diphone units, the
 * times come from the items under the following segments.
 */
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"

namespace speech {
namespace tavo {

using feature_values::GetFloat;
using feature_values::SetFloat;

LinguisticUtterance::~LinguisticUtterance() {
  // Each stream deletes only its own items; links from other streams are not followed.
  for (LinguisticStream& stream : streams_) stream.clear();
  name_.clear();
}

void LinguisticUtterance::AddPhoneTimesFromPhoneSpec() {
  for (LinguisticItem* segment = segments().head(); segment != nullptr;
       segment = segment->next()) {
    // The segment's first daughter is its unit item.
    const LinguisticItem* item = segment->first_daughter();
    float end;
    // A missing or non-numeric "end" makes GetFloat log one error, and that segment is left
    // without an "end".
    if (item != nullptr && GetFloat(*item, "end", &end)) {
      SetFloat(segment, "end", end);
    }
  }
}

void LinguisticUtterance::AddPhoneTimesFromDiphones() {
  LinguisticItem* previous = segments().head();
  // Both an empty segment stream and a single segment fail here, with one logged line each.
  if (previous == nullptr || previous->next() == nullptr) {
    TAVO_ERROR("Diphone timing needs at least two segments");
    return;
  }
  LinguisticItem* current = previous->next();
  // With segments s0, s1 and s2, the diphones are under s1 and s2. Mids 0.10 and 0.25 give s0 an
  // "end" of 0.10 and s1 an "end" of 0.25.
  for (; current != nullptr; previous = current, current = current->next()) {
    const LinguisticItem* diphone = current->first_daughter();
    float mid;
    if (diphone != nullptr && GetFloat(*diphone, "mid", &mid)) {
      SetFloat(previous, "end", mid);
    }
  }
  // `previous` is now the last segment.
  const LinguisticItem* last = previous->first_daughter();
  if (last == nullptr) {
    TAVO_ERROR("The last segment has no diphone");
    return;
  }
  float end;
  // The last segment has no following diphone, so its item's own "end" closes it: 0.40 in the
  // example.
  if (GetFloat(*last, "end", &end)) SetFloat(previous, "end", end);
}

}  // namespace tavo
}  // namespace speech
