// Test fixtures for the NTFS formatter: a private temporary directory, a
// sparse image file, a storage over it (pread/pwrite, hole punching for
// zeros) with an optional write failure, and a disk item that hands the
// formatter that storage. Only files these fixtures create are opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_manager_item_interface.h"

namespace zt::ntfs_test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool MakeSparseImage(const std::string& path, uint64_t bytes);

class ImageStorage : public IDeviceOperateInterface {
 public:
  explicit ImageStorage(const std::string& path);
  ~ImageStorage() override;
  bool ok() const { return fd_ >= 0; }
  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;
  uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector) override;

  // A write or zeroing that reaches this sector fails with EIO.
  uint64_t failFrom = UINT64_MAX;
  uint64_t writeCalls = 0;
  uint64_t zeroCalls = 0;
  uint64_t readCalls = 0;
  uint64_t bytesWritten = 0;
  // Every write and zeroing in call order: first sector, sector count.
  struct Transfer {
    uint64_t first;
    uint64_t count;
    bool zero;
  };
  std::vector<Transfer> transfers;

 private:
  int fd_ = -1;
};

class FakeDiskItem : public IDiskManagerItemInterface, public IDiskEntryInterface {
 public:
  FakeDiskItem(IDeviceOperateInterface* storage, uint64_t totalSectors, int32_t bytesPerSector)
      : storage_(storage), totalSectors_(totalSectors), bytesPerSector_(bytesPerSector) {}

  uint64_t GetTotalSectors() const override { return totalSectors_; }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return totalSectors_ - 1; }
  int32_t GetBytesPerSector() const override { return bytesPerSector_; }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return 0; }
  int32_t GetDiskType() const override { return 0; }
  int32_t GetTracksPerCylinder() const override { return 255; }
  int32_t GetSectorsPerTrack() const override { return 63; }
  int32_t ListPartitions(std::vector<PartitionLayoutRecord>&) override { return 0; }
  int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord>) override { return 0; }
  int32_t CreatePartitionManager() override { return 0; }
  IPartitionMangerInterface* GetPartitionManager() override { return nullptr; }
  IDiskEntryInterface* GetDiskEntry() override { return this; }
  IDeviceOperateInterface* GetStorage() override { return storage_; }

 private:
  IDeviceOperateInterface* storage_;
  uint64_t totalSectors_;
  int32_t bytesPerSector_;
};

// Runs a program (argument vector, no shell) and returns its exit status
// (-1 when it could not run); its standard output and error go to output.
int RunTool(const std::vector<std::string>& argv, std::string* output);

// The path of an installed program in /usr/bin or /usr/sbin, or empty.
std::string FindTool(const std::string& name);

// True when the ntfs-3g command-line tools are installed.
bool HaveNtfsTools();

}  // namespace zt::ntfs_test
