// Administrator rights of the program: needed to write the machine's own
// disks, not for image files named with --disk or DISKFORMATTER_DISKS.
//
// A desktop user who starts the program on the machine's disks is asked for
// the administrator password through polkit: the desktop entry starts it
// through pkexec, and the installed program started without rights starts
// itself again the same way (the polkit action
// "org.zelvaran.tessaly.diskformatter" names the installed program and lets
// the elevated copy reach the user's display). When that is impossible or
// refused, the program runs on without rights and says so in the main window
// instead of showing an empty disk list.
#pragma once

#include <string>
#include <vector>

namespace zt {

inline constexpr const char* kPolkitActionId = "org.zelvaran.tessaly.diskformatter";

// The real user is root.
bool HasAdministratorRights();

// What a run on `disksNamed` (an explicit disk source) without rights does:
// true when the machine's disks would be listed and rights are missing.
bool RightsMissingFor(bool disksNamed);

// Starts `program` with `args` through pkexec and waits for it. Returns its
// exit code, or -1 when no elevated copy ran: pkexec missing, the password
// dialog dismissed or refused, or this process is itself the elevated copy.
int RunElevated(const std::string& program, const std::vector<std::string>& args);

// The error table's text for missing rights (code -20).
std::string RightsMissingText();

}  // namespace zt
