#include "partition/ntfs_file_system.h"

#include <cstring>

#include "base/byte_order.h"

namespace zt {

namespace {

// BPB offsets of an NTFS boot sector.
constexpr size_t kOemId = 3;               // 8 bytes "NTFS    "
constexpr size_t kBytesPerSector = 11;     // 16-bit
constexpr size_t kSectorsPerCluster = 13;  // 8-bit
constexpr size_t kTotalSectors = 40;       // 64-bit
constexpr size_t kMftCluster = 48;         // 64-bit
constexpr size_t kMftMirrorCluster = 56;   // 64-bit
constexpr size_t kFileRecordSize = 64;     // signed 8-bit: clusters, or 2^-v bytes
constexpr size_t kSignature = 510;         // 16-bit 0xAA55

}  // namespace

bool CNtfsFileSystem::IsBootSectorInvalid() const {
  return IsNtfsBootSectorInvalid(m_bootSector, m_nBytesPerSector);
}

bool CNtfsFileSystem::IsNtfsBootSectorInvalid(const uint8_t* image, int32_t bytesPerSector) {
  if (std::memcmp(image + kOemId, "NTFS    ", 8) != 0) return true;
  const uint16_t bpbSectorSize = LoadLE16(image + kBytesPerSector);
  if (bpbSectorSize == 0 || bpbSectorSize % 512 != 0) return true;
  const uint64_t total = LoadLE64(image + kTotalSectors);
  if (total == 0) return true;
  // 1 to 127 as they stand, and 0x80 for 128 sectors (64 KiB clusters on
  // 512-byte sectors, which our formatter writes and every NTFS reader
  // accepts). 0x81 and above would be read as negative and are refused.
  const uint8_t rawSpc = image[kSectorsPerCluster];
  const int spc = rawSpc == 0x80 ? 128 : static_cast<int8_t>(rawSpc);
  if (spc < 1) return true;
  const uint64_t mft = LoadLE64(image + kMftCluster);
  const uint64_t mirror = LoadLE64(image + kMftMirrorCluster);
  if (mft == 0 || mirror == 0) return true;
  // cluster x spc <= total, tested without overflowing 64 bits.
  const uint64_t maxCluster = total / static_cast<uint64_t>(spc);
  if (mft > maxCluster || mirror > maxCluster) return true;
  if (LoadLE16(image + kSignature) != 0xAA55) return true;
  if (bytesPerSector <= 0) return true;

  const int v = static_cast<int8_t>(image[kFileRecordSize]);
  uint64_t recordSectors = 0;
  if (v < 0) {
    const int shift = -v;
    // Records of 2^63 bytes or more are never 1 or 2 sectors.
    if (shift >= 63) return true;
    recordSectors = (uint64_t{1} << shift) / static_cast<uint64_t>(bytesPerSector);
  } else {
    recordSectors = static_cast<uint64_t>(v) * static_cast<uint64_t>(spc);
  }
  const uint64_t expected = bytesPerSector == 512 ? 2 : 1;
  return recordSectors != expected;
}

}  // namespace zt
