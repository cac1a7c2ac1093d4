// list: every disk and the items of its partition model, as text or JSON.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/disk_list_text.h"
#include "base/diagnostics.h"
#include "cli/cli_args.h"
#include "cli/command_table.h"
#include "cli/json_writer.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/disk_type.h"
#include "disk/listing_scope.h"
#include "disk/partition_layout_record.h"
#include "disk/shown_disk_number.h"
#include "partition/disk_manager.h"
#include "partition/file_system_type.h"
#include "partition/format_size.h"
#include "partition/partition_entry_interface.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

// Text read from a disk shown on a terminal: control characters become '?'
// so a label cannot move the cursor or rewrite earlier lines.
std::string Printable(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

// Reports the drives of the source that could not be opened or measured,
// and what the listed drives' tables showed wrong; then every named drive
// that opened but is not usable (GPT, no table), one line each, so a drive
// never vanishes without a word. Drives found on the machine are named only
// with --verbose.
void ReportProbeProblems(DiskManager& disks) {
  for (const std::string& p : disks.LastProbeProblems())
    fprintf(stderr, "%s\n", Printable(p).c_str());
  if (DiskManager::Source().NamesDrives() || DiagnosticsEnabled()) {
    for (const std::string& p : disks.LeftOutDrives()) {
      fprintf(stderr, "left out: %s\n", Printable(p).c_str());
    }
  }
  const size_t drives = disks.Drives().size();
  if (drives > 0 && disks.GetDiskCount() == 0 && disks.LeftOutDrives().empty() && geteuid() != 0) {
    fprintf(stderr, "No drive could be opened: raw disk access needs root.\n");
  }
}

// A text field of the JSON listing: without the blanks that pad it for the
// text columns (the gap's "Unallocated ") or on the disk (labels).
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

uint8_t TypeByteAt(const std::vector<PartitionLayoutRecord>& records, uint64_t start) {
  for (const PartitionLayoutRecord& r : records) {
    if (r.startSector == start) return r.partitionType;
  }
  return 0;
}

// One item of a disk's partition model, at index i of its manager.
void WriteItemJson(JsonWriter& w, IPartitionMangerInterface* manager,
                   IPartitionManagerItemInterface* item, uint32_t i,
                   const std::vector<PartitionLayoutRecord>& records) {
  const bool gap = item->IsFree() != 0;
  const char letter = item->GetDriveLetter();
  w.BeginObject();
  w.Key("index");
  w.Unsigned(i);
  w.Key("free");
  w.Bool(gap);
  w.Key("start");
  w.Unsigned(item->GetStartSector());
  w.Key("sectors");
  w.Unsigned(item->GetSectorCount());
  w.Key("hidden");
  w.Unsigned(item->GetPartitionEntry() ? item->GetPartitionEntry()->GetHiddenSectors() : 0);
  w.Key("primary");
  w.Bool(item->IsPrimary() != 0);
  w.Key("active");
  w.Bool(item->IsActive() != 0);
  w.Key("system");
  w.Bool(item->IsSystem() != 0);
  w.Key("letter");
  w.String(letter && letter != ' ' ? std::string(1, letter) : "*");
  w.Key("label");
  w.String(Trimmed(item->GetVolumeLabel() ? item->GetVolumeLabel() : ""));
  w.Key("file_system");
  w.String(gap ? "Unallocated" : Trimmed(GetFileSystemName(item->GetFileSystemType())));
  w.Key("capacity");
  w.Unsigned(item->GetTotalBytes());
  w.Key("used");
  w.Unsigned(item->GetUsedBytes());
  w.Key("unused");
  w.Unsigned(item->GetFreeBytes());
  w.Key("partition_number");
  w.Number(gap ? -1 : manager->GetPartitionNumber(item->GetStartSector()));
  w.Key("type_byte");
  w.Number(gap ? 0 : TypeByteAt(records, item->GetStartSector()));
  w.EndObject();
}

// One disk: its figures, what its table showed wrong, and its items.
void WriteDiskJson(JsonWriter& w, IDiskManagerItemInterface* disk) {
  IPartitionMangerInterface* manager = disk->GetPartitionManager();
  std::vector<PartitionLayoutRecord> records;
  disk->ListPartitions(records);
  w.BeginObject();
  w.Key("number");
  w.Number(ShownDiskNumber(disk->GetDiskNumber()));
  w.Key("type");
  w.String(Trimmed(GetDiskTypeName(disk->GetDiskType())));
  w.Key("bytes_per_sector");
  w.Number(disk->GetBytesPerSector());
  w.Key("total_sectors");
  w.Unsigned(disk->GetTotalSectors());
  // A disk whose table is not fully trusted gets no table written.
  w.Key("table_trusted");
  w.Bool(disk->IsTableTrusted());
  // Another program held the drive while its table was read: not damaged,
  // only not to be trusted until it is read again.
  w.Key("busy");
  w.Bool(disk->GetTableFindings().busy);
  w.Key("table_problems");
  w.BeginArray();
  for (const std::string& p : disk->GetTableFindings().problems) w.String(Trimmed(p));
  w.EndArray();
  w.Key("items");
  w.BeginArray();
  const uint32_t count = manager ? manager->GetItemCount() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    IPartitionManagerItemInterface* item = manager->GetItem(i);
    if (!item) break;
    WriteItemJson(w, manager, item, i, records);
  }
  w.EndArray();
  w.EndObject();
}

