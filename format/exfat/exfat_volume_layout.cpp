#include "format/exfat/exfat_volume_layout.h"

#include <algorithm>
#include <bit>

#include "base/layout/exfat_layout.h"

namespace zt::exfat {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
// Volumes from this size on get their FAT and cluster heap on 1 MiB
// boundaries; smaller ones would lose too much of their room to it.
constexpr uint64_t kAlignedVolumeBytes = 32 * kMiB;
constexpr uint64_t kAlignmentBytes = kMiB;

uint64_t DivideUp(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

}  // namespace

uint32_t DefaultClusterBytes(uint64_t volumeBytes, uint32_t bytesPerSector) {
  uint32_t bytes = 128 * 1024;
  if (volumeBytes <= 256 * kMiB) {
    bytes = 4 * 1024;
  } else if (volumeBytes <= 32 * 1024 * kMiB) {
    bytes = 32 * 1024;
  }
  return std::max(bytes, bytesPerSector);
}

LayoutResult ComputeVolumeLayout(const VolumeLayoutInput& in, VolumeLayout* out) {
  const uint32_t bps = in.bytesPerSector;
  if (!std::has_single_bit(bps) || bps < (1u << kMinBytesPerSectorShift) ||
      bps > (1u << kMaxBytesPerSectorShift))
    return LayoutResult::kBadSectorSize;
  const uint64_t volumeBytes = in.volumeSectors * bps;
  uint32_t spc = in.sectorsPerCluster;
  if (spc == 0) spc = DefaultClusterBytes(volumeBytes, bps) / bps;
  const uint32_t bpsShift = static_cast<uint32_t>(std::countr_zero(bps));
  if (!std::has_single_bit(spc) ||
      static_cast<uint32_t>(std::countr_zero(spc)) + bpsShift > kMaxClusterShift)
    return LayoutResult::kBadClusterSize;
  if (volumeBytes < kMinVolumeBytes) return LayoutResult::kTooSmall;

  VolumeLayout l;
  l.bytesPerSector = bps;
  l.sectorsPerCluster = spc;
  l.bytesPerSectorShift = bpsShift;
  l.sectorsPerClusterShift = static_cast<uint32_t>(std::countr_zero(spc));
  l.volumeSectors = in.volumeSectors;
  const uint64_t clusterBytes = l.ClusterBytes();

  // A boundary counted from the medium's first sector: the first sector at
  // or after s (from the volume start) whose place on the medium is a
  // multiple of the boundary.
  const uint64_t boundaryBytes =
      volumeBytes >= kAlignedVolumeBytes ? std::max(kAlignmentBytes, clusterBytes) : clusterBytes;
  const uint64_t boundary = std::max<uint64_t>(boundaryBytes / bps, 1);
  auto align = [&](uint64_t s) {
    const uint64_t onMedium = in.startSector + s;
    return DivideUp(onMedium, boundary) * boundary - in.startSector;
  };

  const uint64_t fatOffset = align(kMinFatOffset);
  if (fatOffset >= in.volumeSectors) return LayoutResult::kTooSmall;
  // The FAT's length depends on the cluster count and the count on where the
  // heap starts after the FAT; starting from the most clusters there could
  // be, each round can only shrink the count, so the FAT found first is
  // long enough for the count found last (a FAT may be longer than needed).
  uint64_t clusters = std::min<uint64_t>((in.volumeSectors - fatOffset) / spc, kMaxClusterCount);
  uint64_t fatLength = DivideUp((clusters + 2) * kFatEntrySize, bps);
  uint64_t heap = 0;
  for (int round = 0; round < 8; ++round) {
    heap = align(fatOffset + fatLength);
    if (heap >= in.volumeSectors) return LayoutResult::kTooSmall;
    clusters = std::min<uint64_t>((in.volumeSectors - heap) / spc, kMaxClusterCount);
    const uint64_t needed = DivideUp((clusters + 2) * kFatEntrySize, bps);
    if (needed <= fatLength) break;
    fatLength = needed;
  }
  if (DivideUp((clusters + 2) * kFatEntrySize, bps) > fatLength) return LayoutResult::kTooSmall;
  if (heap > UINT32_MAX) return LayoutResult::kTooLarge;

  l.fatOffset = static_cast<uint32_t>(fatOffset);
  l.fatLength = static_cast<uint32_t>(fatLength);
  l.clusterHeapOffset = static_cast<uint32_t>(heap);
  l.clusterCount = static_cast<uint32_t>(clusters);
  l.bitmapBytes = DivideUp(clusters, 8);
  l.bitmapCluster = kFirstCluster;
  l.bitmapClusters = static_cast<uint32_t>(DivideUp(l.bitmapBytes, clusterBytes));
  l.upCaseCluster = l.bitmapCluster + l.bitmapClusters;
  l.upCaseClusters = static_cast<uint32_t>(DivideUp(kUpCaseTableBytes, clusterBytes));
  l.rootCluster = l.upCaseCluster + l.upCaseClusters;
  l.usedClusters = l.bitmapClusters + l.upCaseClusters + 1;
  // The volume must hold its system clusters and room for at least one
  // file's cluster.
  if (uint64_t{l.usedClusters} >= clusters) return LayoutResult::kTooSmall;
  l.percentInUse = static_cast<uint8_t>(uint64_t{l.usedClusters} * 100 / clusters);
  *out = l;
  return LayoutResult::kOk;
}

}  // namespace zt::exfat
