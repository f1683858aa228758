// Voice modification and alternatives of a Say, written onto its tokens:
// scales on every token, F0 targets as a numbered span from the first to the
// last token, the alternative on the first token.

#include <cstdlib>
#include <vector>

#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

namespace speech {
namespace tavo {
namespace {

// The largest span number among the "span_<n>" keys of the tokens'
// "voicemod" maps; -1 when there is none.
int LargestSpan(const LinguisticStream& tokens) {
  int largest = -1;
  for (const LinguisticItem* token = tokens.head(); token != nullptr;
       token = token->next()) {
    const Val* voicemod =
        typed_params::FindQuiet(*token, "voicemod", Val::FEATS);
    if (voicemod == nullptr) continue;
    for (const auto& entry : *voicemod->tmval->table()) {
      if (entry.first.compare(0, 5, "span_") != 0) continue;
      const std::vector<std::string> pieces =
          string_utils::SplitString(entry.first, '_');
      if (pieces.size() != 2) continue;
      const long number = std::strtol(pieces[1].c_str(), nullptr, 10);
      if (number > largest && number < MAX_INT32) {
        largest = static_cast<int>(number);
      }
    }
  }
  return largest;
}

}  // namespace

void TokenizerSorvi::AddVoiceModAndAlternative(LinguisticUtterance* utterance,
                                               const markup::Say& say,
                                               LinguisticItem* first,
                                               int count) const {
  if (first == nullptr) return;  // The Say made no item.
  if (say.has_voicemod()) {
    const VoiceMod& voicemod = say.voicemod();
    for (LinguisticItem* item = first; item != nullptr; item = item->next()) {
      if (voicemod.has_f0_scale()) {
        item->add("voicemod")
            ->set_val("f0", new Val(std::vector<float>{voicemod.f0_scale()}));
      }
      if (voicemod.has_dur_scale()) {
        item->add("voicemod")
            ->set_val("dur", new Val(std::vector<float>{voicemod.dur_scale()}));
      }
    }
    if (voicemod.f0_target_size() > 0) {
      std::vector<float> targets;
      for (const VoiceModPair& target : voicemod.f0_target()) {
        targets.push_back(target.t());
        targets.push_back(target.v());
      }
      targets.push_back(
          voicemod.f0_target(voicemod.f0_target_size() - 1).deviation());
      const std::string key =
          "span_" + std::to_string(LargestSpan(utterance->tokens()) + 1);
      first->add("voicemod")
          ->add(key)
          ->set_val("model_f0_piecewiselinear", new Val(targets));
      utterance->tokens()
          .tail()
          ->add("voicemod")
          ->add(key)
          ->set_val("end", new Val(0.0f));
    }
  }
  if (say.has_alternative()) {
    TreeMap* alternative = first->add("alternative");
    alternative->set_val(
        "key", new Val(static_cast<int64_t>(say.alternative().key())));
    alternative->set_val("dsp", new Val(say.alternative().dsp()));
    alternative->set_val("span", new Val(static_cast<int64_t>(count)));
  }
}

}  // namespace tavo
}  // namespace speech
