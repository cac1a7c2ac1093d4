// Layout figures of the NTFS formatter: where each metadata file goes for
// the edge cases that matter (1 GiB with 4 KiB and 512-byte clusters,
// 4096-byte sectors, log size thresholds, volumes too small).
#include "format/ntfs/ntfs_volume_layout.h"

#include <gtest/gtest.h>

#include <random>

#include "base/error_table.h"

namespace zt::ntfs {
namespace {

constexpr uint64_t kOneGiBSectors = 2097152;

TEST(NtfsVolumeLayout, OneGiBWithFourKiBClusters) {
  NtfsVolumeLayout l;
  ASSERT_EQ(l.Compute({512, 8, kOneGiBSectors}), 0);
  EXPECT_EQ(l.totalSectors, 2097151u);
  EXPECT_EQ(l.totalClusters, 262143u);
  EXPECT_EQ(l.bootClusters, 2u);
  EXPECT_EQ(l.mftClusters, 7u);
  EXPECT_EQ(l.mftRecords, 28u);
  EXPECT_EQ(l.mftBitmapSize, 8u);
  EXPECT_EQ(l.mftBitmapClusters, 1u);
  EXPECT_EQ(l.mftBitmapLcn, 2u);
  EXPECT_EQ(l.mftLcn, 3u);
  EXPECT_EQ(l.volumeBitmapSize, 32768u);
  EXPECT_EQ(l.volumeBitmapClusters, 8u);
  EXPECT_EQ(l.logSize, 5365760u);
  EXPECT_EQ(l.logClusters, 1310u);
  EXPECT_EQ(l.mftMirrorLcn, 131071u);
  EXPECT_EQ(l.logLcn, 131072u);
  EXPECT_EQ(l.rootIndexLcn, 132382u);
  EXPECT_EQ(l.volumeBitmapLcn, 132383u);
  EXPECT_EQ(l.attrDefLcn, 132391u);
  EXPECT_EQ(l.upcaseLcn, 132392u);
  EXPECT_EQ(l.securityLcn, 132424u);
  EXPECT_EQ(l.rootSecurityLcn, 132489u);
  EXPECT_EQ(l.clustersPerMftRecord, -10);
  EXPECT_EQ(l.clustersPerIndexRecord, 1);
}

TEST(NtfsVolumeLayout, OneGiBWithOneSectorClusters) {
  NtfsVolumeLayout l;
  ASSERT_EQ(l.Compute({512, 1, kOneGiBSectors}), 0);
  EXPECT_EQ(l.mftClusters, 54u);
  EXPECT_EQ(l.mftRecords, 27u);
  EXPECT_EQ(l.bootClusters, 16u);
  EXPECT_EQ(l.mftBitmapLcn, 16u);
  EXPECT_EQ(l.mftLcn, 17u);
  EXPECT_EQ(l.clustersPerMftRecord, 2);
  EXPECT_EQ(l.clustersPerIndexRecord, 8);
}

TEST(NtfsVolumeLayout, FourKiBSectorsUseFourKiBRecords) {
  NtfsVolumeLayout l;
  ASSERT_EQ(l.Compute({4096, 1, kOneGiBSectors / 8}), 0);
  EXPECT_EQ(l.mftRecordSize, 4096u);
  EXPECT_EQ(l.clustersPerMftRecord, 1);
  EXPECT_EQ(l.clustersPerIndexRecord, 1);
  NtfsVolumeLayout big;
  ASSERT_EQ(big.Compute({4096, 16, kOneGiBSectors / 8}), 0);
  EXPECT_EQ(big.clustersPerMftRecord, -12);
  EXPECT_EQ(big.clustersPerIndexRecord, -12);
}

TEST(NtfsVolumeLayout, LogSizeThresholds) {
  struct Case {
    uint64_t totalSectors;
    uint64_t logSize;
  } cases[] = {
      {4096, 262144},       {4097, 524288},       {8192, 524288},
      {8193, 2097152},      {409600, 2097152},    {409601, 2097152},
      {25165824, 64421888}, {25165825, 67108864}, {2097151, 5365760},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NtfsVolumeLayout::LogSize(c.totalSectors, 512, 4096), c.logSize) << c.totalSectors;
}

TEST(NtfsVolumeLayout, VolumeBitmapMarksExactlyTheMetadata) {
  NtfsVolumeLayout l;
  ASSERT_EQ(l.Compute({512, 8, kOneGiBSectors}), 0);
  const ClusterBitmap& b = l.volumeBitmap;
  EXPECT_TRUE(b.Test(0));
  EXPECT_TRUE(b.Test(9));    // last cluster of $MFT
  EXPECT_FALSE(b.Test(10));  // first free cluster
  EXPECT_FALSE(b.Test(131070));
  EXPECT_TRUE(b.Test(131071));  // $MFTMirr
  EXPECT_TRUE(b.Test(132489));  // root security descriptor
  EXPECT_FALSE(b.Test(132490));
  EXPECT_FALSE(b.Test(262142));  // last cluster of the volume
  EXPECT_TRUE(b.Test(262143));   // padding past the volume
  EXPECT_TRUE(b.Test(static_cast<int64_t>(b.LastBit())));
  // MFT bitmap: records 0-15 and 24-26 in use.
  EXPECT_TRUE(l.mftBitmap.Test(15));
  EXPECT_FALSE(l.mftBitmap.Test(16));
  EXPECT_FALSE(l.mftBitmap.Test(23));
  EXPECT_TRUE(l.mftBitmap.Test(24));
  EXPECT_TRUE(l.mftBitmap.Test(26));
  EXPECT_FALSE(l.mftBitmap.Test(27));
}

TEST(NtfsVolumeLayout, RejectsBadParameters) {
  struct Case {
    int32_t bytesPerSector;
    int32_t sectorsPerCluster;
    uint64_t sectors;
  } cases[] = {{512, 0, kOneGiBSectors},  {512, 3, kOneGiBSectors}, {512, 256, kOneGiBSectors},
               {512, -8, kOneGiBSectors}, {0, 8, kOneGiBSectors},   {8192, 1, kOneGiBSectors}};
  for (const Case& c : cases) {
    NtfsVolumeLayout l;
    EXPECT_EQ(l.Compute({c.bytesPerSector, c.sectorsPerCluster, c.sectors}), kErrInvalidParams)
        << c.bytesPerSector << " " << c.sectorsPerCluster << " " << c.sectors;
  }
}

TEST(NtfsVolumeLayout, TooSmallVolumesAreRefused) {
  for (uint64_t sectors : {0ull, 1ull, 2ull, 64ull, 1000ull}) {
    NtfsVolumeLayout l;
    EXPECT_EQ(l.Compute({512, 8, sectors}), kErrNotEnoughFreeSpace) << sectors;
  }
  NtfsVolumeLayout l;
  EXPECT_EQ(l.Compute({512, 128, 2048}), kErrNotEnoughFreeSpace);
}

// On a tiny volume with 64 KiB clusters only a low start point fits the
// second group; it must not land on $Boot or the MFT.
TEST(NtfsVolumeLayout, SecondGroupNeverOverlapsTheFirst) {
  for (uint64_t kib = 1100; kib <= 2200; kib += 64) {
    NtfsVolumeLayout l;
    if (l.Compute({512, 128, kib * 2}) != 0) continue;
    EXPECT_GE(l.mftMirrorLcn, l.mftLcn + l.mftClusters) << kib << " KiB";
    EXPECT_LT(l.secondGroupEnd, l.totalClusters + 1) << kib << " KiB";
  }
  NtfsVolumeLayout l;
  // 21 clusters: only the start at 1/8 (cluster 2, inside $MFT) fits.
  ASSERT_EQ(l.Compute({512, 128, 2816}), 0);
  EXPECT_EQ(l.mftLcn, 2u);
  EXPECT_EQ(l.mftMirrorLcn, 3u);
}

}  // namespace
}  // namespace zt::ntfs

