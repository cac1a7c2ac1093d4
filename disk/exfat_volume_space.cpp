// Space figures of an unmounted exFAT volume from its own structures.
//
// The main boot region must hold together: "EXFAT   " with its zero field
// and signature, a boot checksum sector that repeats the checksum of the
// first 11 sectors, and a layout whose FAT and cluster heap lie inside the
// volume in that order. The root directory is found through the FAT from
// the boot sector's root cluster; its allocation bitmap entry (the active
// one of two on a volume with two) gives the bitmap, one bit per cluster,
// set for a cluster in use, whose clusters are followed through the FAT
// too. Every chain must stay inside the cluster heap and end; the bitmap
// must be one bit per cluster (its stated length and its chain) and must
// mark its own first cluster and the root directory's as used, which a
// volume left half-written does not. Any doubt ends the reading without
// figures. Holes of an image count as clear bits without being read.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/exfat_layout.h"
#include "disk/volume_space.h"

namespace zt {
namespace {

// Bitmap bytes read per request.
constexpr uint64_t kBitmapPieceBytes = 256 * 1024;
// A root directory longer than this many clusters is not looked through
// (a fresh one has one, a full one a few).
constexpr uint32_t kMaxRootClusters = 4096;

struct ExfatLayout {
  uint32_t bytesPerSector = 0;
  uint64_t clusterBytes = 0;
  uint64_t fatOffset = 0;  // bytes from the volume start
  uint64_t heapOffset = 0;
  uint32_t clusters = 0;
  uint32_t rootCluster = 0;
  uint32_t activeFat = 0;  // 0 or 1
  uint64_t fatBytes = 0;   // one FAT

  bool IsCluster(uint64_t c) const { return c >= 2 && c < uint64_t{clusters} + 2; }
  uint64_t ClusterOffset(uint32_t c) const { return heapOffset + uint64_t{c - 2} * clusterBytes; }
};

bool ParseBoot(const uint8_t* b, uint64_t volumeLength, ExfatLayout* out) {
  using namespace exfat;
  if (std::memcmp(b + boot::kFileSystemName, boot::kName, boot::kNameSize) != 0) return false;
  if (b[boot::kBootSignature] != 0x55 || b[boot::kBootSignature + 1] != 0xAA) return false;
  for (uint32_t i = 0; i < boot::kMustBeZeroSize; ++i)
    if (b[boot::kMustBeZero + i] != 0) return false;
  const uint32_t bpsShift = b[boot::kBytesPerSectorShift];
  const uint32_t spcShift = b[boot::kSectorsPerClusterShift];
  if (bpsShift < kMinBytesPerSectorShift || bpsShift > kMaxBytesPerSectorShift) return false;
  if (spcShift > kMaxClusterShift - bpsShift) return false;
  const uint32_t fats = b[boot::kNumberOfFats];
  if (fats != 1 && fats != 2) return false;
  const uint64_t bps = uint64_t{1} << bpsShift;
  const uint64_t spc = uint64_t{1} << spcShift;
  const uint64_t length = LoadLE64(b + boot::kVolumeLength);
  const uint64_t fatOffset = LoadLE32(b + boot::kFatOffset);
  const uint64_t fatLength = LoadLE32(b + boot::kFatLength);
  const uint64_t heap = LoadLE32(b + boot::kClusterHeapOffset);
  const uint64_t clusters = LoadLE32(b + boot::kClusterCount);
  const uint32_t root = LoadLE32(b + boot::kRootCluster);
  // The file system may be shorter than its partition, never longer.
  if (length < kMinVolumeBytes / bps || length > volumeLength / bps) return false;
  if (fatOffset < kMinFatOffset || fatLength == 0 || clusters == 0 || clusters > kMaxClusterCount)
    return false;
  if ((clusters + 2) * kFatEntrySize > fatLength * bps) return false;
  if (fatOffset + fatLength * fats > heap) return false;
  if (heap + clusters * spc > length) return false;
  out->bytesPerSector = static_cast<uint32_t>(bps);
  out->clusterBytes = spc * bps;
  out->fatBytes = fatLength * bps;
  out->fatOffset = fatOffset * bps;
  out->heapOffset = heap * bps;
  out->clusters = static_cast<uint32_t>(clusters);
  out->rootCluster = root;
  out->activeFat = fats == 2 ? (LoadLE16(b + boot::kVolumeFlags) & 1u) : 0;
  return out->IsCluster(root);
}

// The main boot region's checksum sector repeats the checksum of its first
// 11 sectors.
bool BootChecksumHolds(const VolumeBytes& volume, const ExfatLayout& layout) {
  const uint32_t bps = layout.bytesPerSector;
  std::vector<uint8_t> region(uint64_t{exfat::kBootRegionSectors} * bps);
  if (!volume.Read(0, region.data(), region.size())) return false;
  const uint32_t sum = exfat::BootChecksum(region.data(), bps);
  const uint8_t* sector = region.data() + uint64_t{exfat::kChecksumSector} * bps;
  for (uint32_t i = 0; i < bps; i += 4)
    if (LoadLE32(sector + i) != sum) return false;
  return true;
}

// FAT entries of the active FAT, read a block at a time: a long chain
// (the bitmap of a volume of small clusters) takes one read per block of
// entries rather than one per entry.
class FatReader {
 public:
  FatReader(const VolumeBytes& volume, const ExfatLayout& layout)
      : m_volume(volume), m_layout(layout) {}

