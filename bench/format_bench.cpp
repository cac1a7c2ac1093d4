// Formats one partition of an image file through CFormat::Format, the way
// the program's apply step does, so that its time and memory can be set
// against mkfs.fat and mkntfs. The image must already hold an MBR with the
// partition; the program never opens any other drive.
//
//   format_bench IMAGE FSNAME CLUSTER [--partition N] [--sector-size B] [--label L]
//
// FSNAME is what the dialog passes ("FAT32", "NTFS", "FAT16", ...); CLUSTER a
// cluster-size name of the dialog ("Default", "4K", "64K") or a byte count.
// Prints the result code and the layout it chose; exits 0 on success. The
// drive is flushed (fsync) after the format, as the program's apply step
// and the peers do.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/error_table.h"
#include "disk/disk_source.h"
#include "disk/drive_file.h"
#include "format/cluster_size.h"
#include "format/file_system_choice.h"
#include "format/format_interface.h"
#include "partition/disk_manager.h"
#include "partition/file_system_type.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: format_bench IMAGE FSNAME CLUSTER [--partition N] [--sector-size B] "
               "[--label L]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string image = argv[1];
  const std::string fsName = argv[2];
  const std::string cluster = argv[3];
  int partitionIndex = 0;
  int sectorSize = 512;
  std::string label = "BENCH";
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--partition") == 0) {
      partitionIndex = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--sector-size") == 0) {
      sectorSize = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--label") == 0) {
      label = argv[i + 1];
    } else {
      return Usage();
    }
  }

  zt::DriveSpec drive;
  drive.path = image;
  drive.sectorSize = sectorSize;
  zt::DiskManager::SetSource(zt::DiskSource::Named({drive}));
  // The first use enumerates the drives just set; no second refresh.
  zt::DiskManager& disks = zt::DiskManager::Instance();
  zt::IDiskManagerItemInterface* disk = disks.FindDiskItem(0);
  zt::IPartitionMangerInterface* manager = disk ? disk->GetPartitionManager() : nullptr;
  if (manager == nullptr) {
    std::fprintf(stderr, "format_bench: %s is not a usable MBR disk\n", image.c_str());
    return 1;
  }
  zt::IPartitionManagerItemInterface* partition = nullptr;
  int seen = 0;
  for (uint32_t i = 0; i < manager->GetItemCount(); ++i) {
    zt::IPartitionManagerItemInterface* item = manager->GetItem(i);
    if (item == nullptr || item->IsFree()) continue;
    if (seen++ == partitionIndex) {
      partition = item;
      break;
    }
  }
  if (partition == nullptr) {
    std::fprintf(stderr, "format_bench: no partition %d on %s\n", partitionIndex, image.c_str());
    return 1;
  }

  const int32_t bps = partition->GetBytesPerSector() > 0 ? partition->GetBytesPerSector() : 512;
  const int32_t fsType = zt::IsNtfsName(fsName.c_str()) ? zt::kFsNtfs : zt::kFsFat32;
  uint32_t clusterBytes = 0;
  if (zt::IsExfatName(fsName.c_str()) && cluster == "Default") {
    // The exFAT formatter picks its own default (sectors per cluster 0).
  } else if (!cluster.empty() && cluster.find_first_not_of("0123456789") == std::string::npos) {
    clusterBytes = static_cast<uint32_t>(std::strtoul(cluster.c_str(), nullptr, 10));
  } else {
    clusterBytes =
        zt::ClusterSizeFromName(cluster.c_str(), fsType, bps, partition->GetSectorCount());
  }
  const int32_t spc = static_cast<int32_t>(clusterBytes / static_cast<uint32_t>(bps));

  zt::CFormat format;
  int32_t rc = format.Format(partition, fsName.c_str(), label.c_str(), spc);
  // The apply step flushes the drive when it releases the volume, and
  // mkfs.fat and mkntfs end with an fsync of their target: the time of a
  // format includes getting its bytes to the medium.
  zt::DriveFile written;
  if (rc == 0 && (written.Open(drive) != 0 || written.Flush() != 0)) {
    std::fprintf(stderr, "format_bench: flushing %s failed\n", image.c_str());
    rc = zt::kErrFormatFat;
  }
  std::printf("%s %s: start %llu, %llu sectors of %d bytes, %d sectors per cluster: %d%s%s\n",
              image.c_str(), fsName.c_str(),
              static_cast<unsigned long long>(partition->GetStartSector()),
              static_cast<unsigned long long>(partition->GetSectorCount()), bps, spc, rc,
              rc ? " " : "", rc ? zt::GetErrorMessage(rc).c_str() : "");
  return rc == 0 ? 0 : 1;
}
