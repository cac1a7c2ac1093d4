// Where the programs keep their settings: the user's configuration
// directory by the XDG base directory rules, decided in this one place for
// diskformatter, diskformatter-cli and feedback alike.
#pragma once

#include <sys/types.h>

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

// The folder for the programs' runtime files (the single-instance lock). Only
// this user may write it, so no other local user can hold the lock first or
// plant a file there: $XDG_RUNTIME_DIR when it is an absolute path to a real
// folder (no symbolic link) owned by this user that neither group nor others
// may write; otherwise a folder of the program's own, made 0700 when it is
// missing and taken only when it is a real folder owned by this user with
// mode 0700: kRootRuntimeDir for root, zelvaran-tessaly-UID in $TMPDIR (when
// absolute, else /tmp) for anyone else. Empty when no such folder can be
// had.
std::string ProgramRuntimeDir();

inline constexpr const char* kRootRuntimeDir = "/run/zelvaran-tessaly";

// Whether dir is a real folder owned by uid that neither group nor others
// may write (exactMode: whose permission bits are exactly 0700).
bool IsPrivateFolder(const std::string& dir, uid_t uid, bool exactMode);

}  // namespace zt
