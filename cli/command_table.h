// The subcommands of diskformatter-cli as a table: name, one-line summary,
// full help, the function that runs it, and whether it changes disks (and so
// runs through the program's start-up order; its writes are made under the
// lock of the disk it changes).
//
// Exit codes of every command: 0 done, 1 the operation failed (the message
// says why), 2 usage error.
#pragma once

#include <string>
#include <vector>

namespace zt {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliCommand {
  const char* name;
  const char* summary;
  const char* help;
  int (*run)(const std::vector<std::string>& args);
  bool changesDisks;
};

const std::vector<CliCommand>& CliCommands();

// Prints "diskformatter-cli <command>: message" and a pointer to --help on
// stderr; returns kExitUsage.
int UsageError(const char* command, const std::string& message);

int RunListCommand(const std::vector<std::string>& args);
int RunFormatCommand(const std::vector<std::string>& args);
int RunCreateCommand(const std::vector<std::string>& args);
int RunDemoCommand(const std::vector<std::string>& args);

}  // namespace zt
