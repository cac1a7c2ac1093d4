// Where every metadata file of a new NTFS volume goes, computed from the
// partition size, the sector size and the cluster size before anything is
// written. $Boot sits at cluster 0; the MFT's $BITMAP and $MFT form the
// first group right after it; $MFTMirr, $LogFile, the root index block,
// $Bitmap, $AttrDef, $UpCase, $SDS and the root security descriptor form
// the second group near the middle of the volume. The last sector of the
// partition is outside the clusters and keeps the backup boot sector.
#pragma once

#include <cstdint>

#include "format/ntfs/cluster_bitmap.h"

namespace zt::ntfs {

struct NtfsLayoutInput {
  int32_t bytesPerSector = 512;
  int32_t sectorsPerCluster = 0;
  uint64_t sectorCount = 0;  // of the partition
};

class NtfsVolumeLayout {
 public:
  // Fills every figure and both bitmaps. Returns 0, -1 (bad sector or
  // cluster size), -13 (a record size that cannot be encoded), -16 (no
  // memory for a bitmap) or -17 (the volume is too small).
  int32_t Compute(const NtfsLayoutInput& in);

  // The log size for a volume of totalSectors (rounded to clusters).
  static uint64_t LogSize(uint64_t totalSectors, uint32_t bytesPerSector, uint32_t clusterSize);

  // The signed clusters-per-record byte of the boot sector; false when a
  // record smaller than a cluster is not a power of two.
  static bool ClustersPerRecord(uint32_t recordSize, uint32_t clusterSize, int8_t* out);

  uint32_t bytesPerSector = 512;
  uint32_t clusterSize = 4096;
  uint32_t mftRecordSize = 1024;
  uint32_t indexRecordSize = 4096;
  uint32_t sectorsPerCluster = 0;

  uint64_t totalSectors = 0;  // partition sectors - 1
  uint64_t totalClusters = 0;

  uint64_t bootSize = 0, bootClusters = 0;
  uint64_t mftSize = 0, mftClusters = 0, mftRecords = 0;
  uint64_t mftBitmapSize = 0, mftBitmapClusters = 0;
  uint64_t volumeBitmapSize = 0, volumeBitmapClusters = 0;
  uint64_t mftMirrorSize = 0, mftMirrorClusters = 0;
  uint64_t logSize = 0, logClusters = 0;
  uint64_t rootIndexClusters = 0, attrDefClusters = 0, upcaseClusters = 0;
  uint64_t securityClusters = 0, rootSecurityClusters = 0;

  uint64_t mftBitmapLcn = 0, mftLcn = 0;
  uint64_t mftMirrorLcn = 0, logLcn = 0, rootIndexLcn = 0, volumeBitmapLcn = 0;
  uint64_t attrDefLcn = 0, upcaseLcn = 0, securityLcn = 0, rootSecurityLcn = 0;
  uint64_t secondGroupEnd = 0;  // first cluster after the root security descriptor

  int8_t clustersPerMftRecord = 0;
  int8_t clustersPerIndexRecord = 0;

  ClusterBitmap volumeBitmap;  // one bit per cluster and the padding after
  ClusterBitmap mftBitmap;     // one bit per MFT record

 private:
  // The steps of Compute, in order; each returns 0 or the code Compute
  // returns.
  // Checks the sector and cluster sizes and sets the record sizes.
  int32_t SetGeometry(const NtfsLayoutInput& in);
  // Sizes $MFT and its bitmap, with the system records marked in use.
  int32_t SizeMft();
  // Sizes $Bitmap and $Boot; the bits past the last cluster count as in use.
  int32_t SizeVolumeBitmap();
  // The MFT's bitmap, then $MFT, in the first free run after $Boot.
  int32_t PlaceFirstGroup();
  // Sizes the second group's files; returns the clusters it takes.
  uint64_t SizeSecondGroup();
  // The second group at the first start of the list where needed clusters
  // are free and end before the last cluster; then the volume bitmap holds
  // exactly the metadata.
  int32_t PlaceSecondGroup(uint64_t needed);
  // Sets the second group's clusters from lcn on, in their order.
  void LaySecondGroupAt(uint64_t lcn);
  // Rebuilds the volume bitmap: $Boot, both groups and the padding bits.
  void MarkMetadataInUse();
  // Sets the bits of the bitmap's padding after the last cluster.
  void MarkPastLastCluster();

  // First cluster of a run of count clear bits in [from, totalClusters), or
  // -1 when there is none.
  int64_t FindFreeRun(uint64_t from, uint64_t count) const;
};

}  // namespace zt::ntfs
