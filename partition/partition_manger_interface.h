// The partition model of one disk: partitions and free regions of at least
// one cylinder, in increasing start sector. (The interface name is spelt so
// throughout the program.)
#pragma once

#include <cstdint>
#include <string>

#include "disk/drive_spec.h"

namespace zt {

class IPartitionManagerItemInterface;

class IPartitionMangerInterface {
 public:
  virtual ~IPartitionMangerInterface() = default;
  virtual int32_t CanCreatePrimary() = 0;
  virtual int32_t CanCreateLogical(uint64_t startSector) = 0;
  // 0, -3 write-protected, another negative code for a refused layout, or an errno.
  virtual int32_t CreatePartition(int32_t fileSystemType, uint64_t startSector,
                                  uint64_t sectorCount, int32_t primary, char driveLetter) = 0;
  virtual int32_t ReservedOperation(uint64_t sector) = 0;
  virtual IPartitionManagerItemInterface* GetItem(uint32_t index) = 0;  // null past the end
  virtual uint32_t GetItemCount() = 0;
  virtual int32_t Load() = 0;
  virtual int32_t GetDiskNumber() = 0;
  virtual int32_t GetPartitionNumber(uint64_t startSector) = 0;  // -1 when none
  // The disk's drive, which the items' probes read. The default is no drive.
  virtual const DriveSpec& GetDrive();
  // A new item not in the model; the caller owns it. null when the space is
  // not free, so that nothing is ever formatted over a partition.
  virtual IPartitionManagerItemInterface* AddPendingPartition(int32_t fileSystemType,
                                                              uint64_t startSector,
                                                              uint64_t sectorCount, int32_t primary,
                                                              char driveLetter) = 0;

  // Checks made under the disk's lock right before anything is written;
  // each reads the table again. 0 when the write may go ahead, otherwise a
  // negative code of the error table, with why set to a sentence that names
  // the disk and says what is wrong. The defaults allow everything.

  // A create of a partition in the chosen space (as for CreatePartition):
  // the table is fully trusted, still the one the model was built on, the
  // space is free, and the kernel can follow the new numbering.
  virtual int32_t CheckCreate(int32_t fileSystemType, uint64_t startSector, uint64_t sectorCount,
                              int32_t primary, std::string* why);
  // A format of the partition starting at startSector: the table is still
  // the one the model was built on and the partition's own entry is sound
  // and meets no sector that a damaged part of the table claims.
  virtual int32_t CheckFormat(uint64_t startSector, std::string* why);

  // keep true: the caller holds the disk's lock since a CheckCreate that
  // succeeded and keeps it until CreatePartition has written, so
  // CreatePartition writes on the table checked then instead of reading it
  // again. What the caller wrote in between is its own: the new volume,
  // which may cover the boot record of an empty extended partition that the
  // new table no longer has. The default ignores it.
  virtual void KeepCheckedTable(bool keep) { (void)keep; }

  // The sectors from a new logical partition's EBR to the partition, for
  // the creates that follow (CheckCreate, AddPendingPartition,
  // CreatePartition): 0, the default, is one track of the disk; a caller
  // that aligns partitions gives its alignment unit. The default ignores it.
  virtual void SetBootRecordSpace(uint64_t sectors) { (void)sectors; }
};

}  // namespace zt
