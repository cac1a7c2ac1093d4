// demo [DIR]: the built-in demo disks, made with the program's own code.
//
// disk1.img (320 MiB) gets an NTFS primary partition and a FAT32 logical
// partition, created and formatted exactly as a create does (pending item,
// format, table write), and keeps a free gap of about 124 MiB behind them;
// disk2.img (256 MiB) stays blank; disk3.img (64 MiB) is a blank removable
// medium; each file is named after the number list and the window give its
// disk. Images are sparse. The --disk arguments go to stdout, one a line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/create_choices.h"
#include "app/partition_choices.h"
#include "base/error_table.h"
#include "cli/cli_args.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

namespace {

bool MakeSparseImage(const std::string& path, uint64_t bytes) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  close(fd);
  return ok;
}

// The first gap of disk 0 of the current disk list, or null.
IPartitionManagerItemInterface* FirstGap() {
  IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(0);
  IPartitionMangerInterface* manager = disk ? disk->GetPartitionManager() : nullptr;
  for (uint32_t i = 0; manager && i < manager->GetItemCount(); ++i) {
    IPartitionManagerItemInterface* item = manager->GetItem(i);
    if (item && item->IsFree()) return item;
  }
  return nullptr;
}

// Creates a partition at the start of the first gap of disk 0 with the
// record the create builder makes of the choices: the pending item is
// formatted first, then the table is written. 0 or a code.
int32_t CreateInFirstGap(const char* fsName, uint32_t sizeMB, PartitionKind kind,
                         const char* label) {
  IPartitionManagerItemInterface* gap = FirstGap();
  if (!gap) return kErrNotEnoughFreeSpace;
  CreateChoices choices;
  choices.sizeMB = sizeMB;
  choices.kind = kind;
  choices.driveLetter = "*";
  choices.fileSystem = fsName;
  choices.label = label;
  OperationRecord record;
  ChoiceRefusal refused;
  if (!BuildCreateRecord(*gap, choices, record, &refused)) return kErrInvalidParams;
  IPartitionMangerInterface* manager = gap->GetPartitionManager();
  const int32_t bps = SectorBytesOf(*gap);
  std::unique_ptr<IPartitionManagerItemInterface> pending(manager->AddPendingPartition(
      record.m_fileSystemType, record.startSector, record.m_n64SectorCount, record.m_bPrimary,
      record.m_cDriveLetter));
  if (!pending) return kErrInvalidParams;
  CFormat format;
  int32_t rc = format.Format(pending.get(), record.m_strFileSystem.c_str(),
                             record.m_strLabel.c_str(), record.m_nClusterBytes / bps);
  if (rc != 0) return kErrFormatVolume;
  rc = manager->CreatePartition(record.m_fileSystemType, record.startSector,
                                record.m_n64SectorCount, record.m_bPrimary, record.m_cDriveLetter);
  pending.reset();
  DiskManager::Instance().Refresh();
  return rc;
}

}  // namespace

int RunDemoCommand(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  std::string error;
  if (!ParseCommandArgs(args, {}, {}, &parsed, &error)) return UsageError("demo", error);
  if (parsed.positional.size() > 1) return UsageError("demo", "at most one directory");
  const std::string dir = parsed.positional.empty() ? "demo-disks" : parsed.positional[0];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  char real[PATH_MAX];
  if (ec || !realpath(dir.c_str(), real)) {
    PrintMessage("demo", "cannot make the directory " + dir);
    return kExitFailed;
  }
  const std::string base = real;
  const std::string disk1 = base + "/disk1.img";
  const std::string disk2 = base + "/disk2.img";
  const std::string disk3 = base + "/disk3.img";
  if (!MakeSparseImage(disk1, 320 * kMiB) || !MakeSparseImage(disk2, 256 * kMiB) ||
      !MakeSparseImage(disk3, 64 * kMiB)) {
    PrintMessage("demo", std::string("cannot write the images: ") + strerror(errno));
    return kExitFailed;
  }

  // Only the demo disks, whatever the command line named.
  DriveSpec d1{disk1, 512, false};
  DriveSpec d2{disk2, 512, false};
  DriveSpec d3{disk3, 512, true};
  DiskSource::Instance().SetDrives({d1, d2, d3});
  DiskManager::Instance().Refresh();

  int32_t rc = CreateInFirstGap("NTFS", 96, PartitionKind::kPrimary, "DEMONTFS");
  if (rc == 0) rc = CreateInFirstGap("FAT32", 100, PartitionKind::kLogical, "DEMOFAT32");
  if (rc != 0) {
    PrintMessage("Create Partition", GetErrorMessage(rc));
    return kExitFailed;
  }
  printf("--disk=%s\n--disk=%s\n--disk=%s,removable\n", disk1.c_str(), disk2.c_str(),
         disk3.c_str());
  return kExitOk;
}

}  // namespace zt
