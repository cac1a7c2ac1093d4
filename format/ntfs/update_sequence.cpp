/*
 * Converts a block in place between its plain and protected forms. Both directions first pass the
 * same header check, so a header that does not fit is refused before any byte changes.
 */
#include "format/ntfs/update_sequence.h"

#include "base/byte_order.h"
#include "base/layout/ntfs_layout.h"

namespace zt::ntfs {
namespace {

// The array must lie inside the block and name exactly one word per stride.
bool ArrayFits(const uint8_t* block, uint32_t size, uint32_t* offset, uint32_t* count) {
  *offset = LoadLE16(block + rec::kUsaOffset);
  *count = LoadLE16(block + rec::kUsaCount);
  if (size == 0 || size % kFixupStride != 0) return false;
  // One word per stride plus the sequence number: a 1024-byte record needs a count of 3, a
  // 4096-byte block 9.
  if (*count != size / kFixupStride + 1) return false;
  return *offset + 2u * *count <= size;
}

}  // namespace

bool ApplyUpdateSequence(uint8_t* block, uint32_t size, uint16_t sequenceNumber) {
  uint32_t offset, count;
  if (!ArrayFits(block, size, &offset, &count)) return false;
  StoreLE16(block + offset, sequenceNumber);
  for (uint32_t i = 1; i < count; ++i) {
    uint8_t* end = block + i * kFixupStride - 2;
    // The word must be saved before the stamp overwrites it.
    StoreLE16(block + offset + 2 * i, LoadLE16(end));
    StoreLE16(end, sequenceNumber);
  }
  return true;
}

bool RemoveUpdateSequence(uint8_t* block, uint32_t size) {
  uint32_t offset, count;
  if (!ArrayFits(block, size, &offset, &count)) return false;
  const uint16_t sequenceNumber = LoadLE16(block + offset);
  for (uint32_t i = 1; i < count; ++i) {
    if (LoadLE16(block + i * kFixupStride - 2) != sequenceNumber) return false;
  }
  // Restoring waits until every stride end has matched, so a mismatch leaves the block untouched.
  for (uint32_t i = 1; i < count; ++i) {
    StoreLE16(block + i * kFixupStride - 2, LoadLE16(block + offset + 2 * i));
  }
  return true;
}

}  // namespace zt::ntfs
