// Space figures of an unmounted FAT12/16/32 volume from its own structures.
//
// The layout comes from the BIOS parameter block alone, as every FAT reader
// derives it: data clusters = (total sectors - reserved - FATs - root
// directory) / sectors per cluster, and the cluster count decides the FAT
// type. On FAT32 the free count of FSInfo is taken when its signatures hold
// and the count is possible; otherwise, and always on FAT12/16, the first
// FAT is counted. Holes of an image read as zeros, that is free entries, and
// are counted without reading them. A volume whose FATs do not begin with
// the media byte of its boot sector (each copy), or whose FAT32 root
// directory cluster is free, was never written whole and gives no figures.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/fat_layout.h"
#include "base/layout/mbr_layout.h"
#include "disk/volume_space.h"

namespace zt {
namespace {

// A FAT16 or FAT32 table is read in pieces of at most this size (a
// multiple of the entry sizes).
constexpr uint64_t kFatPieceBytes = 256 * 1024;

struct FatLayout {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint64_t fatOffset = 0;  // bytes from the volume start
  uint64_t fatBytes = 0;   // one FAT
  uint64_t clusters = 0;
  int bits = 0;  // 12, 16 or 32
  uint32_t fsInfoSector = 0;
  uint32_t fats = 0;
  uint8_t media = 0;
  uint32_t rootCluster = 0;  // FAT32
};

bool ParseLayout(const uint8_t* b, uint64_t volumeLength, FatLayout* out) {
  if (!HasBootSignature(b)) return false;
  const uint32_t bps = LoadLE16(b + fat::kBytesPerSectorOffset);
  const uint32_t spc = b[fat::kSectorsPerClusterOffset];
  const uint32_t reserved = LoadLE16(b + fat::kReservedSectorsOffset);
  const uint32_t fats = b[fat::kFatCountOffset];
  const uint32_t rootEntries = LoadLE16(b + fat::kRootEntriesOffset);
  if (!std::has_single_bit(bps) || bps < 512 || bps > 4096) return false;
  if (!std::has_single_bit(spc) || spc > 128 || reserved == 0 || fats == 0 || fats > 4)
    return false;
  const uint64_t total16 = LoadLE16(b + fat::kTotalSectors16Offset);
  const uint64_t total = total16 != 0 ? total16 : LoadLE32(b + fat::kTotalSectors32Offset);
  const uint64_t fat16 = LoadLE16(b + fat::kFatSectors16Offset);
  const uint64_t fatSectors = fat16 != 0 ? fat16 : LoadLE32(b + fat::kFat32FatSectorsOffset);
  if (total == 0 || fatSectors == 0) return false;
  // The file system may be shorter than its partition, never longer.
  if (total > volumeLength / bps) return false;
  const uint64_t rootSectors = (uint64_t{rootEntries} * 32 + bps - 1) / bps;
  const uint64_t dataStart = reserved + uint64_t{fats} * fatSectors + rootSectors;
  if (dataStart >= total) return false;
  const uint64_t clusters = (total - dataStart) / spc;
  if (clusters == 0 || clusters > fat::kFat32MaxClusters) return false;
  // FAT32 keeps its FAT size in the 32-bit field and its root directory in
  // clusters. Its type comes from that form, as the Linux driver and mtools
  // read it, so a FAT32 volume with few clusters (mkfs.fat makes them) is
  // still FAT32; FAT12 and FAT16 differ by the cluster count alone.
  const bool fat32 = fat16 == 0;
  if (fat32 != (rootEntries == 0)) return false;
  if (!fat32 && clusters > fat::kFat16MaxClusters) return false;
  const int bits = fat32 ? 32 : clusters <= fat::kFat12MaxClusters ? 12 : 16;
  // The FAT must reach the last cluster's entry (clusters + 2 entries).
  if ((clusters + 2) * static_cast<uint64_t>(bits) > fatSectors * bps * 8) return false;
  out->bytesPerSector = bps;
  out->sectorsPerCluster = spc;
  out->fatOffset = uint64_t{reserved} * bps;
  out->fatBytes = fatSectors * bps;
  out->clusters = clusters;
  out->bits = bits;
  out->fats = fats;
  out->media = b[fat::kMediaOffset];
  out->rootCluster = bits == 32 ? LoadLE32(b + fat::kFat32RootClusterOffset) : 0;
  if (bits == 32 && (out->rootCluster < 2 || out->rootCluster >= clusters + 2)) return false;
  out->fsInfoSector = bits == 32 ? LoadLE16(b + fat::kFat32FsInfoSectorOffset) : 0;
  if (bits == 32 && (out->fsInfoSector == 0 || out->fsInfoSector >= reserved)) {
    out->fsInfoSector = 0;  // no usable FSInfo: the FAT is counted
  }
  return true;
}

// Free count of a FAT32 FSInfo sector, or false when the sector does not
// carry a usable one. The root directory takes at least one cluster, so a
// count of every cluster is as impossible as one past the end.
bool FsInfoFreeCount(const VolumeBytes& volume, const FatLayout& layout, uint64_t* free) {
  if (layout.fsInfoSector == 0) return false;
  std::vector<uint8_t> s(layout.bytesPerSector);
  if (!volume.Read(uint64_t{layout.fsInfoSector} * layout.bytesPerSector, s.data(), s.size()))
    return false;
  if (LoadLE32(&s[fat::kFsInfoLeadSigOffset]) != fat::kFsInfoLeadSig ||
      LoadLE32(&s[fat::kFsInfoStructSigOffset]) != fat::kFsInfoStructSig ||
      LoadLE32(&s[fat::kFsInfoTrailSigOffset]) != fat::kFsInfoTrailSig) {
    return false;
  }
  const uint32_t count = LoadLE32(&s[fat::kFsInfoFreeCountOffset]);
  if (count == fat::kFsInfoUnknown || count >= layout.clusters) return false;
  *free = count;
  return true;
}

// Free (zero) entries of a FAT12 table held whole in bytes, among entries
// [first, first + count).
uint64_t CountFreeFat12(const uint8_t* bytes, uint64_t first, uint64_t count) {
  uint64_t free = 0;
  for (uint64_t e = first; e < first + count; ++e) {
    const uint32_t pair = LoadLE16(bytes + (e * 3) / 2);
    const uint32_t v = (e & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
    if (v == 0) ++free;
  }
  return free;
}

// Free entries among count FAT16 or FAT32 entries at bytes; a loop the
// compiler can vectorise, since a large FAT is counted entry by entry.
uint64_t CountFreeWide(const uint8_t* bytes, int bits, uint64_t count) {
  uint64_t free = 0;
  if (bits == 16) {
    for (uint64_t i = 0; i < count; ++i) free += LoadLE16(bytes + 2 * i) == 0 ? 1 : 0;
  } else {
    for (uint64_t i = 0; i < count; ++i)
      free += (LoadLE32(bytes + 4 * i) & 0x0FFFFFFF) == 0 ? 1 : 0;
  }
  return free;
}

// Counts the free entries of clusters 2 .. clusters + 1 of the first FAT.
bool CountFat(const VolumeBytes& volume, const FatLayout& layout, uint64_t* free) {
  const uint64_t lastEntry = layout.clusters + 2;  // one past the last cluster's entry
  if (layout.bits == 12) {
    // At most 4086 entries, about 6 KiB: read whole.
    const uint64_t bytes = (lastEntry * 3 + 1) / 2;
    if (bytes > layout.fatBytes) return false;
    std::vector<uint8_t> fat(static_cast<size_t>(bytes) + 1);
    if (!volume.Read(layout.fatOffset, fat.data(), static_cast<size_t>(bytes))) return false;
    *free = CountFreeFat12(fat.data(), 2, layout.clusters);
    return true;
  }
  const uint64_t entryBytes = static_cast<uint64_t>(layout.bits) / 8;
  const uint64_t usedBytes = lastEntry * entryBytes;
  if (usedBytes > layout.fatBytes) return false;
  // Entries 0 and 1 (media descriptor and end marker) are not clusters.
  uint8_t head[8];
  if (!volume.Read(layout.fatOffset, head, sizeof head)) return false;
  const uint64_t headFree = CountFreeWide(head, layout.bits, 2);
  // Not value-initialised: every byte counted is read first.
  const size_t pieceBytes = static_cast<size_t>(std::min(kFatPieceBytes, usedBytes));
  std::unique_ptr<uint8_t[]> piece(new uint8_t[pieceBytes]);
  uint64_t counted = 0;
  uint64_t pos = 0;
  while (pos < usedBytes) {
    const uint64_t left = usedBytes - pos;
    // Holes begin and end on sector boundaries, so they hold whole entries.
    const uint64_t hole = volume.HoleBytesAt(layout.fatOffset + pos, left) / entryBytes;
    if (hole > 0) {
      counted += hole;
      pos += hole * entryBytes;
      continue;
    }
    uint64_t n = std::min<uint64_t>(volume.DataBytesAt(layout.fatOffset + pos, left), pieceBytes);
    n = std::max(n / entryBytes, uint64_t{1}) * entryBytes;
    if (!volume.Read(layout.fatOffset + pos, piece.get(), static_cast<size_t>(n))) return false;
    counted += CountFreeWide(piece.get(), layout.bits, n / entryBytes);
    pos += n;
  }
  *free = counted - headFree;
  return true;
}

// Entry 0 of every FAT copy holds the boot sector's media byte with all
// higher bits set; on FAT32 the root directory's cluster is not free.
bool FatsBeginWell(const VolumeBytes& volume, const FatLayout& layout) {
  const uint8_t media = layout.media;
  if (media != 0xF0 && media < 0xF8) return false;
  for (uint32_t copy = 0; copy < layout.fats; ++copy) {
    uint8_t head[4];
    if (!volume.Read(layout.fatOffset + copy * layout.fatBytes, head, sizeof head)) return false;
    bool ok = false;
    if (layout.bits == 12) {
      ok = head[0] == media && (head[1] & 0x0F) == 0x0F;
    } else if (layout.bits == 16) {
      ok = LoadLE16(head) == (0xFF00u | media);
    } else {
      ok = (LoadLE32(head) & 0x0FFFFFFF) == (0x0FFFFF00u | media);
    }
    if (!ok) return false;
  }
  if (layout.bits == 32) {
    uint8_t entry[4];
    if (!volume.Read(layout.fatOffset + uint64_t{layout.rootCluster} * 4, entry, sizeof entry))
      return false;
    if ((LoadLE32(entry) & 0x0FFFFFFF) == 0) return false;
  }
  return true;
}

}  // namespace

bool ReadFatVolumeSpace(const VolumeBytes& volume, VolumeSpace* out) {
  uint8_t boot[512];
  if (!volume.Read(0, boot, sizeof boot)) return false;
  FatLayout layout;
  if (!ParseLayout(boot, volume.Length(), &layout)) return false;
  if (!FatsBeginWell(volume, layout)) return false;
  uint64_t free = 0;
  if (!FsInfoFreeCount(volume, layout, &free) && !CountFat(volume, layout, &free)) return false;
  const uint64_t clusterBytes = uint64_t{layout.sectorsPerCluster} * layout.bytesPerSector;
  out->totalBytes = layout.clusters * clusterBytes;
  out->freeBytes = free * clusterBytes;
  return true;
}

}  // namespace zt
