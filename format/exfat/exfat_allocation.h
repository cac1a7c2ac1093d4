// How a new exFAT volume records its system clusters (allocation bitmap,
// up-case table, root directory) as allocated: one FAT chain for each, after
// the two reserved FAT entries, and their bits set at the start of the
// allocation bitmap. Only the first sectors of the FAT and of the bitmap
// hold anything; the rest of both is zeros.
#pragma once

#include <cstdint>
#include <vector>

#include "format/exfat/exfat_volume_layout.h"

namespace zt::exfat {

// The FAT's first entries up to the last system cluster's, padded with zeros
// to whole sectors.
std::vector<uint8_t> BuildFatHead(const VolumeLayout& layout);

// The allocation bitmap's first bytes up to the last system cluster's bit,
// padded with zeros to whole sectors.
std::vector<uint8_t> BuildBitmapHead(const VolumeLayout& layout);

}  // namespace zt::exfat
