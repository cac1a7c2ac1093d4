// The settings of the feedback program: the support address every message
// goes to. The environment variable ZT_FEEDBACK_ADDRESS wins over the
// "address" key of zelvaran-tessaly/feedback.conf in the user's
// configuration directory ($XDG_CONFIG_HOME, else HOME/.config), which
// wins over a built-in default that reaches nobody. A blank value counts as
// not set, so an empty variable never produces a mail without a recipient.
#ifndef ZT_FEEDBACK_FEEDBACK_SETTINGS_H_
#define ZT_FEEDBACK_FEEDBACK_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

namespace zt {

inline constexpr std::string_view kDefaultSupportAddress = "feedback@example.invalid";
inline constexpr const char* kSupportAddressVariable = "ZT_FEEDBACK_ADDRESS";
inline constexpr std::string_view kSupportAddressKey = "address";

// The value of `key` in a configuration text of "key = value" lines, with
// surrounding blanks removed. Lines starting with '#' or ';' are comments;
// the last line that sets the key wins. Empty when the key is missing.
std::optional<std::string> FindConfigValue(std::string_view text, std::string_view key);

// Chooses the address from an environment value (null when unset) and the
// configuration text (empty when there is no file).
std::string ChooseSupportAddress(const char* environmentValue, std::string_view configText);

// zelvaran-tessaly/feedback.conf in the user's configuration directory
// (UserConfigFile: $XDG_CONFIG_HOME, else HOME/.config); empty when the user
// has no home at all.
std::string FeedbackConfigPath();

// The address for this process, read from the environment and the file.
std::string LoadSupportAddress();

}  // namespace zt

#endif  // ZT_FEEDBACK_FEEDBACK_SETTINGS_H_
