/*
 * Keeps the text of the first failed transfer or flush; later failures leave it alone until Forget
 * empties it, and an empty text means none is recorded.
 */
#include "disk/transfer_failure.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace zt {

uint32_t TransferFailure::Note(const char* what, uint64_t firstSector, uint64_t sectorCount,
                               uint32_t rc) {
  if (rc == 0 || !m_text.empty()) return rc;
  // Eight sectors from 100 end at 107; a count of 0 is reported as the single first sector.
  const uint64_t last = sectorCount <= 1 ? firstSector : firstSector + sectorCount - 1;
  char range[96];
  if (last == firstSector) {
    std::snprintf(range, sizeof range, " sector %" PRIu64 " failed: ", firstSector);
  } else {
    std::snprintf(range, sizeof range, " sectors %" PRIu64 "-%" PRIu64 " failed: ", firstSector,
                  last);
  }
  m_text = std::string(what) + range + std::strerror(static_cast<int>(rc));
  return rc;
}

uint32_t TransferFailure::NoteFlush(uint32_t rc) {
  // rc comes back unchanged, so a caller can return this call's result directly.
  if (rc == 0 || !m_text.empty()) return rc;
  m_text = std::string("flushing the drive failed: ") + std::strerror(static_cast<int>(rc));
  return rc;
}

}  // namespace zt
