#include "partition/ntfs_file_system.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/mbr_layout.h"
#include "base/layout/ntfs_layout.h"

namespace zt {

namespace boot = ntfs::boot;

bool CNtfsFileSystem::IsBootSectorInvalid() const {
  return IsNtfsBootSectorInvalid(GetBootSectorImage(), m_nBytesPerSector);
}

bool CNtfsFileSystem::IsNtfsBootSectorInvalid(const uint8_t* image, int32_t bytesPerSector) {
  if (std::memcmp(image + boot::kOemId, boot::kOemName, boot::kOemIdSize) != 0) return true;
  const uint16_t bpbSectorSize = LoadLE16(image + boot::kBytesPerSector);
  if (bpbSectorSize == 0 || bpbSectorSize % 512 != 0) return true;
  const uint64_t total = LoadLE64(image + boot::kTotalSectors);
  if (total == 0) return true;
  // 1 to 127 as they stand, and 0x80 for 128 sectors (64 KiB clusters on
  // 512-byte sectors, which our formatter writes and every NTFS reader
  // accepts). 0x81 and above would be read as negative and are refused.
  const uint8_t rawSpc = image[boot::kSectorsPerCluster];
  const int spc = rawSpc == boot::kSectorsPerCluster128 ? 128 : static_cast<int8_t>(rawSpc);
  if (spc < 1) return true;
  const uint64_t mft = LoadLE64(image + boot::kMftLcn);
  const uint64_t mirror = LoadLE64(image + boot::kMftMirrLcn);
  if (mft == 0 || mirror == 0) return true;
  // cluster x spc <= total, tested without overflowing 64 bits.
  const uint64_t maxCluster = total / static_cast<uint64_t>(spc);
  if (mft > maxCluster || mirror > maxCluster) return true;
  if (!HasBootSignature(image)) return true;
  if (bytesPerSector <= 0) return true;

  // The byte is signed on disk: a negative value is a power of two in bytes.
  // NOLINTNEXTLINE(bugprone-signed-char-misuse)
  const int v = static_cast<int8_t>(image[boot::kClustersPerMftRecord]);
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
