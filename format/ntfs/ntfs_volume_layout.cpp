/*
 * Turns a partition's sector count, sector size and cluster size into sizes and cluster positions
 * for the metadata files, without writing to the volume. Compute runs the steps in a fixed order,
 * since each one reads members that earlier ones set: geometry, then the MFT and bitmap sizes,
 * then the two placements. The volume bitmap doubles as the working map: FindFreeRun searches it
 * for room, and the first group is marked there before the second is placed. The first step that
 * fails ends the run with its code and leaves the members partly filled.
 */
#include "format/ntfs/ntfs_volume_layout.h"

#include <algorithm>
#include <bit>

#include "base/error_table.h"
#include "base/layout/ntfs_layout.h"
#include "format/ntfs/attribute_builder.h"

namespace zt::ntfs {
namespace {

constexpr uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Bytes of a bitmap for n bits: whole bytes, padded to a multiple of 8.
constexpr uint64_t BitmapBytes(uint64_t bits) { return RoundUp(((bits + 7) & ~7ull) / 8, 8); }

constexpr uint64_t kMinBootSize = 8192;
// Records 16 to 23 are left out, so this list does not mark them in the MFT bitmap. It has to
// agree with the in-use flags that the record headers get in system_records.cpp.
constexpr uint32_t kInitialRecordsInUse[] = {0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                             10, 11, 12, 13, 14, 15, 24, 25, 26};
// Where the second group may start, as fractions of the volume, in order.
constexpr double kSecondGroupStarts[] = {0.5, 0.375, 0.25, 0.125, 0.05};

}  // namespace

// The steps are in sectors, not bytes. Above 409600 sectors the log takes a 200th of the volume in
// whole clusters, with 2 MiB as the floor: 2097152 sectors of 512 bytes with 4096-byte clusters
// give 5368709 bytes, cut to 1310 clusters or 5365760 bytes.
uint64_t NtfsVolumeLayout::LogSize(uint64_t t, uint32_t bytesPerSector, uint32_t clusterSize) {
  uint64_t size;
  if (t <= 4096)
    size = 256 * 1024;
  else if (t <= 8192)
    size = 512 * 1024;
  else if (t <= 409600)
    size = 2 * 1024 * 1024;
  else if (t <= 25165824)
    size =
        std::max<uint64_t>(t * bytesPerSector / 200 / clusterSize * clusterSize, 2 * 1024 * 1024);
  else
    size = 64 * 1024 * 1024;
  return RoundUp(size, clusterSize);
}

// A 4096-byte record in 512-byte clusters gives 8; a 1024-byte record in 4096-byte clusters gives
// -10, as 2 to the power 10 is 1024. In the second case out is written before the power-of-two
// test, so its value counts only when the result is true.
bool NtfsVolumeLayout::ClustersPerRecord(uint32_t recordSize, uint32_t clusterSize, int8_t* out) {
  if (recordSize >= clusterSize) {
    *out = static_cast<int8_t>(recordSize / clusterSize);
    return true;
  }
  // Smaller than a cluster: stored as minus the power of two.
  const int shift = __builtin_ctz(recordSize);
  *out = static_cast<int8_t>(-shift);
  return (uint64_t{1} << shift) == recordSize;
}

// Counts clear bits in a row and starts again at each set bit. When the third of 3 wanted clusters
// is 12, the result is 12 - 3 + 1 = 10. A count of 0 never matches and gives -1.
int64_t NtfsVolumeLayout::FindFreeRun(uint64_t from, uint64_t count) const {
  uint64_t run = 0;
  for (uint64_t c = from; c < totalClusters; ++c) {
    if (volumeBitmap.Test(static_cast<int64_t>(c))) {
      run = 0;
      continue;
    }
    if (++run == count) return static_cast<int64_t>(c - count + 1);
  }
  return -1;
}

int32_t NtfsVolumeLayout::Compute(const NtfsLayoutInput& in) {
  if (int32_t rc = SetGeometry(in)) return rc;
  if (int32_t rc = SizeMft()) return rc;
  if (int32_t rc = SizeVolumeBitmap()) return rc;
  if (int32_t rc = PlaceFirstGroup()) return rc;
  if (int32_t rc = PlaceSecondGroup(SizeSecondGroup())) return rc;
  if (!ClustersPerRecord(mftRecordSize, clusterSize, &clustersPerMftRecord) ||
      !ClustersPerRecord(indexRecordSize, clusterSize, &clustersPerIndexRecord))
    return kErrFormatNtfs;
  return 0;
}

int32_t NtfsVolumeLayout::SetGeometry(const NtfsLayoutInput& in) {
  // Cluster sizes other than a power of two up to 128 sectors cannot be
  // expressed in the boot sector's one-byte field; sectors larger than the
  // 4096-byte index block could not hold it in whole sectors.
  if (in.bytesPerSector < 512 || in.bytesPerSector > 4096 || in.sectorsPerCluster < 1 ||
      in.sectorsPerCluster > 128 ||
      !std::has_single_bit(static_cast<uint64_t>(in.sectorsPerCluster)))
    return kErrInvalidParams;
  // One sector is all backup boot sector and no cluster.
  if (in.sectorCount < 2) return kErrNotEnoughFreeSpace;
  bytesPerSector = static_cast<uint32_t>(in.bytesPerSector);
  // Sectors above 512 bytes get one record per sector, so a record is never smaller than a sector.
  mftRecordSize = bytesPerSector > 512 ? bytesPerSector : 1024;
  indexRecordSize = kIndexBlockSize;
  clusterSize = static_cast<uint32_t>(in.sectorsPerCluster) * bytesPerSector;
  sectorsPerCluster = static_cast<uint32_t>(in.sectorsPerCluster);
  totalSectors = in.sectorCount - 1;
  return 0;
}

// The MFT is rounded up to whole clusters and the slack becomes further records: a 64 KiB cluster
// holds 64 records of 1024 bytes. mftRecords can therefore exceed kSystemRecordCount, and the
// record builder fills the surplus with empty records.
int32_t NtfsVolumeLayout::SizeMft() {
  mftClusters = CeilDiv(uint64_t{kSystemRecordCount} * mftRecordSize, clusterSize);
  mftSize = mftClusters * clusterSize;
  mftRecords = mftSize / mftRecordSize;
  mftBitmapSize = BitmapBytes(mftRecords);
  mftBitmapClusters = CeilDiv(mftBitmapSize, clusterSize);
  if (!mftBitmap.Create(mftBitmapClusters * clusterSize * 8)) return kErrNotEnoughMemory;
  for (uint32_t r : kInitialRecordsInUse) mftBitmap.SetRange(r, 1, true);
  return 0;
}

int32_t NtfsVolumeLayout::SizeVolumeBitmap() {
  // Sectors that do not fill a cluster are dropped: 2097151 sectors at 8 per cluster give 262143
  // clusters and leave 7 sectors over. The bitmap for those takes 32768 bytes, whose last bit is
  // padding.
  totalClusters = totalSectors / sectorsPerCluster;
  if (totalClusters == 0) return kErrNotEnoughFreeSpace;
  volumeBitmapSize = BitmapBytes(totalClusters);
  volumeBitmapClusters = CeilDiv(volumeBitmapSize, clusterSize);
  if (!volumeBitmap.Create(volumeBitmapClusters * clusterSize * 8)) return kErrNotEnoughMemory;
  bootSize = std::max<uint64_t>(kMinBootSize, clusterSize);
  bootClusters = CeilDiv(bootSize, clusterSize);
  MarkPastLastCluster();
  return 0;
}

void NtfsVolumeLayout::MarkPastLastCluster() {
  volumeBitmap.SetRange(static_cast<int64_t>(totalClusters), volumeBitmap.LastBit() + 1, true);
}

int32_t NtfsVolumeLayout::PlaceFirstGroup() {
  // $Boot is not marked yet at this point, so the search has to begin after its clusters. One run
  // is sought for both files because the MFT directly follows its bitmap.
  const int64_t first = FindFreeRun(bootClusters, mftBitmapClusters + mftClusters);
  if (first < 0) return kErrNotEnoughFreeSpace;
  mftBitmapLcn = static_cast<uint64_t>(first);
  mftLcn = mftBitmapLcn + mftBitmapClusters;
  // Taken now so that the second group, on a small volume, cannot be placed
  // over $Boot or the first group.
  volumeBitmap.SetRange(0, bootClusters, true);
  volumeBitmap.SetRange(first, mftBitmapClusters + mftClusters, true);
  return 0;
}

// The sum has to cover the same eight pieces that LaySecondGroupAt lines up; a piece added to one
// must be added to the other. The mirror holds four records or one cluster, whichever is larger:
// with 1024-byte records that is 8 clusters of 512 bytes or 1 of 4096.
uint64_t NtfsVolumeLayout::SizeSecondGroup() {
  mftMirrorSize = RoundUp(std::max<uint64_t>(4ull * mftRecordSize, clusterSize), clusterSize);
  mftMirrorClusters = mftMirrorSize / clusterSize;
  logSize = LogSize(totalSectors, bytesPerSector, clusterSize);
  logClusters = CeilDiv(logSize, clusterSize);
  rootIndexClusters = CeilDiv(kIndexBlockSize, clusterSize);
  attrDefClusters = CeilDiv(kAttrDefSize, clusterSize);
  upcaseClusters = CeilDiv(kUpCaseSize, clusterSize);
  securityClusters = CeilDiv(kSdsSize, clusterSize);
  rootSecurityClusters = CeilDiv(kRootSecuritySize, clusterSize);
  return rootIndexClusters + attrDefClusters + upcaseClusters + securityClusters +
         rootSecurityClusters + logClusters + mftMirrorClusters + volumeBitmapClusters;
}

int32_t NtfsVolumeLayout::PlaceSecondGroup(uint64_t needed) {
  // Each failed start falls back to an earlier one, so the search widens towards the front. With
  // 1000 clusters the starts are 500, 375, 250, 125 and 50.
  for (double fraction : kSecondGroupStarts) {
    const auto from = static_cast<uint64_t>(static_cast<double>(totalClusters) * fraction);
    const int64_t run = FindFreeRun(from, needed);
    if (run < 0) continue;
    LaySecondGroupAt(static_cast<uint64_t>(run));
    // A group that ends exactly at the last cluster is refused too. If 500 of 1000 clusters are
    // needed, the run at 500 ends at 1000 and fails, while a free run at 375 ends at 875 and is
    // taken. The next attempt overwrites all positions set here.
    if (secondGroupEnd >= totalClusters) continue;
    MarkMetadataInUse();
    return 0;
  }
  return kErrNotEnoughFreeSpace;
}

void NtfsVolumeLayout::LaySecondGroupAt(uint64_t lcn) {
  mftMirrorLcn = lcn;
  logLcn = mftMirrorLcn + mftMirrorClusters;
  rootIndexLcn = logLcn + logClusters;
  volumeBitmapLcn = rootIndexLcn + rootIndexClusters;
  attrDefLcn = volumeBitmapLcn + volumeBitmapClusters;
  upcaseLcn = attrDefLcn + attrDefClusters;
  securityLcn = upcaseLcn + upcaseClusters;
  rootSecurityLcn = securityLcn + securityClusters;
  secondGroupEnd = rootSecurityLcn + rootSecurityClusters;
}

void NtfsVolumeLayout::MarkMetadataInUse() {
  volumeBitmap.Fill(true);
  volumeBitmap.SetRange(0, bootClusters, true);
  volumeBitmap.SetRange(static_cast<int64_t>(mftBitmapLcn), mftLcn + mftClusters - mftBitmapLcn,
                        true);
  volumeBitmap.SetRange(static_cast<int64_t>(mftMirrorLcn), secondGroupEnd - mftMirrorLcn, true);
  MarkPastLastCluster();
}

}  // namespace zt::ntfs
