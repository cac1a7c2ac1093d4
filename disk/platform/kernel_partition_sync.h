// Tells the kernel about the partitions of a block device one at a time,
// the way partx does: partitions the kernel lists that went or changed are
// deleted, new ones are added (BLKPG), and each added partition's node is
// waited for. A whole re-read (BLKRRPART) is never used: it fails while any
// partition is in use, and a kernel without an MBR parser would drop every
// partition. Extended-partition containers are not real partitions and are
// not added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_layout_record.h"

namespace zt {

struct KernelPartitionSpec {
  int32_t number = 0;
  uint64_t startBytes = 0;
  uint64_t lengthBytes = 0;
};

std::vector<KernelPartitionSpec> KernelSpecsFromLayout(
    const std::vector<PartitionLayoutRecord>& records, int32_t bytesPerSector);

// "sdb" 1 -> "sdb1"; a disk name ending in a digit takes a 'p': "loop0p1".
std::string PartitionNodeName(const std::string& diskName, int32_t number);

// The kernel partitions of the whole-disk block device fd that telling the
// kernel about wanted would remove or renumber and that are in use now
// (mounted, or held exclusively: swap, device mapper, another program), one
// line each ("/dev/loop0p5 (mounted at /mnt/x)"). Such a partition cannot
// be removed, so the kernel could not follow the new table.
std::vector<std::string> BusyPartitionsInTheWay(int fd,
                                                const std::vector<KernelPartitionSpec>& wanted);

// BusyPartitionsInTheWay for every block device that shows the table of
// the drive at drivePath (open as driveFd): the drive when it is one, and
// loop devices bound to the same place of its medium (medium_paths.h).
std::vector<std::string> BusyMediumPartitionsInTheWay(
    int driveFd, const std::string& drivePath, const std::vector<KernelPartitionSpec>& wanted);

// SyncKernelPartitions for each of those devices; a device that cannot be
// opened is a problem of its own. 0, or the first errno.
uint32_t SyncMediumPartitions(int driveFd, const std::string& drivePath,
                              const std::vector<KernelPartitionSpec>& wanted,
                              std::vector<std::string>* problems);

// Whether the kernel lists partition number of the drive at drivePath with
// its node in /dev. Always true for an image file, which has no partition
// nodes of its own.
bool KernelShowsPartition(const std::string& drivePath, int32_t number);

// fd is open on the whole-disk block device. 0 when the kernel's list now
// matches wanted, else the errno of the first failed step (the remaining
// steps are still tried); each failure adds a line to problems. Each new
// partition's node is waited for until it is there, at most waitTries
// seconds.
uint32_t SyncKernelPartitions(int fd, const std::vector<KernelPartitionSpec>& wanted,
                              std::vector<std::string>* problems, int waitTries = 6);

// Tells the kernel (and through it udev) that the table of the whole-disk
// block device fd changed where no partition moved, such as an entry's type
// byte: the kernel's partitions stay as they are. 0 for an image file; else
// 0 or the errno of the announcement.
uint32_t AnnounceTableChange(int fd);

}  // namespace zt
