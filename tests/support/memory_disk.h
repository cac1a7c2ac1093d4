// A disk of any size held in memory as a map of the sectors ever written;
// unwritten sectors read as zeros. Reads or writes past the end fail with
// EIO, and writes can be made to fail with a chosen errno.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "disk/device_operate_interface.h"

namespace zt::test {

class MemoryDisk : public IDeviceOperateInterface {
 public:
  MemoryDisk(uint64_t totalSectors, int32_t bytesPerSector)
      : m_total(totalSectors), m_bps(bytesPerSector) {}

  uint32_t WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                        int32_t bytesPerSector) override;
  uint32_t ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                       int32_t bytesPerSector) override;

  // Direct access for building fixtures (no write is counted).
  void Poke(uint64_t sector, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> Peek(uint64_t sector) const;
  // A checksum over every stored sector, to prove nothing was written.
  uint64_t Checksum() const;

  void FailWritesWith(uint32_t err) { m_failWrites = err; }
  int WriteCalls() const { return m_writeCalls; }
  uint64_t TotalSectors() const { return m_total; }
  int32_t BytesPerSector() const { return m_bps; }

 private:
  uint64_t m_total;
  int32_t m_bps;
  std::map<uint64_t, std::vector<uint8_t>> m_sectors;
  uint32_t m_failWrites = 0;
  int m_writeCalls = 0;
};

}  // namespace zt::test
