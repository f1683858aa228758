/*
 * Reads, writes, measures and compares the delta windows of one stream. AddWindowLine parses a
 * text line and hands the coefficients to AddWindow. AddWindow centres them on frame offset 0 and
 * appends the bounds and the coefficients together, so both vectors stay in step with num_windows.
 * AddWindow does not keep the extents current, so UpdateExtents must be called after the last add,
 * since Matches compares the extents.
 */
#include "speech/tavo/engine/hmm/core/dynamic_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace hmm {

bool DynamicWindow::AddWindowLine(const std::string& line) {
  // Far more coefficients than any window has; keeps the count an int.
  constexpr double kMaxCoefficients = 1 << 16;
  const double count = strtod(line.c_str(), nullptr);
  // The negated test also rejects NaN; a count such as 2.7 passes and is truncated to 2 below.
  if (!(count >= 1) || count > kMaxCoefficients) return false;
  const int k = static_cast<int>(count);
  const std::vector<std::string> parts = string_utils::SplitString(line, ' ');
  // Needs the leading count token plus exactly k values; for example "3 -0.5 0 0.5" splits into 4
  // parts.
  if (parts.size() != static_cast<size_t>(k) + 1) return false;
  std::vector<float> values;
  values.reserve(k);
  for (int i = 1; i <= k; ++i) {
    values.push_back(static_cast<float>(strtod(parts[i].c_str(), nullptr)));
  }
  AddWindow(std::move(values));
  return true;
}

void DynamicWindow::AddWindow(std::vector<float> values) {
  const int k = static_cast<int>(values.size());
  const int half = k / 2;
  // For k = 3 the bounds are (-1, 1); for k = 4 they are (-2, 1), so the extra coefficient sits on
  // the left.
  bounds.emplace_back(-half, k % 2 == 1 ? half : half - 1);
  coefficients.push_back(std::move(values));
  ++num_windows;
}

std::string DynamicWindow::WindowLine(int d) const {
  const int k = bounds[d].second - bounds[d].first + 1;
  std::string line = std::to_string(k) + " ";
  char buffer[64];
  for (int i = 0; i < k; ++i) {
    snprintf(buffer, sizeof(buffer), "%f ", coefficients[d][i]);
    line += buffer;
  }
  return line;
}

void DynamicWindow::UpdateExtents() {
  min_left_bound = 0;
  max_right_bound = 0;
  for (const auto& bound : bounds) {
    min_left_bound = std::min(min_left_bound, bound.first);
    max_right_bound = std::max(max_right_bound, bound.second);
  }
  widest_extent = std::max(-min_left_bound, max_right_bound);
}

bool DynamicWindow::Matches(const DynamicWindow& other, float tolerance) const {
  if (num_windows != other.num_windows) return false;
  for (int d = 0; d < num_windows; ++d) {
    if (bounds[d] != other.bounds[d]) return false;
    for (int offset = bounds[d].first; offset <= bounds[d].second; ++offset) {
      if (!(std::fabs(coefficient(d, offset) - other.coefficient(d, offset)) <=
            tolerance)) {
        return false;
      }
    }
  }
  return widest_extent == other.widest_extent &&
         max_right_bound == other.max_right_bound &&
         min_left_bound == other.min_left_bound;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
