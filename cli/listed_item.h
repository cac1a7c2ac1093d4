// Finds the item a "D:I" reference names: item I, in the order list shows,
// of the partition model of disk number D.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zt {

class IPartitionManagerItemInterface;
struct ParsedArgs;

// The one positional "D:I" of command (what: "item", "gap"); false after
// the usage error was reported.
bool ParseItemArgument(const char* command, const ParsedArgs& parsed, const char* what,
                       int32_t* diskNumber, uint32_t* index);

// null with *error when disk D is not listed or has no item I.
IPartitionManagerItemInterface* FindListedItem(int32_t diskNumber, uint32_t index,
                                               std::string* error);

// The name as the dialog lists it ("Default", "4K", "FAT32", ...) for a
// choice typed in any case, or empty when it is not among choices.
std::string MatchChoice(const std::string& typed, const std::vector<std::string>& choices);

}  // namespace zt
