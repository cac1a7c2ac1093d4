// Test fixtures: a sparse image file in a private temporary directory, and a
// sector device over a byte range of it with injectable read and write
// failures. Only files these fixtures create are ever opened.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "disk/device_operate_interface.h"

namespace zt::test {

// A temporary directory (mkdtemp) removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Creates (or truncates) a sparse file of bytes length.
bool CreateSparseFile(const std::string& path, uint64_t bytes);

class ImageDevice : public IDeviceOperateInterface {
 public:
  // Sector 0 of the device is byte offset of the file.
  ImageDevice(const std::string& path, uint64_t offset);
  ~ImageDevice() override;
  bool ok() const { return fd_ >= 0; }

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;
  uint32_t ZeroSectors(uint64_t firstSector, uint64_t sectorCount, int32_t bytesPerSector) override;

  // Sectors whose reads (or writes) fail with EIO; a transfer touching one
  // fails as a whole.
  std::set<uint64_t> badReads;
  std::set<uint64_t> badWrites;
  // Transfers reaching this sector or beyond fail (UINT64_MAX: none).
  uint64_t failWritesFrom = UINT64_MAX;
  uint64_t failReadsFrom = UINT64_MAX;

  uint64_t readCalls = 0;
  uint64_t writeCalls = 0;
  uint64_t zeroCalls = 0;
  uint64_t bytesWritten = 0;  // explicit writes only

 private:
  static bool Touches(const std::set<uint64_t>& bad, uint64_t first, uint64_t count);
  int fd_ = -1;
  uint64_t offset_ = 0;
};

}  // namespace zt::test
