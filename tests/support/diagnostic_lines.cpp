/*
 * Tests every line against three patterns and returns the matching ones in order, so an empty
 * result means none matched.
 */
#include "tests/support/diagnostic_lines.h"

#include <regex>
#include <sstream>

namespace zt::test {

std::string MemberDumpLines(const std::string& text) {
  // The name must open the line or follow a space or comma, so `run --size=5` does not match.
  static const std::regex kAssignment(R"((^|[ ,])[A-Za-z_][A-Za-z0-9_]* ?= ?\S)");
  static const std::regex kMember(R"(\b(m_[A-Za-z]|n32[A-Z]|sz[A-Z]|str[A-Z]|u[A-Z][a-z]))");
  static const std::regex kOneWord(R"(^\s*\S+\s*$)");
  std::string bad;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kAssignment) || std::regex_search(line, kMember) ||
        std::regex_match(line, kOneWord))
      bad += line + "\n";
  }
  return bad;
}

}  // namespace zt::test
