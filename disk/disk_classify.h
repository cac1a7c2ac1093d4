// Sorts a drive into the disk types of disk_type.h from its first 8192
// bytes: dynamic (a 0x42 slot), GPT (0xEE in slot 1 or "EFI PART" at the
// start of sector 1), uninitialised (disk signature 0), MBR (0x55 0xAA), or
// not recognised. The order of the tests decides: a dynamic disk with a zero
// signature is dynamic, and a zero signature wins over a boot signature.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt {

constexpr size_t kProbeBytes = 8192;

// Reads the first kProbeBytes of the drive on fd into probe and classifies
// them; a failed read (a drive smaller than that included) is type 6.
int32_t ClassifyDisk(int fd, int32_t bytesPerSector, uint8_t probe[kProbeBytes]);

// The same on bytes already read; readOk false gives type 6.
int32_t ClassifyProbeBuffer(const uint8_t probe[kProbeBytes], int32_t bytesPerSector, bool readOk);

// True when bytes 446..509 (the four table slots) are all zero.
bool IsPartitionTableEmpty(const uint8_t* sector0);

}  // namespace zt
