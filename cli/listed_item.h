// Finds the item a "D:I" reference names: item I, in the order list shows,
// of the partition model of the disk list shows as "Disk D".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

class IPartitionManagerItemInterface;
struct ParsedArgs;

// The one positional "D:I" of command (what: "item", "gap"), with D made
// the program's disk number; false after the usage error was reported
// (D = 0 among them).
bool ParseItemArgument(const char* command, const ParsedArgs& parsed, const char* what,
                       int32_t* diskNumber, uint32_t* index);

// null with *error when disk number diskNumber is not listed or has no
// item I; the error names the disk as a user sees it.
IPartitionManagerItemInterface* FindListedItem(int32_t diskNumber, uint32_t index,
                                               std::string* error);

// The name as the dialog lists it ("Default", "4K", "FAT32", ...) for a
// choice typed in any case, or empty when it is not among choices.
std::string MatchChoice(const std::string& typed, const std::vector<std::string>& choices);

}  // namespace zt