  bool Entry(uint32_t c, uint32_t* next) {
    const uint64_t at = uint64_t{c} * exfat::kFatEntrySize;
    const uint64_t block = at / kBlockBytes;
    if (block != m_block) {
      const uint64_t start = block * kBlockBytes;
      const uint64_t bytes = std::min<uint64_t>(kBlockBytes, m_layout.fatBytes - start);
      const uint64_t base = m_layout.fatOffset + m_layout.activeFat * m_layout.fatBytes;
      if (start >= m_layout.fatBytes || !m_volume.Read(base + start, m_data, bytes)) return false;
      m_block = block;
      m_blockBytes = bytes;
    }
    const uint64_t within = at % kBlockBytes;
    if (within + exfat::kFatEntrySize > m_blockBytes) return false;
    *next = LoadLE32(m_data + within);
    return true;
  }

 private:
  static constexpr uint64_t kBlockBytes = 4096;
  const VolumeBytes& m_volume;
  const ExfatLayout& m_layout;
  uint64_t m_block = UINT64_MAX;
  uint64_t m_blockBytes = 0;
  uint8_t m_data[kBlockBytes] = {};
};

// The clusters of the chain from first, at most limit of them; false when
// the chain leaves the heap, is longer than limit or cannot be read.
bool FollowChain(const VolumeBytes& volume, const ExfatLayout& layout, uint32_t first,
                 uint64_t limit, std::vector<uint32_t>* chain) {
  chain->clear();
  FatReader fat(volume, layout);
  uint32_t c = first;
  while (true) {
    if (!layout.IsCluster(c) || chain->size() >= limit) return false;
    chain->push_back(c);
    uint32_t next = 0;
    if (!fat.Entry(c, &next)) return false;
    if (next == exfat::kFatEndOfChain) return true;
    c = next;
  }
}

struct BitmapPlace {
  uint32_t firstCluster = 0;
  uint64_t bytes = 0;
};

// The active allocation bitmap's entry in the root directory.
bool FindBitmap(const VolumeBytes& volume, const ExfatLayout& layout, BitmapPlace* out) {
  std::vector<uint32_t> chain;
  if (!FollowChain(volume, layout, layout.rootCluster, kMaxRootClusters, &chain)) return false;
  std::vector<uint8_t> cluster(static_cast<size_t>(layout.clusterBytes));
  for (uint32_t c : chain) {
    if (!volume.Read(layout.ClusterOffset(c), cluster.data(), cluster.size())) return false;
    for (size_t i = 0; i + exfat::kDirEntrySize <= cluster.size(); i += exfat::kDirEntrySize) {
      const uint8_t* e = cluster.data() + i;
      const uint8_t type = e[exfat::entry::kType];
      if (type == exfat::kEntryEndOfDirectory) return false;
      if (type != exfat::kEntryAllocationBitmap) continue;
      if ((e[exfat::entry::kBitmapFlags] & 1u) != layout.activeFat) continue;
      out->firstCluster = LoadLE32(e + exfat::entry::kFirstCluster);
      out->bytes = LoadLE64(e + exfat::entry::kDataLength);
      return true;
    }
  }
  return false;
}

bool BitSet(const std::vector<uint8_t>& piece, uint64_t bit) {
  return (piece[bit / 8] >> (bit % 8) & 1u) != 0;
}

uint64_t CountSetBits(const uint8_t* p, uint64_t bits) {
  uint64_t n = 0;
  const uint64_t whole = bits / 8;
  uint64_t i = 0;
  for (; i + 8 <= whole; i += 8) n += static_cast<uint64_t>(std::popcount(LoadLE64(p + i)));
  for (; i < whole; ++i) n += static_cast<uint64_t>(std::popcount(p[i]));
  if (bits % 8 != 0) {
    const auto mask = static_cast<uint8_t>((1u << (bits % 8)) - 1);
    n += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>(p[whole] & mask)));
  }
  return n;
}

