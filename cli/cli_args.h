// Command-line words for the subcommands: options as "--name value" or
// "--name=value", item references "D:I", and plain numbers.
//
// Every parse either yields a value or an error text for a usage message;
// nothing here touches a disk.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zt {

// The options and positional words of one subcommand.
struct ParsedArgs {
  std::map<std::string, std::string> values;  // "--size-mb" -> "64"
  std::set<std::string> flags;                // "--json"
  std::vector<std::string> positional;
};

// valueOptions take a value, flagOptions none. "--help" is always a flag.
// false with *error for an unknown option or a missing value.
bool ParseCommandArgs(const std::vector<std::string>& args,
                      const std::set<std::string>& valueOptions,
                      const std::set<std::string>& flagOptions, ParsedArgs* out,
                      std::string* error);

// "D:I": the disk number as a user types it (counted from 1, see
// shown_disk_number.h) and the item index, both decimal.
bool ParseItemRef(const std::string& text, int32_t* disk, uint32_t* index);

// A decimal number that fits 32 bits unsigned; no sign, no blanks.
bool ParseUnsigned(const std::string& text, uint32_t* value);

}  // namespace zt