namespace zt::ntfs {
namespace {

// Over a grid of sizes, sector sizes and cluster sizes: every file lies
// inside the volume, no two overlap, and the bitmap marks exactly them and
// the padding past the last cluster.
TEST(NtfsVolumeLayout, FilesAreDisjointAndMarked) {
  const uint64_t kKiB = 1024;
  for (int32_t bps : {512, 4096}) {
    for (uint64_t bytes : {900 * kKiB, 3 * 1024 * kKiB, 77 * 1024 * kKiB, 1000 * 1024 * kKiB,
                           40 * 1024 * 1024 * kKiB}) {
      for (int32_t clusterBytes = bps; clusterBytes <= 65536; clusterBytes *= 2) {
        NtfsVolumeLayout l;
        const int32_t spc = clusterBytes / bps;
        const int32_t rc = l.Compute({bps, spc, bytes / bps});
        if (rc == kErrNotEnoughFreeSpace) continue;
        ASSERT_EQ(rc, 0) << bps << " " << bytes << " " << clusterBytes;
        struct Extent {
          uint64_t first, count;
        } files[] = {{0, l.bootClusters},
                     {l.mftBitmapLcn, l.mftBitmapClusters},
                     {l.mftLcn, l.mftClusters},
                     {l.mftMirrorLcn, l.mftMirrorClusters},
                     {l.logLcn, l.logClusters},
                     {l.rootIndexLcn, l.rootIndexClusters},
                     {l.volumeBitmapLcn, l.volumeBitmapClusters},
                     {l.attrDefLcn, l.attrDefClusters},
                     {l.upcaseLcn, l.upcaseClusters},
                     {l.securityLcn, l.securityClusters},
                     {l.rootSecurityLcn, l.rootSecurityClusters}};
        uint64_t used = 0;
        for (size_t i = 0; i < std::size(files); ++i) {
          EXPECT_LE(files[i].first + files[i].count, l.totalClusters);
          used += files[i].count;
          for (size_t j = i + 1; j < std::size(files); ++j)
            EXPECT_TRUE(files[i].first + files[i].count <= files[j].first ||
                        files[j].first + files[j].count <= files[i].first)
                << bps << " " << bytes << " " << clusterBytes << ": " << i << " and " << j;
        }
        // The bitmap's bytes cover at least every cluster.
        EXPECT_GE(l.volumeBitmapSize * 8, l.totalClusters);
        uint64_t set = 0;
        const uint8_t* b = l.volumeBitmap.Data();
        for (uint64_t k = 0; k < l.volumeBitmap.ByteSize(); ++k) set += __builtin_popcount(b[k]);
        EXPECT_EQ(set, used + (l.volumeBitmap.LastBit() + 1 - l.totalClusters))
            << bps << " " << bytes << " " << clusterBytes;
      }
    }
  }
}

}  // namespace
}  // namespace zt::ntfs

