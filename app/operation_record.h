// The one operation the user is about to carry out: the partition or gap it
// concerns and every choice of the create/format dialog.
//
// A plain record that the main window (and the command line) holds for its
// whole life. Every member starts at zero and nothing clears it between
// operations, so a member one mode does not write keeps an earlier value.
// m_pPartitionItem points into the DiskManager model and is dead after the
// next DiskManager Refresh.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

class IPartitionManagerItemInterface;

struct OperationRecord {
  IPartitionManagerItemInterface* m_pPartitionItem = nullptr;  // not owned
  int32_t m_fileSystemType = 0;                                // 3 FAT16, 4 FAT32, 5 NTFS
  uint64_t startSector = 0;       // absolute first sector of a new partition
  uint64_t m_n64SectorCount = 0;  // its length in sectors
  int32_t m_bPrimary = 0;         // 1 primary, 0 logical
  char m_cDriveLetter = 0;        // '*' none
  int32_t m_nClusterBytes = 0;    // cluster size in bytes
  std::string m_strLabel;         // volume label as typed
  std::string m_strFileSystem;    // "FAT32" or "NTFS", as chosen
  // The sectors from a new logical partition's EBR to the partition (the
  // start of the chosen space to the volume); 0: one track of the disk.
  uint64_t m_bootRecordSectors = 0;

  // Each setter stores its argument unchanged.
  void SetPartitionItem(IPartitionManagerItemInterface* item) { m_pPartitionItem = item; }
  void SetFileSystemType(int32_t type) { m_fileSystemType = type; }
  void SetStartSector(uint64_t sector) { startSector = sector; }
  void SetSectorCount(uint64_t count) { m_n64SectorCount = count; }
  void SetPrimary(int32_t primary) { m_bPrimary = primary; }
  void SetBootRecordSectors(uint64_t sectors) { m_bootRecordSectors = sectors; }
  void SetDriveLetter(char letter) { m_cDriveLetter = letter; }
  void SetClusterBytes(int32_t bytes) { m_nClusterBytes = bytes; }
  void SetLabel(const std::string& label) { m_strLabel = label; }
  void SetFileSystemName(const std::string& name) { m_strFileSystem = name; }

  int32_t GetPendingFileSystemType() const { return m_fileSystemType; }
};

}  // namespace zt
