/*
 * Stores sectors sparsely in an ordered map, so a huge disk costs only what was written to it.
 * Reads and Poke both go through Peek, which supplies zeros for absent sectors, while writes
 * replace whole sectors.
 */
#include "tests/support/memory_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zt::test {

uint32_t MemoryDisk::WriteSectors(const void* buffer, uint64_t firstSector, int32_t sectorCount,
                                  int32_t bytesPerSector) {
  ++m_writeCalls;
  if (m_failWrites != 0) return m_failWrites;
  if (bytesPerSector != m_bps || sectorCount < 0) return EINVAL;
  // With 100 sectors in total, two from sector 98 fit, while three give 101 and fail.
  if (firstSector + static_cast<uint64_t>(sectorCount) > m_total) return EIO;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int32_t i = 0; i < sectorCount; ++i) {
    m_sectors[firstSector + i].assign(p + static_cast<size_t>(i) * m_bps,
                                      p + static_cast<size_t>(i + 1) * m_bps);
  }
  return 0;
}

uint32_t MemoryDisk::ReadSectors(void* buffer, uint64_t firstSector, int32_t sectorCount,
                                 int32_t bytesPerSector) {
  if (bytesPerSector != m_bps || sectorCount < 0) return EINVAL;
  if (firstSector + static_cast<uint64_t>(sectorCount) > m_total) return EIO;
  auto* p = static_cast<uint8_t*>(buffer);
  for (int32_t i = 0; i < sectorCount; ++i) {
    std::vector<uint8_t> s = Peek(firstSector + i);
    std::memcpy(p + static_cast<size_t>(i) * m_bps, s.data(), m_bps);
  }
  return 0;
}

void MemoryDisk::Poke(uint64_t sector, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> s = Peek(sector);
  // Only the leading bytes change: a shorter input keeps the rest of the sector, and a longer one
  // is cut at the sector's end.
  std::memcpy(s.data(), bytes.data(), std::min(bytes.size(), s.size()));
  m_sectors[sector] = s;
}

std::vector<uint8_t> MemoryDisk::Peek(uint64_t sector) const {
  // Uses find rather than operator[] so that reading adds no entry, which would change Checksum.
  auto it = m_sectors.find(sector);
  if (it == m_sectors.end()) return std::vector<uint8_t>(static_cast<size_t>(m_bps), 0);
  return it->second;
}

uint64_t MemoryDisk::Checksum() const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over (sector, bytes)
  // The map iterates by sector number, so write order does not matter; a stored all-zero sector
  // still counts.
  for (const auto& [n, bytes] : m_sectors) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((n >> (8 * i)) & 0xFF)) * 1099511628211ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  return h;
}

}  // namespace zt::test
