// Test doubles and helpers for the partition model: a sparse in-memory disk,
// a fake disk manager item over it or over an image file, fdisk's view of a
// 4096-byte-sector table, and raw table sectors. The temporary directory,
// image device, tool runner and sfdisk checks come from tests/support.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_geometry.h"
#include "disk/disk_manager_item_interface.h"
#include "partition/partition_layout_record.h"
#include "tests/support/image_device.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt::test {

// A disk of any size held as a map of the sectors ever written; unwritten
// sectors read as zeros. Reads or writes past the end fail with EIO, and
// writes can be made to fail with a chosen errno.
class MemoryDisk : public IDeviceOperateInterface {
 public:
  MemoryDisk(uint64_t totalSectors, int32_t bytesPerSector)
      : total_(totalSectors), bps_(bytesPerSector) {}

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;

  // Direct access for building fixtures (no write is counted).
  void Poke(uint64_t sector, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Peek(uint64_t sector) const;
  // A checksum over every stored sector, to prove nothing was written.
  uint64_t Checksum() const;

  void FailWritesWith(uint32_t err) { failWrites_ = err; }
  int writeCalls() const { return writeCalls_; }
  uint64_t totalSectors() const { return total_; }
  int32_t bytesPerSector() const { return bps_; }

 private:
  uint64_t total_;
  int32_t bps_;
  std::map<uint64_t, std::vector<uint8_t>> sectors_;
  uint32_t failWrites_ = 0;
  int writeCalls_ = 0;
};

class FakeDiskEntry : public IDiskEntryInterface {
 public:
  uint64_t GetTotalSectors() const override { return total; }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return total - 1; }
  int32_t GetBytesPerSector() const override { return bps; }
  int32_t GetTracksPerCylinder() const override { return heads; }
  int32_t GetSectorsPerTrack() const override { return sectorsPerTrack; }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return diskNumber; }
  int32_t GetDiskType() const override { return diskType; }

  uint64_t total = 0;
  int32_t bps = 512;
  int32_t heads = 255;
  int32_t sectorsPerTrack = 63;
  int32_t diskNumber = 99;  // not a drive of any source: probes find nothing
  int32_t diskType = 0;
};

// A disk manager item whose table lives on `device`: ListPartitions reads it
// with ReadMbrLayout and WritePartitionLayout writes it with WriteMbrLayout.
class FakeDiskItem : public IDiskManagerItemInterface, public IDiskGeometry {
 public:
  explicit FakeDiskItem(IDeviceOperateInterface* device) : device_(device) {}

  uint64_t GetTotalSectors() const override { return entry.GetTotalSectors(); }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return entry.GetLastSector(); }
  int32_t GetBytesPerSector() const override { return entry.GetBytesPerSector(); }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return entry.GetDiskNumber(); }
  int32_t GetDiskType() const override { return entry.GetDiskType(); }
  int32_t ListPartitions(std::vector<PartitionLayoutRecord>& out) override;
  int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord> records) override;
  int32_t CreatePartitionManager() override { return 0; }
  IPartitionMangerInterface* GetPartitionManager() override { return nullptr; }
  IDiskEntryInterface* GetDiskEntry() override { return &entry; }
  IDeviceOperateInterface* GetStorage() override { return device_; }
  int32_t GetTracksPerCylinder() const override { return entry.GetTracksPerCylinder(); }
  int32_t GetSectorsPerTrack() const override { return entry.GetSectorsPerTrack(); }
  const TableFindings& GetTableFindings() const override { return findings_; }

  FakeDiskEntry entry;
  uint32_t signature = 0x12345678;
  std::vector<std::vector<PartitionLayoutRecord>> written;  // every layout handed to us

 private:
  IDeviceOperateInterface* device_;
  TableFindings findings_;
};

// `fdisk -b 4096 -l` of an image with 4096-byte sectors.
bool FdiskList4096(const std::string& image, std::vector<ToolPartition>* out);
// FNV-1a over a whole file's bytes (0 when it cannot be read).
uint64_t FileChecksum(const std::string& path);

// Copies a whole file into another at a byte offset (conv=notrunc). Runs
// of zeros are skipped, so the target must be zero there (a fresh sparse
// image).
bool CopyInto(const std::string& from, const std::string& to, uint64_t byteOffset);

// A 512-byte sector with 55 AA and the given entries (type 0 = empty).
struct RawEntry {
  uint8_t boot = 0;
  uint8_t type = 0;
  uint32_t start = 0;
  uint32_t count = 0;
};
std::vector<uint8_t> TableSector(const std::vector<RawEntry>& entries,
                                 int32_t bytesPerSector = 512);

}  // namespace zt::test
