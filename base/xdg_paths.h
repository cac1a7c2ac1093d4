// Where the programs keep their settings: the user's configuration
// directory by the XDG base directory rules, decided in this one place for
// diskformatter, diskformatter-cli and feedback alike.
#pragma once

#include <string>

namespace zt {

// $XDG_CONFIG_HOME when it is an absolute path; otherwise HOME/.config, with
// HOME from $HOME when that is absolute, else the home directory of the
// account in the user database (a home of "/" counts as none, so nothing is
// ever made in the root of the file system). Empty when no home is known.
std::string UserConfigDir();

// UserConfigDir()/relative, or empty when there is no configuration
// directory.
std::string UserConfigFile(const std::string& relative);

}  // namespace zt
