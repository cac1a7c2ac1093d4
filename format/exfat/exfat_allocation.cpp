#include "format/exfat/exfat_allocation.h"

#include "base/byte_order.h"
#include "base/layout/exfat_layout.h"

namespace zt::exfat {
namespace {

uint64_t RoundUp(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit * unit; }

// Chains clusters first .. first + count - 1 in the FAT and ends the chain.
void Chain(uint8_t* fat, uint32_t first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t c = first + i;
    StoreLE32(fat + uint64_t{c} * kFatEntrySize, i + 1 < count ? c + 1 : kFatEndOfChain);
  }
}

}  // namespace

std::vector<uint8_t> BuildFatHead(const VolumeLayout& layout) {
  const uint64_t entries = uint64_t{kFirstCluster} + layout.usedClusters;
  std::vector<uint8_t> fat(RoundUp(entries * kFatEntrySize, layout.bytesPerSector), 0);
  StoreLE32(fat.data(), kFatMediaEntry);
  StoreLE32(fat.data() + kFatEntrySize, kFatEntry1);
  Chain(fat.data(), layout.bitmapCluster, layout.bitmapClusters);
  Chain(fat.data(), layout.upCaseCluster, layout.upCaseClusters);
  Chain(fat.data(), layout.rootCluster, 1);
  return fat;
}

std::vector<uint8_t> BuildBitmapHead(const VolumeLayout& layout) {
  // Bit n of the bitmap stands for cluster n + 2; the system clusters are
  // the first ones.
  std::vector<uint8_t> bitmap(RoundUp((layout.usedClusters + 7) / 8, layout.bytesPerSector), 0);
  for (uint32_t i = 0; i < layout.usedClusters; ++i)
    bitmap[i / 8] = static_cast<uint8_t>(bitmap[i / 8] | (1u << (i % 8)));
  return bitmap;
}

}  // namespace zt::exfat
