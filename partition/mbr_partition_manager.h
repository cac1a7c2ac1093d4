// The partition model of one MBR disk (or removable medium): an ordered map,
// keyed by start sector, of partition items and of free regions at least
// one cylinder long.
//
// Keys are the entries' start sectors (for a logical partition the sector
// after its EBR track). Free regions never touch each other, never hold a
// file system item (partitions always do) and never cover sectors that a
// damaged table claims for something it dropped. The map is built once by
// Load and changed afterwards only by CreatePartition.
//
// No table is ever written to a disk whose table the reader could not fully
// describe, nor over a table other than the one the model was built on:
// CreatePartition reads the table again first and refuses then.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/mbr_table_reader.h"
#include "disk/partition_layout_record.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"

namespace zt {

class IDiskManagerItemInterface;
class CPartitionManagerItem;

class CMBRPartitionManager : public IPartitionMangerInterface {
 public:
  // diskItem is not owned and outlives the manager.
  explicit CMBRPartitionManager(IDiskManagerItemInterface* diskItem);
  ~CMBRPartitionManager() override;

  int32_t CanCreatePrimary() override;
  int32_t CanCreateLogical(uint64_t startSector) override;
  // Adds the new partition to the model and rewrites the disk's table.
  // startSector/sectorCount are the chosen part of a free region (for a
  // logical partition including the EBR track in front of it). -1 when that
  // part is not inside one free region (AddPendingPartition then gives
  // null); otherwise the table writer's result.
  int32_t CreatePartition(int32_t fileSystemType, uint64_t startSector, uint64_t sectorCount,
                          int32_t primary, char driveLetter) override;
  int32_t ReservedOperation(uint64_t sector) override;
  IPartitionManagerItemInterface* GetItem(uint32_t index) override;
  uint32_t GetItemCount() override;
  int32_t Load() override;
  int32_t GetDiskNumber() override;
  int32_t GetPartitionNumber(uint64_t startSector) override;
  const DriveSpec& GetDrive() override;
  IPartitionManagerItemInterface* AddPendingPartition(int32_t fileSystemType, uint64_t startSector,
                                                      uint64_t sectorCount, int32_t primary,
                                                      char driveLetter) override;
  int32_t CheckCreate(int32_t fileSystemType, uint64_t startSector, uint64_t sectorCount,
                      int32_t primary, std::string* why) override;
  int32_t CheckFormat(uint64_t startSector, std::string* why) override;
  void KeepCheckedTable(bool keep) override { m_keepCheckedTable = keep; }
  void SetBootRecordSpace(uint64_t sectors) override { m_bootRecordSpace = sectors; }

  // Adds a free region for every gap of at least one cylinder.
  int32_t AddFreeRegions();
  // One record per partition of the model, in start order, numbered as the
  // written table will number them (primaries 1-4, logicals from 5). Returns 0.
  int32_t BuildLayoutRecords(std::vector<PartitionLayoutRecord>& out);
  // The records the table would hold with the new partition added, as
  // CreatePartition would write them; the model is not changed.
  void PlanLayoutRecords(int32_t fileSystemType, uint64_t startSector, uint64_t sectorCount,
                         int32_t primary, std::vector<PartitionLayoutRecord>& out);

  // FAT16 0x04, FAT32 0x0B, NTFS 0x07, anything else 0x00.
  static uint8_t PartitionTypeForFileSystem(int32_t fileSystemType);
  // The fifteen type bytes of partitions this program can format.
  static bool IsRecognizedPartitionType(uint8_t partitionType);
  // A volume's file system name ("NTFS", "FAT32", "exFAT", "FAT"; exact
  // case) to its type; any other name, or none, gives Unformatted for a
  // recognised type byte and Other otherwise.
  static int32_t FileSystemTypeForName(const std::string& name, uint8_t partitionType);

 private:
  void LoadRemovableVolume();
  // Reads the table again (the caller holds the drive's lock): *now gets
  // its partitions and *found what this reading found, which alone decides
  // what the table can be trusted about. 0, or -1 with why when the table
  // cannot be read.
  int32_t ReadTableAgain(std::string* why, std::vector<PartitionLayoutRecord>* now,
                         TableFindings* found);
  // Whether now holds the partitions Load built the model on.
  bool IsLoadedTable(const std::vector<PartitionLayoutRecord>& now);
  // -1 with why: the table is not the one the disks were read with.
  int32_t RefuseChangedTable(std::string* why);
  // Builds the model again on the table as it is now. The old items stay
  // alive (unlisted) until the manager goes, since a caller may still hold
  // one.
  void Rebuild();
  // "disk N (path)", for messages.
  std::string DiskName();
  // Records of the partitions of items (free regions skipped) in key order,
  // numbered and typed as the written table will be.
  void RecordsOf(const std::map<uint64_t, IPartitionManagerItemInterface*>& items,
                 std::vector<PartitionLayoutRecord>& out);
  void AddPartitionItem(uint64_t startSector, uint64_t sectorCount, uint64_t hiddenSectors,
                        uint8_t partitionType, int32_t active);
  // Steps shared by CreatePartition and AddPendingPartition.
  CPartitionManagerItem* BuildNewPartition(int32_t fileSystemType, uint64_t startSector,
                                           uint64_t sectorCount, int32_t primary, char driveLetter);
  // Whether the chosen space (EBR track included for a logical partition)
  // lies inside one free region of the model and can hold a partition.
  bool IsFreeSpace(uint64_t startSector, uint64_t sectorCount, int32_t primary);
  uint32_t SectorsPerTrack();
  uint32_t TracksPerCylinder();
  // The sectors a new logical partition's EBR takes in front of it.
  uint64_t NewBootRecordSpace();

  int32_t m_nBytesPerSector;
  int32_t m_nDiskNumber;
  IDiskManagerItemInterface* m_pDiskItem;
  std::map<uint64_t, std::unique_ptr<IPartitionManagerItemInterface>> m_items;
  // GetItem's place in m_items, so that a walk by index steps instead of
  // counting from the start for every item; forgotten whenever an item is
  // added.
  using ItemMap = std::map<uint64_t, std::unique_ptr<IPartitionManagerItemInterface>>;
  ItemMap::iterator m_cursor;
  size_t m_cursorIndex = 0;
  bool m_cursorValid = false;
  // What Load built the model on: the table's records, the disk's size and
  // the reader's findings (sectors in its untrusted spans are never free).
  std::vector<PartitionLayoutRecord> m_loadedRecords;
  uint64_t m_loadedTotalSectors = 0;
  TableFindings m_loadedFindings;
  // Set while the caller holds the lock since a successful CheckCreate.
  bool m_keepCheckedTable = false;
  // SetBootRecordSpace's value; 0: one track.
  uint64_t m_bootRecordSpace = 0;
  std::vector<std::unique_ptr<IPartitionManagerItemInterface>> m_retired;
};

}  // namespace zt
