// Helper of list_bench.sh. "make IMAGE" writes a table of one primary and
// 56 logical partitions (as many as sfdisk reads) to a sparse image with the
// program's own table writer. "list IMAGE..." builds the disk list
// over the images once and prints how many disks and partitions it holds,
// so the script can time the disk layer without the front end's printing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "disk/disk_source.h"
#include "disk/disk_storage.h"
#include "disk/mbr_table_writer.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace {

int MakeImage(const char* path) {
  zt::DriveSpec drive;
  drive.path = path;
  zt::DiskManager::SetSource(zt::DiskSource::Named({drive}));
  zt::CDiskStorage disk(0, drive);
  zt::MbrDiskFacts facts;
  facts.totalSectors = (8ull << 30) / 512;
  facts.diskSignature = 0x5A5A1234;
  std::vector<zt::PartitionLayoutRecord> records;
  zt::PartitionLayoutRecord primary;
  primary.partitionType = 0x0C;
  primary.primary = 1;
  primary.partitionNumber = 1;
  primary.startSector = 2048;
  primary.hiddenSectors = 2048;
  primary.sectorCount = 204800;
  records.push_back(primary);
  uint64_t ebr = 206848;
  for (int i = 0; i < 56; ++i) {
    zt::PartitionLayoutRecord logical;
    logical.partitionType = 0x83;
    logical.primary = 0;
    logical.partitionNumber = 5 + i;
    logical.hiddenSectors = 2048;
    logical.startSector = ebr + 2048;
    logical.sectorCount = 65536;
    records.push_back(logical);
    ebr = logical.startSector + logical.sectorCount;
  }
  const int32_t rc = zt::WriteMbrLayout(disk, facts, records);
  if (rc != 0) std::fprintf(stderr, "list_bench: writing the table failed: %d\n", rc);
  return rc == 0 ? 0 : 1;
}

int List(int argc, char** argv) {
  std::vector<zt::DriveSpec> drives;
  for (int i = 0; i < argc; ++i) {
    zt::DriveSpec drive;
    drive.path = argv[i];
    drives.push_back(drive);
  }
  zt::DiskManager::SetSource(zt::DiskSource::Named(drives));
  zt::DiskManager& disks = zt::DiskManager::Instance();
  size_t partitions = 0;
  for (int32_t i = 0; i < disks.GetDiskCount(); ++i) {
    zt::IPartitionMangerInterface* m = disks.GetDiskItem(i)->GetPartitionManager();
    for (uint32_t k = 0; m != nullptr && k < m->GetItemCount(); ++k) {
      if (m->GetItem(k)->IsFree() == 0) ++partitions;
    }
  }
  std::printf("%d disks, %zu partitions\n", disks.GetDiskCount(), partitions);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) return MakeImage(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "list") == 0) return List(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: list_bench make IMAGE | list IMAGE...\n");
  return 2;
}
