/*
 * A scale file is read line by line into a map from a model key to one value list per state.
 * Compute then walks the utterance's models and their states in order and writes one value per
 * frame into the stream's frame_lists. Initialise must run before Compute. Repeated calls merge
 * their entries, and a later line overwrites values at the same key, state and position.
 */
#include "speech/tavo/engine/hmm/synthesizer/pole_scaling_mcep_postfilter.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// The key begins at index 7, after the "{" and six characters that are not read.
constexpr size_t kKeyStart = 7;

bool IsInvalidText(const std::string& text) {
  // Only these exact lowercase spellings are matched here; other non-finite text is caught after
  // parsing.
  return text == "nan" || text == "inf";
}

// A number token: "nan", "inf" and anything that does not read as a finite
// number give 0; `invalid` tells whether the token was not a finite number.
float ParseValue(const std::string& token, bool* invalid) {
  *invalid = IsInvalidText(token);
  if (*invalid) return 0;
  // No end pointer is taken, so "x" reads as 0 and is not marked invalid, and any trailing text is
  // ignored. A value such as 1e40 narrows to infinity as a float and is marked invalid.
  const double value = std::strtod(token.c_str(), nullptr);
  const float narrowed = static_cast<float>(value);
  if (!std::isfinite(narrowed)) {
    *invalid = true;
    return 0;
  }
  return narrowed;
}

}  // namespace

bool PoleScalingMcepPostfilterPreProcessor::Initialise(
    const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    TAVO_ERROR("failed to open scale file %s for reading", path.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) ReadLine(line);
  return true;
}

void PoleScalingMcepPostfilterPreProcessor::ReadLine(const std::string& line) {
  if (line.size() <= kKeyStart || line[0] != '{') return;
  // For "{xxxxxxa-b+c -s2}=1.5" the key is "a-b+c".
  const size_t key_end = line.find(" -", kKeyStart);
  if (key_end == std::string::npos) return;
  const std::string key = line.substr(kKeyStart, key_end - kKeyStart);
  // The +3 steps over " -" and one more character. The check that follows keeps substr from
  // throwing when " -" ends the line.
  const size_t state_start = key_end + 3;
  if (state_start > line.size()) return;
  const size_t state_end = line.find('}', state_start);
  if (state_end == std::string::npos) return;
  const std::string state_text =
      line.substr(state_start, state_end - state_start);
  const size_t equals = line.find("}=", state_start);
  if (equals == std::string::npos) return;
  const size_t value_start = equals + 2;
  // The value ends at a space, CR or LF, so CRLF lines and trailing words are tolerated.
  const size_t value_end = line.find_first_of(" \r\n", value_start);
  std::string value_text = line.substr(
      value_start, value_end == std::string::npos ? std::string::npos
                                                  : value_end - value_start);

  // errno is cleared so that ERANGE can only come from this strtol call. A state that is not a
  // number reads as 0.
  errno = 0;
  const long state = std::strtol(state_text.c_str(), nullptr, 10);
  if (state < 0) return;
  if (state > kMaxState || errno == ERANGE) {
    TAVO_ERROR("scale file: state %s of %s above %ld, line skipped",
               state_text.c_str(), key.c_str(), kMaxState);
    return;
  }
  std::vector<float> values;
  size_t start = 0;
  while (true) {
    const size_t comma = value_text.find(',', start);
    const std::string token = value_text.substr(
        start, comma == std::string::npos ? std::string::npos : comma - start);
    bool invalid = false;
    // An empty token, such as one from an empty value text or ",,", reads as 0 without an error.
    values.push_back(ParseValue(token, &invalid));
    // Non-finite values are reported only for state 2. In every state they are stored as 0.
    if (invalid && state == 2) {
      TAVO_ERROR("Invalid value (%s) in %s %s ", token.c_str(), key.c_str(),
                 state_text.c_str());
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::vector<std::vector<float>>& entry = scales_[key];
  // The entry grows to state + 1 lists. A state no line gives stays an empty list.
  if (entry.size() < static_cast<size_t>(state) + 1) entry.resize(state + 1);
  std::vector<float>& list = entry[state];
  // A list only grows, so a shorter later line replaces the leading values and keeps the rest.
  if (list.size() < values.size()) list.resize(values.size(), 0.0f);
  for (size_t j = 0; j < values.size(); ++j) list[j] = values[j];
}

const std::vector<std::vector<float>>*
PoleScalingMcepPostfilterPreProcessor::Find(const std::string& key) const {
  const auto it = scales_.find(key);
  return it == scales_.end() ? nullptr : &it->second;
}

void PoleScalingMcepPostfilterPreProcessor::Compute(
    const UtteranceHmm& utt, MlParameterStream* stream) const {
  std::vector<std::vector<float>>& lists = stream->frame_lists;
  size_t t = 0;
  for (const MultiSpaceModel* model : utt.models) {
    const std::string& name = model->label;
    // The first character is skipped and the key runs to the first "=", so "xa-b+c=rest" gives
    // "a-b+c". A label shorter than 2 gives an empty key.
    const size_t equals = name.find('=', 1);
    const std::string key =
        name.size() < 2
            ? std::string()
            : name.substr(1, equals == std::string::npos ? std::string::npos
                                                         : equals - 1);
    std::string centre;
    bool inside = false;
    // The centre phone is made of the characters after a "-" and before the next "+": "a-sil+b"
    // gives "sil".
    for (char ch : key) {
      if (ch == '-') {
        inside = true;
      } else if (ch == '+') {
        inside = false;
      } else if (inside) {
        centre += ch;
      }
    }
    const bool pause = centre == "sil";
    // Pauses are never looked up, so they log no error and take 0.
    const std::vector<std::vector<float>>* entry = pause ? nullptr : Find(key);
    if (!pause && entry == nullptr) {
      TAVO_ERROR("No scale coefficients found for model '%s'", key.c_str());
    }
    for (size_t s = 0; s < model->states.size(); ++s) {
      const int32_t duration = model->states[s].duration;
      // A state with zero or negative duration takes no frames and does not advance t.
      if (duration <= 0) continue;
      float v = 0;
      if (entry != nullptr) {
        // Only the first value of the state is used.
        if (s < entry->size() && !(*entry)[s].empty()) {
          v = (*entry)[s][0];
        } else {
          TAVO_ERROR("No scale coefficient for state %d of model '%s'",
                     static_cast<int>(s), key.c_str());
        }
      }
      const size_t end = t + static_cast<size_t>(duration);
      if (lists.size() < end) lists.resize(end);
      // A frame that already holds a list keeps its first value and is cut down to one value; only
      // empty or new frames take v.
      for (size_t f = t; f < end; ++f) {
        if (lists[f].empty()) {
          lists[f].assign(1, v);
        } else {
          lists[f].resize(1);
        }
      }
      t = end;
    }
  }
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
