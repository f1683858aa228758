// The windows of one parameter stream: window 0 is the static window, the
// others are the delta windows, each a short filter over neighbouring frames.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_DYNAMIC_WINDOW_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_DYNAMIC_WINDOW_H_

#include <string>
#include <utility>
#include <vector>

namespace speech {
namespace tavo {
namespace hmm {

struct DynamicWindow {
  int num_windows = 0;
  // (left, right) frame offsets of each window; left <= 0 <= right.
  std::vector<std::pair<int, int>> bounds;
  // Window d holds right - left + 1 coefficients, the first for offset left.
  std::vector<std::vector<float>> coefficients;
  int min_left_bound = 0;
  int max_right_bound = 0;
  // The larger of -min_left_bound and max_right_bound.
  int widest_extent = 0;

  // The coefficient of window d at frame offset `offset` (left..right).
  float coefficient(int d, int offset) const {
    return coefficients[d][offset - bounds[d].first];
  }

  // Adds a window of one or more coefficients, the first for the leftmost
  // offset; an even count puts the extra one on the left.
  void AddWindow(std::vector<float> values);
  // Adds a window from its file line: the count k, then k coefficients from
  // the leftmost offset on; an even count puts the extra one on the left.
  // False, changing nothing, for a line that does not hold that.
  bool AddWindowLine(const std::string& line);
  // The file line of window d: "%d " and "%f " for each coefficient.
  std::string WindowLine(int d) const;
  // Recomputes the three extents from the bounds.
  void UpdateExtents();

  // Same shape and extents, coefficients within `tolerance`.
  bool Matches(const DynamicWindow& other, float tolerance) const;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_DYNAMIC_WINDOW_H_
