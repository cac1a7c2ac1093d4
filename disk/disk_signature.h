// Fresh disk signatures and the initialisation of a blank drive.
//
// A blank drive gets an empty MBR: its boot code area (bytes 0..439) is
// kept, the signature goes to byte 440, bytes 444..445 and the four table
// slots become zero and the sector ends in 0x55 0xAA. Nothing else of the
// drive is touched.
#pragma once

#include <cstdint>

#include "disk/drive_spec.h"

namespace zt {

// A signature from 4096 to 268439551. Each call bumps a process-wide counter
// and seeds the C library generator with (time in seconds + counter), so two
// drives initialised in the same second still get different seeds.
uint32_t MakeDiskSignature();

// Writes the empty MBR with this signature to the drive and flushes it
// (false for no drive, one with an empty path). A block device is opened
// exclusively, so a drive any of whose partitions is mounted or otherwise
// claimed is refused.
bool InitializeDisk(const DriveSpec& drive, uint32_t signature);

// The sector-0 rewrite itself, on a buffer of at least 512 bytes.
void BuildEmptyMbr(uint8_t* sector0, uint32_t signature);

}  // namespace zt
