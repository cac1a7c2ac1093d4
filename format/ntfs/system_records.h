// The content of a fresh volume's MFT and root directory: the 27 system
// records ($MFT to $Reparse, with the reserved records 12 to 23), the empty
// records after them, and the root directory's index block listing the
// system files. Everything is derived from the volume layout, the format
// time and the label; nothing is read from the disk.
#pragma once

#include <cstdint>
#include <string>

#include "format/ntfs/attribute_builder.h"
#include "format/ntfs/ntfs_volume_layout.h"

namespace zt::ntfs {

struct SystemRecordInput {
  const NtfsVolumeLayout* layout = nullptr;
  uint64_t formatTime = 0;  // FILETIME of every time stamp
  std::u16string label;
};

// Writes layout.mftSize bytes of protected records into mft. Returns false
// when a record does not fit its size.
bool BuildSystemRecords(const SystemRecordInput& in, uint8_t* mft);

// The protected 4096-byte root index block, or an empty vector when the
// entries do not fit.
Bytes BuildRootIndexBlock(const SystemRecordInput& in);

// The sequence number of system record r.
uint16_t SystemRecordSequence(uint32_t r);

}  // namespace zt::ntfs
