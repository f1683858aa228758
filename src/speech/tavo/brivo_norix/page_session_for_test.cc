/*
 * File helpers for the page session: reading a whole file, taking the load commands from a page
 * script, and escaping text for a message field.
 */
#include "speech/tavo/brivo_norix/page_session_for_test.h"

#include <fstream>
#include <sstream>

namespace speech_tavo_brivo_norix {
namespace testing_util {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> LoadCommands(const std::string& page) {
  std::vector<std::string> commands;
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line)) {
    // Skips blank lines and lines starting with '#' or '@', and stops at the first line starting
    // with "startService".
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    if (line.compare(0, 12, "startService") == 0) break;
    commands.push_back(line);
  }
  return commands;
}

std::string EscapeField(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ':') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix
