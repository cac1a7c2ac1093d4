// Entry of diskformatter-cli: global options, then one subcommand of the
// command table. Commands that change disks run through the program's
// start-up order, so AutoPlay is off while they run. They are not a single
// instance: each write is made under the lock of its disk, so commands on
// different disks run side by side and a second command on one disk waits
// a moment for it and then fails, naming the disk.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/program_startup.h"
#include "base/printable_text.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "disk/disk_source.h"
#include "partition/disk_manager.h"

namespace zt {

namespace {

void PrintMainHelp(FILE* out) {
  fprintf(out,
          "usage: diskformatter-cli [--disk DRIVE]... [--verbose] COMMAND [OPTIONS]\n"
          "\n"
          "Commands:\n");
  for (const CliCommand& c : CliCommands()) fprintf(out, "  %-8s %s\n", c.name, c.summary);
  fprintf(out,
          "\n"
          "Global options:\n"
          "  --disk DRIVE  work on this drive (repeatable): an image file or a block\n"
          "                device, with optional flags: PATH,sector=4096,removable.\n"
          "                A relative PATH is taken from the working directory.\n"
          "                Without --disk: DISKFORMATTER_DISKS, else the machine's disks.\n"
          "  --verbose     diagnostic lines on stderr\n"
          "  --help        this text; COMMAND --help explains a command\n"
          "\n"
          "Settings (environment):\n"
          "  DISKFORMATTER_DISKS        the drives to work on without --disk: DRIVEs\n"
          "                             separated by ';'\n"
          "  DISKFORMATTER_LETTER_ROOT  where drive-letter slots are mounted\n"
          "                             (default /media/diskformatter): letter X is\n"
          "                             the folder X below it\n"
          "  DISKFORMATTER_VERBOSE=1    the same as --verbose\n"
          "  XDG_CONFIG_HOME            the settings file is (when absolute)\n"
          "                             $XDG_CONFIG_HOME/diskformatter/settings.ini\n"
          "                             (else $HOME/.config, else .config in the\n"
          "                             account's home directory)\n"
          "  XDG_RUNTIME_DIR            where the window's single-instance lock\n"
          "                             lives when only this user can write it\n"
          "                             (else /run/zelvaran-tessaly for root,\n"
          "                             $TMPDIR/zelvaran-tessaly-UID for others);\n"
          "                             commands lock the disk they write instead\n"
          "\n"
          "Exit codes: 0 done, 1 the operation failed, 2 usage error.\n");
}

// Runs a disk-changing command through the program's start-up order.
class CliProgramHost : public IProgramHost {
 public:
  CliProgramHost(const CliCommand& command, std::vector<std::string> args)
      : m_command(command), m_args(std::move(args)) {}
  bool IsSingleInstance() const override { return false; }
  void ShowAlreadyRunning(const char* text) override {
    PrintMessage("", text);
    m_exitCode = kExitFailed;
  }
  bool CreateMainWindow() override { return true; }
  void RunMessageLoop() override { m_exitCode = m_command.run(m_args); }
  int ExitCode() const { return m_exitCode; }

 private:
  const CliCommand& m_command;
  std::vector<std::string> m_args;
  // A command that never ran did not do its work.
  int m_exitCode = kExitFailed;
};

// What the global options before the command name: the drives of --disk
// (none when none was named) and where the command's name stands in argv
// (argc when none follows).
struct GlobalOptions {
  std::vector<DriveSpec> drives;
  int commandIndex = 1;
};

// Reads the global options. Returns -1 to go on, else the exit code: help
// was printed, or a usage error was reported.
int ParseGlobalOptions(int argc, char** argv, GlobalOptions* out) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  size_t i = 0;
  for (; i < words.size(); ++i) {
    std::string error;
    const StartupOption read = ReadStartupOption(words, &i, &out->drives, &error);
    if (read == StartupOption::kTaken) continue;
    if (read == StartupOption::kValueMissing) {
      fprintf(stderr, "diskformatter-cli: option --disk needs a value\n");
      return kExitUsage;
    }
    if (read == StartupOption::kBadDrive) {
      fprintf(stderr, "diskformatter-cli: %s\n", error.c_str());
      return kExitUsage;
    }
    const std::string& a = words[i];
    if (a == "--help" || a == "-h") {
      PrintMainHelp(stdout);
      return kExitOk;
    }
    if (a.rfind('-', 0) == 0) {
      fprintf(stderr, "diskformatter-cli: unknown option %s\n", PrintableText(a).c_str());
      PrintMainHelp(stderr);
      return kExitUsage;
    }
    break;
  }
  out->commandIndex = static_cast<int>(i) + 1;
  return -1;
}

// The command of the table called name, or null.
const CliCommand* FindCommand(const std::string& name) {
  const CliCommand* command = nullptr;
  for (const CliCommand& c : CliCommands()) {
    if (name == c.name) command = &c;
  }
  return command;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Runs the command; one that changes disks goes through the program's
// start-up order. Returns its exit code.
int RunCommand(const CliCommand& command, const std::vector<std::string>& args) {
  if (!command.changesDisks) return command.run(args);
  CliProgramHost host(command, args);
  RunProgram(host);
  return host.ExitCode();
}

}  // namespace

int CliMain(int argc, char** argv) {
  GlobalOptions options;
  if (int code = ParseGlobalOptions(argc, argv, &options); code >= 0) return code;
  const int i = options.commandIndex;
  if (i >= argc) {
    PrintMainHelp(stderr);
    return kExitUsage;
  }
  const std::string name = argv[i];
  const CliCommand* command = FindCommand(name);
  if (!command) {
    fprintf(stderr, "diskformatter-cli: unknown command %s\n", PrintableText(name).c_str());
    PrintMainHelp(stderr);
    return kExitUsage;
  }
  std::vector<std::string> args(argv + i + 1, argv + argc);
  if (AsksForHelp(args)) {
    fputs(command->help, stdout);
    return kExitOk;
  }
  DiskSource source = StartupDiskSource(options.drives);
  if (const std::string& bad = source.SettingError();
      !bad.empty() && std::strcmp(command->name, "demo") != 0) {
    // The same usage error as the same drive named with --disk: a command never
    // runs on a renumbered list. The demo names its own drives.
    fprintf(stderr, "diskformatter-cli: %s\n", bad.c_str());
    return kExitUsage;
  }
  DiskManager::SetSource(std::move(source));
  return RunCommand(*command, args);
}

}  // namespace zt

int main(int argc, char** argv) { return zt::CliMain(argc, argv); }