// The drives left out of the listing, with why.
void WriteSkippedJson(JsonWriter& w, DiskManager& disks) {
  w.BeginArray();
  for (const DiskManager::SkippedDrive& s : disks.SkippedDrives()) {
    w.BeginObject();
    w.Key("number");
    w.Number(ShownDiskNumber(s.diskNumber));
    // The path exactly as the drive was named, blanks and all.
    w.Key("path");
    w.String(s.path);
    w.Key("reason");
    w.String(Trimmed(s.reason));
    w.EndObject();
  }
  w.EndArray();
}

void WriteJson(DiskManager& disks) {
  JsonWriter w;
  w.BeginObject();
  w.Key("disks");
  w.BeginArray();
  for (int32_t d = 0; d < disks.GetDiskCount(); ++d) WriteDiskJson(w, disks.GetDiskItem(d));
  w.EndArray();
  w.Key("skipped");
  WriteSkippedJson(w, disks);
  w.EndObject();
  printf("%s\n", w.Text().c_str());
}

void WriteText(DiskManager& disks) {
  for (int32_t d = 0; d < disks.GetDiskCount(); ++d) {
    IDiskManagerItemInterface* disk = disks.GetDiskItem(d);
    const DriveSpec& drive = disk->GetDrive();
    const uint64_t bytes =
        disk->GetTotalSectors() * static_cast<uint64_t>(disk->GetBytesPerSector());
    printf("%sDisk %d (%s) %s  %s\n", d ? "\n" : "", ShownDiskNumber(disk->GetDiskNumber()),
           GetDiskTypeName(disk->GetDiskType()), FormatSize(static_cast<int64_t>(bytes)).c_str(),
           Printable(drive.path).c_str());
    if (disk->GetTableFindings().busy) {
      printf("  Partition table being written by another program; list again to read it\n");
    } else if (!disk->IsTableTrusted()) {
      printf("  Damaged partition table, no partition is created here: %s\n",
             Printable(disk->FirstTableProblem()).c_str());
    }
    printf("  %3s  %-24s %-12s %-11s %-11s %-11s %-7s %s\n", "#", "Partition", "File System",
           "Capacity", "Used", "Unused", "Status", "Type");
    IPartitionMangerInterface* manager = disk->GetPartitionManager();
    const uint32_t count = manager ? manager->GetItemCount() : 0;
    for (uint32_t i = 0; i < count; ++i) {
      IPartitionManagerItemInterface* item = manager->GetItem(i);
      if (!item) break;
      DiskListColumns c = DiskListColumnsOf(*item);
      printf("  %3u  %-24s %-12s %-11s %-11s %-11s %-7s %s\n", i, Printable(c.partition).c_str(),
             c.fileSystem.c_str(), c.capacity.c_str(), c.used.c_str(), c.unused.c_str(),
             c.status.c_str(), c.type.c_str());
    }
  }
}

}  // namespace

int RunListCommand(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseCommandArgs(args, {}, {"--json"}, &parsed, &error)) return UsageError("list", error);
  if (!parsed.positional.empty()) {
    return UsageError("list", "unexpected argument " + parsed.positional[0]);
  }
  // One scope for the whole listing: the enumeration and every question the
  // output asks afterwards (partition numbers, type bytes) share one read
  // of each drive's table. Nothing is written while it lasts.
  ListingScope scope;
  DiskManager& disks = DiskManager::Instance();
  ReportProbeProblems(disks);
  if (parsed.flags.count("--json")) {
    WriteJson(disks);
  } else {
    WriteText(disks);
  }
  return kExitOk;
}

}  // namespace zt
