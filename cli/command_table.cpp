#include "cli/command_table.h"

#include <cstdio>

#include "base/printable_text.h"

namespace zt {

// The table is a function-local static: it is built on the first call, once even when several
// threads make that call together, and later calls return the same vector. Its rows hold pointers
// to string literals and functions, which last as long as the program, so a caller may keep a name
// or help pointer without copying the text.
const std::vector<CliCommand>& CliCommands() {
  // Rows are filled by position: name, summary, help, run, changesDisks. The first three are all
  // const char*, so two swapped texts would still compile. The last value is true for format and
  // create; demo makes image files yet carries false, as list does. The help texts are not tied to
  // the parsers: an option or default changed in ParseFormatOptions must be changed here by hand
  // too. Adjacent literals join with nothing between them, so each help line needs its own line
  // end.
  static const std::vector<CliCommand> commands = {
      {"list", "list the disks with their partitions and gaps",
       "usage: diskformatter-cli [--disk DRIVE]... list [--json]\n"
       "\n"
       "Lists every disk (number, type, size) and under it every partition and\n"
       "unallocated gap with the columns Partition, File System, Capacity, Used,\n"
       "Unused, Status (System, Boot, None) and Type (Primary, Logical). Disks\n"
       "are numbered from 1 as the window numbers them (\"Disk 1\" is the first\n"
       "drive named); that number is the D of the D:I references, and the first\n"
       "column, #, is the item index I.\n"
       "\n"
       "  --json   the same as one JSON document on stdout\n"
       "\n"
       "A drive that cannot be opened is reported on stderr and skipped; so is a\n"
       "named drive that is left out (no MBR, GPT, too small), one line each, and\n"
       "--json lists both under \"skipped\" with the reason. list only reads, so\n"
       "it runs beside another copy of the program.\n",
       RunListCommand, false},
      {"format", "format a partition to FAT32, NTFS or exFAT",
       "usage: diskformatter-cli [--disk DRIVE]... format D:I --fs FAT32|NTFS|exFAT\n"
       "                         [--label TEXT] [--cluster NAME]\n"
       "\n"
       "Formats item I of disk D, both as list shows them (disks count from 1).\n"
       "The volume is locked and unmounted, formatted, and mounted again at its\n"
       "drive-letter slot.\n"
       "The active (Boot) partition and the system partition are never formatted,\n"
       "nor a partition whose sectors a damaged part of the table also claims.\n"
       "The whole disk is locked while it is written; when another program holds\n"
       "that lock, the command waits at most half a second and then fails.\n"
       "\n"
       "  --fs FAT32|NTFS|exFAT  the new file system\n"
       "  --label TEXT      volume label (default: the current one), at most 11\n"
       "                    bytes, stored whole or refused, never cut. A FAT label\n"
       "                    is stored upper case and refused when it holds a\n"
       "                    character FAT cannot (control, non-ASCII,\n"
       "                    * ? . , ; : / \\ | + = < > [ ] \") or only spaces; an\n"
       "                    NTFS label stays as given (UTF-8 characters count\n"
       "                    with all their bytes; bytes that are no UTF-8 text\n"
       "                    are refused); an exFAT label stays as given, at most\n"
       "                    11 characters (UTF-16 units, not bytes), without\n"
       "                    control characters or \" * / : < > ? \\ |\n"
       "  --cluster NAME    Default, 512Bytes, 1K, 2K, 4K, 8K, 16K, 32K or 64K\n"
       "                    (default: Default); a cluster smaller than the\n"
       "                    disk's sector (512Bytes to 2K on 4096-byte sectors)\n"
       "                    is refused\n",
       RunFormatCommand, true},
      {"create", "create and format a partition in a gap",
       "usage: diskformatter-cli [--disk DRIVE]... create D:I --size-mb N\n"
       "                         [--front-mb N] --type primary|logical\n"
       "                         [--letter X|none] --fs FAT32|NTFS|exFAT\n"
       "                         [--label TEXT] [--cluster NAME] [--align 1MiB]\n"
       "\n"
       "Creates a partition in the unallocated gap I of disk D (as list shows\n"
       "them; disks count from 1), formats it and writes the partition table.\n"
       "Sizes are MiB, as the create dialog counts.\n"
       "The disk is locked from the moment the table is read again until the new\n"
       "table is written. No table is written to a disk whose table is damaged\n"
       "(list names the problem), nor over a table that changed since the disks\n"
       "were read.\n"
       "\n"
       "  --size-mb N       size of the new partition\n"
       "  --front-mb N      unallocated space left in front of it (default 0)\n"
       "  --type T          primary or logical, as the gap allows\n"
       "  --letter X|none   a free drive letter (default: the first free one);\n"
       "                    none assigns no letter\n"
       "  --fs FAT32|NTFS|exFAT  the file system\n"
       "  --label TEXT      volume label (default: New Volume), as for format\n"
       "  --cluster NAME    as for format (default: Default)\n"
       "  --align 1MiB      start the partition, and a logical partition's EBR,\n"
       "                    on a 1 MiB boundary: --front-mb counts from the gap's\n"
       "                    first boundary, and a logical partition's EBR takes\n"
       "                    the first MiB of its space (the partition starts on\n"
       "                    the next boundary). --align track, the default, places\n"
       "                    it on the track as the table always has: at the gap's\n"
       "                    first sector (63 on an empty disk), a logical\n"
       "                    partition one track after its EBR. The window's\n"
       "                    setting Alignment does not change this command\n"
       "\n"
       "The sizes offered are those that format: at most the whole MiB the gap\n"
       "holds, at least what the file system needs with the cluster size the new\n"
       "partition gets (NTFS 16,065 sectors; exFAT 1 MiB; FAT32 65,525 clusters\n"
       "after its FATs, Default meaning the default cluster size for the new\n"
       "partition's size).\n"
       "A size outside them is refused with the range.\n",
       RunCreateCommand, true},
      {"demo", "make the demo disk images",
       "usage: diskformatter-cli demo [DIR]\n"
       "\n"
       "Makes three sparse image files in DIR (default: demo-disks): disk1.img\n"
       "with an NTFS primary partition, a FAT32 logical partition and a free gap,\n"
       "the blank disk2.img, and the small removable disk3.img, each named after\n"
       "the number list gives its disk. Prints the --disk arguments that name\n"
       "them, one a line.\n",
       RunDemoCommand, false},
  };
  // Returned by reference, so walking the table copies nothing and meets the rows in the order
  // written above: list, format, create, demo.
  return commands;
}

// The command name is used twice, in the prefix and in the --help hint, and is printed as it
// stands; only the message is escaped. With "format" and "bad size" the output is
// "diskformatter-cli format: bad size" and then "Try 'diskformatter-cli format --help'." The line
// ends are added here, so a message needs none of its own.
int UsageError(const char* command, const std::string& message) {
  // The message quotes what the user typed: its control characters are
  // shown escaped, never sent to the terminal.
  fprintf(stderr, "diskformatter-cli %s: %s\nTry 'diskformatter-cli %s --help'.\n", command,
          PrintableMessage(message).c_str(), command);
  // The result is 2 whatever the message, so a runner can report and leave in one step, as
  // RunListCommand does; helpers that return bool drop it and return false.
  return kExitUsage;
}

}  // namespace zt
