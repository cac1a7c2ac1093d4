// The first cluster of a new exFAT volume's root directory: the volume label
// entry (only for a named volume), the allocation bitmap entry and the
// up-case table entry, then end-of-directory entries (zeros) to the end of
// the cluster.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/exfat/exfat_volume_layout.h"

namespace zt::exfat {

// The directory's entries padded with zeros to whole sectors (the rest of
// the cluster is zero and is not part of the result). label holds at most 11
// units.
std::vector<uint8_t> BuildRootDirectory(const VolumeLayout& layout, const std::u16string& label,
                                        uint32_t upCaseChecksum);

}  // namespace zt::exfat
