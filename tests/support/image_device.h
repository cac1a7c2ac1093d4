// A sector device over an image file for tests: sector 0 is a chosen byte
// offset of the file, transfers go through pread/pwrite and zeroing punches
// holes, so the image stays sparse. Reads and writes can be made to fail
// with EIO, and every call is counted and every write and zeroing recorded,
// so a test can see what a component did to its disk. Only files the test
// made are ever opened.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "disk/device_operate_interface.h"

namespace zt::test {

class ImageDevice : public IDeviceOperateInterface {
 public:
  // Sector 0 of the device is byte offset of the file.
  explicit ImageDevice(const std::string& path, uint64_t offset = 0);
  ~ImageDevice() override;
  ImageDevice(const ImageDevice&) = delete;
  ImageDevice& operator=(const ImageDevice&) = delete;
  bool ok() const { return m_fd >= 0; }

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;
  uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector) override;
  // Records where in the transfers the flush came; fails with EIO when
  // failFlushes says so. Nothing is cached here, so nothing is written.
  uint32_t Flush() override;

  // Sectors whose reads (or writes and zeroings) fail with EIO; a transfer
  // touching one fails as a whole.
  std::set<uint64_t> badReads;
  std::set<uint64_t> badWrites;
  // Transfers reaching this sector or beyond fail (UINT64_MAX: none).
  uint64_t failWritesFrom = UINT64_MAX;
  uint64_t failReadsFrom = UINT64_MAX;

  uint64_t readCalls = 0;
  uint64_t writeCalls = 0;
  uint64_t zeroCalls = 0;
  uint64_t bytesWritten = 0;  // explicit writes only

  // Every write and zeroing of at least one sector, in call order, failed
  // ones included.
  struct Transfer {
    uint64_t first;
    uint64_t count;
    bool zero;
  };
  std::vector<Transfer> transfers;
  // For every flush, how many transfers came before it.
  std::vector<size_t> flushes;
  // The flushes (counted from 0) that fail.
  std::set<size_t> failFlushes;

 private:
  static bool Touches(const std::set<uint64_t>& bad, uint64_t first, uint64_t count);
  int m_fd = -1;
  uint64_t m_offset = 0;
};

}  // namespace zt::test