// Counts the set bits among the first layout.clusters bits of the bitmap
// and checks that the bitmap's own first cluster and the root directory's
// are marked.
bool CountUsed(const VolumeBytes& volume, const ExfatLayout& layout, const BitmapPlace& bitmap,
               uint64_t* used) {
  // The bitmap is exactly one bit per cluster, rounded up to whole bytes;
  // its chain then has a known length, which also bounds a chain that
  // loops.
  const uint64_t bytes = (uint64_t{layout.clusters} + 7) / 8;
  if (bitmap.bytes != bytes) return false;
  const uint64_t clustersNeeded = (bytes + layout.clusterBytes - 1) / layout.clusterBytes;
  std::vector<uint32_t> chain;
  if (!FollowChain(volume, layout, bitmap.firstCluster, clustersNeeded, &chain) ||
      chain.size() != clustersNeeded)
    return false;
  // The bits of the bitmap's first cluster and of the root's first cluster.
  const uint64_t marks[] = {uint64_t{bitmap.firstCluster} - 2, uint64_t{layout.rootCluster} - 2};
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(kBitmapPieceBytes, layout.clusterBytes)));
  uint64_t n = 0;
  uint64_t marked = 0;
  for (uint64_t at = 0; at < bytes;) {
    // at lies in the chain's cluster at / clusterBytes; a run of clusters
    // that follow each other on the volume is read as one.
    const uint64_t index = at / layout.clusterBytes;
    uint64_t runEnd = index + 1;
    while (runEnd < chain.size() && chain[runEnd] == chain[runEnd - 1] + 1) ++runEnd;
    const uint64_t within = at % layout.clusterBytes;
    const uint64_t disk = layout.ClusterOffset(chain[index]) + within;
    uint64_t step = std::min(bytes - at, (runEnd - index) * layout.clusterBytes - within);
    const uint64_t hole = volume.HoleBytesAt(disk, step);
    if (hole > 0) {
      at += hole;
      continue;
    }
    step = std::min({step, volume.DataBytesAt(disk, step), uint64_t{piece.size()}});
    if (step == 0 || !volume.Read(disk, piece.data(), static_cast<size_t>(step))) return false;
    const uint64_t bits = std::min(step * 8, uint64_t{layout.clusters} - at * 8);
    n += CountSetBits(piece.data(), bits);
    for (uint64_t m : marks)
      if (m >= at * 8 && m < at * 8 + bits && BitSet(piece, m - at * 8)) ++marked;
    at += step;
  }
  if (marked != 2) return false;
  *used = n;
  return true;
}

}  // namespace

bool ReadExfatVolumeSpace(const VolumeBytes& volume, VolumeSpace* out) {
  uint8_t boot[512];
  if (!volume.Read(0, boot, sizeof boot)) return false;
  ExfatLayout layout;
  if (!ParseBoot(boot, volume.Length(), &layout)) return false;
  if (!BootChecksumHolds(volume, layout)) return false;
  BitmapPlace bitmap;
  if (!FindBitmap(volume, layout, &bitmap)) return false;
  uint64_t used = 0;
  if (!CountUsed(volume, layout, bitmap, &used) || used > layout.clusters) return false;
  out->totalBytes = uint64_t{layout.clusters} * layout.clusterBytes;
  out->freeBytes = (uint64_t{layout.clusters} - used) * layout.clusterBytes;
  return true;
}

}  // namespace zt