namespace zt::ntfs {
namespace {

// What the bitmap says is zero is zero, after any mix of setting, clearing
// and filling; and a fresh or cleared bitmap is known zero throughout.
TEST(ClusterBitmapZeroBytes, NeverPassOverASetBit) {
  ClusterBitmap b;
  ASSERT_TRUE(b.Create(8 * 4096 + 5));
  EXPECT_EQ(b.ZeroBytesAt(0), b.ByteSize());
  EXPECT_EQ(b.ZeroBytesAt(b.ByteSize()), 0u);
  std::mt19937_64 rng(7);
  for (int round = 0; round < 200; ++round) {
    const uint64_t first = rng() % (b.LastBit() + 1), count = rng() % 200;
    b.SetRange(static_cast<int64_t>(first), count, rng() % 3 != 0);
    if (round == 100) {
      b.Fill(true);
      EXPECT_EQ(b.ZeroBytesAt(0), b.ByteSize());
    }
    for (uint64_t at = 0; at < b.ByteSize(); ++at) {
      const uint64_t zero = b.ZeroBytesAt(at);
      ASSERT_LE(at + zero, b.ByteSize());
      for (uint64_t i = at; i < at + zero; ++i) ASSERT_EQ(b.Data()[i], 0) << round << " " << at;
      if (zero > 0) at += zero - 1;  // the rest of the run says nothing new
    }
  }
  b.Fill(false);
  EXPECT_EQ(b.ZeroBytesAt(0), 0u);
}

}  // namespace
}  // namespace zt::ntfs
