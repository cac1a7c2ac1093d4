// Runs external programs for the tests: the validators we check our bytes
// against (sfdisk, fsck.fat, ntfs-3g tools, blkid) and the programs under
// test. A program runs with an argument vector, never through a shell
// unless Shell() is asked for, with LC_ALL=C so that the text the tests
// parse does not depend on the machine's language. Results are the exit
// status, or -1 when the program could not be started or did not exit.
#pragma once

#include <string>
#include <vector>

namespace zt::test {

// Feeds input to the program's stdin and collects its stdout in *output and
// its stderr in *errors (each when given; stderr is dropped otherwise).
int RunTool(const std::vector<std::string>& argv, const std::string& input = "",
            std::string* output = nullptr, std::string* errors = nullptr);

// The same with stdout and stderr together in *output, as a terminal would
// show them.
int RunToolMerged(const std::vector<std::string>& argv, std::string* output);

// Runs a shell command line (only with words the test made itself, quoted
// with Quote); stdout and stderr together in *output when given.
int Shell(const std::string& command, std::string* output = nullptr);

struct CommandResult {
  int status = -1;     // exit code, -1 when the command could not run
  std::string output;  // stdout and stderr together
};
CommandResult RunCommand(const std::string& command);

// s in single quotes for a shell command line.
std::string Quote(const std::string& s);

// The path of an installed program (on $PATH or in the usual bin and sbin
// folders), or empty.
std::string FindTool(const std::string& name);
bool HaveTool(const std::string& name);

}  // namespace zt::test
