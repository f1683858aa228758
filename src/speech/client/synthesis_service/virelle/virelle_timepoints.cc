#include "speech/client/synthesis_service/virelle/virelle_timepoints.h"

#include <utility>

#include "speech/tavo/engine/synthesizer/output_info_builder.h"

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

// What one word did in a pass.
enum class WordPoint {
  kSettled,   // Its token ends at or before the last point.
  kReported,  // Its point was reported.
  kUntimed,   // None of its phonemes has an end time yet.
};

WordPoint ReportWord(const Utterance& info, const Word& word,
                     TtsTimepointListener* listener, int* last_value) {
  const int end = TokenEnd(info, word);
  if (end <= *last_value) return WordPoint::kSettled;
  float seconds = 0.0f;
  if (!LastPhonemeEnd(word, &seconds)) return WordPoint::kUntimed;
  listener->ExpectTimepoint(seconds, end);
  *last_value = end;
  return WordPoint::kReported;
}

void ReportOpeningPoint(TtsTimepointListener* listener, int* last_value) {
  if (*last_value < 0) {
    listener->ExpectTimepoint(0.0f, 0);
    *last_value = 0;
  }
}

bool HasPhoneme(const Word& word) {
  for (const auto& syllable : word.syllable()) {
    if (syllable.phoneme_size() > 0) return true;
  }
  return false;
}

}  // namespace

void ReportTimepoints(const Utterance& info, TtsTimepointListener* listener,
                      int* last_value) {
  ReportOpeningPoint(listener, last_value);
  for (const Word& word : info.word()) {
    ReportWord(info, word, listener, last_value);
  }
}

bool ChunkTimepoints::Report(const speech::tavo::Synthesizer& synthesizer,
                             const speech::tavo::SynthesisOutput& output,
                             bool last_chunk, TtsTimepointListener* listener,
                             int* last_value) {
  ReportOpeningPoint(listener, last_value);
  const bool fresh = !made_ || words_.empty();
  if (fresh) {
    Utterance info;
    if (!synthesizer.GenerateOutputInfo(&output, &info)) return false;
    info_ = std::move(info);
    made_ = true;
    words_.clear();
    next_ = 0;
    if (output.utterance_ != nullptr) {
      for (const speech::tavo::LinguisticItem* item =
               output.utterance_->words().head();
           item != nullptr; item = item->next()) {
        words_.push_back(item);
      }
    }
    if (static_cast<int>(words_.size()) != info_.word_size()) words_.clear();
  }
  if (words_.empty()) {
    // Info made by other means than the words' items: the whole pass.
    ReportTimepoints(info_, listener, last_value);
    return true;
  }
  bool waiting = false;  // A word before `word` is not timed yet.
  for (int word = next_; word < info_.word_size(); ++word) {
    Word* entry = info_.mutable_word(word);
    if (!fresh)
      speech::tavo::output_info::BuildOutputInfoWord(words_[word], entry);
    const WordPoint point = ReportWord(info_, *entry, listener, last_value);
    if (point == WordPoint::kUntimed && HasPhoneme(*entry)) {
      if (!last_chunk) break;
      waiting = true;
    }
    if (!waiting) next_ = word + 1;
  }
  return true;
}

}  // namespace speech_client_synthesis_service
