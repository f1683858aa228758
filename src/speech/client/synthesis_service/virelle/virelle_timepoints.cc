#include "speech/client/synthesis_service/virelle/virelle_timepoints.h"

namespace speech_client_synthesis_service {
namespace {

using speech::tavo::output_info::Utterance;
using speech::tavo::output_info::Word;

// The code-point index at which the word's token ends, or -1 when the word
// names no token of the list or its token has no end.
int TokenEnd(const Utterance& info, const Word& word) {
  if (!word.has_token_index() || word.token_index() < 0 ||
      word.token_index() >= info.token_size()) {
    return -1;
  }
  const auto& token = info.token(word.token_index());
  if (!token.has_end() || !token.end().has_unicode_index()) return -1;
  return token.end().unicode_index();
}

// The end time of the word's last phoneme that has one, scanning from the
// end; false when none has.
bool LastPhonemeEnd(const Word& word, float* seconds) {
  for (int s = word.syllable_size() - 1; s >= 0; --s) {
    const auto& syllable = word.syllable(s);
    for (int p = syllable.phoneme_size() - 1; p >= 0; --p) {
      if (syllable.phoneme(p).has_end_time_sec()) {
        *seconds = syllable.phoneme(p).end_time_sec();
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void ReportTimepoints(const Utterance& info, TtsTimepointListener* listener,
                      int* last_value) {
  if (*last_value < 0) {
    listener->ExpectTimepoint(0.0f, 0);
    *last_value = 0;
  }
  for (const Word& word : info.word()) {
    const int end = TokenEnd(info, word);
    if (end <= *last_value) continue;
    float seconds = 0.0f;
    if (!LastPhonemeEnd(word, &seconds)) continue;
    listener->ExpectTimepoint(seconds, end);
    *last_value = end;
  }
}

}  // namespace speech_client_synthesis_service
