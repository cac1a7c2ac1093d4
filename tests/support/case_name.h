// A name for one row of a parameterised suite, made from the row's own
// description: "link outside the disk" becomes "LinkOutsideTheDisk". Names
// may hold only letters, digits and underscores; anything else separates
// words.
#pragma once

#include <cctype>
#include <string>

namespace zt::test {

inline std::string CaseName(const std::string& text) {
  std::string name;
  bool wordStart = true;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) == 0 && c != '_') {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    wordStart = false;
  }
  return name.empty() ? "Unnamed" : name;
}

}  // namespace zt::test
