/*
 * Sorts a drive by the first test that matches its leading bytes. ClassifyDisk only fetches those
 * bytes and hands them on with the outcome of the read; ClassifyProbeBuffer decides from memory
 * alone, so both give the same answer for the same bytes.
 */
#include "disk/disk_classify.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/layout/mbr_layout.h"
#include "base/layout/mbr_sector.h"
#include "disk/disk_type.h"
#include "disk/platform/fd_transfer.h"

namespace zt {

int32_t ClassifyDisk(int fd, int32_t bytesPerSector, uint8_t probe[kProbeBytes]) {
  // Cleared first, so a failed read leaves nothing of an earlier drive in the caller's buffer.
  std::memset(probe, 0, kProbeBytes);
  const bool ok = ReadAt(fd, probe, kProbeBytes, 0) == 0;
  return ClassifyProbeBuffer(probe, bytesPerSector, ok);
}

int32_t ClassifyProbeBuffer(const uint8_t probe[kProbeBytes], int32_t bytesPerSector, bool readOk) {
  if (!readOk) return kDiskTypeUnknown;
  for (size_t slot = 0; slot < kMbrSlotCount; ++slot) {
    if (probe[kMbrTableOffset + slot * kMbrSlotSize + kMbrSlotTypeOffset] == kMbrTypeDynamic)
      return kDiskTypeDynamic;
  }
  if (probe[kMbrTableOffset + kMbrSlotTypeOffset] == kMbrTypeGptProtective) return kDiskTypeGpt;
  // Sector 1 starts at byte bytesPerSector: 512 and 4096 fit, while 8192 would compare past the
  // buffer, so the test is skipped.
  if (bytesPerSector > 0 &&
      static_cast<size_t>(bytesPerSector) + sizeof(kGptHeaderSignature) <= kProbeBytes &&
      std::memcmp(probe + bytesPerSector, kGptHeaderSignature, sizeof(kGptHeaderSignature)) == 0)
    return kDiskTypeGpt;
  if (LoadLE32(probe + kMbrDiskSignatureOffset) == 0) return kDiskTypeUninitialized;
  if (HasBootSignature(probe)) return kDiskTypeMbr;
  return kDiskTypeUnknown;
}

bool IsPartitionTableEmpty(const uint8_t* sector0) {
  for (size_t i = kMbrTableOffset; i < kMbrBootSignatureOffset; ++i) {
    if (sector0[i] != 0) return false;
  }
  return true;
}

}  // namespace zt
