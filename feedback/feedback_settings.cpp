/*
 * Finds the support address by trying sources in order and taking the first that is not blank. The
 * file is read whole and parsed as text, apart from the choice itself, so parsing and choosing
 * depend only on their arguments. A file that cannot be opened counts as an empty one.
 */
#include "feedback/feedback_settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/xdg_paths.h"

namespace zt {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  // Text of blanks only has no first character to keep, so it yields an empty view.
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<std::string> FindConfigValue(std::string_view text, std::string_view key) {
  std::optional<std::string> value;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const size_t eq = line.find('=');
    // Only the first '=' splits the line, so "address = a=b" gives "a=b".
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != key) continue;
    // The loop goes on after a match, which lets a later line replace this value, even with an
    // empty one.
    value = std::string(Trim(line.substr(eq + 1)));
  }
  return value;
}

std::string ChooseSupportAddress(const char* environmentValue, std::string_view configText) {
  if (environmentValue != nullptr) {
    const std::string_view fromEnvironment = Trim(environmentValue);
    if (!fromEnvironment.empty()) return std::string(fromEnvironment);
  }
  // A final "address =" line yields a set but empty value, which falls through to the default even
  // if an earlier line named an address.
  if (auto fromFile = FindConfigValue(configText, kSupportAddressKey);
      fromFile && !fromFile->empty())
    return *fromFile;
  return std::string(kDefaultSupportAddress);
}

std::string FeedbackConfigPath() { return UserConfigFile("zelvaran-tessaly/feedback.conf"); }

std::string LoadSupportAddress() {
  const std::string path = FeedbackConfigPath();
  const std::string configText = path.empty() ? std::string() : ReadWholeFile(path);
  return ChooseSupportAddress(std::getenv(kSupportAddressVariable), configText);
}

}  // namespace zt
