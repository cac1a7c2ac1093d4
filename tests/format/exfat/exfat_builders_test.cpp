// The pieces of a new exFAT volume, built in memory: the compressed up-case
// table against the figures the format publishes for it, the boot region's
// signatures and checksum, the label rules, the default cluster sizes and
// the layout over a table of sizes, sector sizes and partition starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/layout/exfat_layout.h"
#include "format/exfat/exfat_allocation.h"
#include "format/exfat/exfat_boot_region.h"
#include "format/exfat/exfat_upcase_table.h"
#include "format/exfat/exfat_volume_label.h"
#include "format/exfat/exfat_volume_layout.h"

namespace zt::exfat {
namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;

TEST(ExfatUpCaseTable, IsTheRecommendedCompressedTable) {
  const std::vector<uint8_t> table = CompressedUpCaseTable();
  ASSERT_EQ(table.size(), kUpCaseTableBytes);
  EXPECT_EQ(TableChecksum(table.data(), table.size()), kUpCaseTableChecksum);
  // The table starts uncompressed and ends with FFFFh mapping to itself.
  EXPECT_EQ(LoadLE16(table.data() + 2 * 0x61), 0x0041);
  EXPECT_EQ(LoadLE16(table.data() + table.size() - 2), 0xFFFF);
}

TEST(ExfatUpCaseTable, Mappings) {
  struct Case {
    uint16_t from, to;
  } cases[] = {{u'a', u'A'},     {u'z', u'Z'},     {u'A', u'A'},     {0x00E9, 0x00C9},
               {0x00F7, 0x00F7}, {0x00FF, 0x0178}, {0x0101, 0x0100}, {0x03C2, 0x03A3},
               {0x0450, 0x0400}, {0x1D7D, 0x2C63}, {0x2170, 0x2160}, {0x24D0, 0x24B6},
               {0x2D25, 0x10C5}, {0xFF41, 0xFF21}, {0xFF5B, 0xFF5B}, {u'1', u'1'}};
  for (const Case& c : cases) EXPECT_EQ(UpCase(c.from), c.to) << std::hex << c.from;
}

TEST(ExfatVolumeLabel, Rules) {
  struct Case {
    const char* label;
    bool ok;
    size_t units;
  } cases[] = {
      {"", true, 0},
      {"USB STICK", true, 9},
      {"ABCDEFGHIJK", true, 11},
      {"ABCDEFGHIJKL", false, 0},
      {"\xC3\xA9t\xC3\xA9 2026", true, 8},  // "été 2026": 8 units, 11 bytes
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true, 6},
      {"\xF0\x9F\x98\x80 smile", true, 8},  // one character, two units
      {"a?b", false, 0},
      {"a*b", false, 0},
      {"a/b", false, 0},
      {"a\\b", false, 0},
      {"a:b", false, 0},
      {"a<b", false, 0},
      {"a>b", false, 0},
      {"a|b", false, 0},
      {"a\"b", false, 0},
      {"tab\there", false, 0},
      {"a.b-c_d+e", true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::u16string units;
    EXPECT_EQ(VolumeLabelToUtf16(c.label, &units), c.ok);
    EXPECT_EQ(VolumeLabelProblem(c.label).empty(), c.ok);
    if (c.ok) {
      EXPECT_EQ(units.size(), c.units);
    }
  }
  EXPECT_EQ(VolumeLabelProblem("a?b"), "cannot hold '?'");
  EXPECT_EQ(VolumeLabelProblem("ABCDEFGHIJKL"),
            "holds at most 11 characters (UTF-16 units); this one has 12");
}

TEST(ExfatVolumeLayout, DefaultClusterSizes) {
  struct Case {
    uint64_t bytes;
    uint32_t bps;
    uint32_t cluster;
  } cases[] = {
      {8 * kMiB, 512, 4096},      {256 * kMiB, 512, 4096}, {256 * kMiB + 512, 512, 32768},
      {1 * kGiB, 512, 32768},     {32 * kGiB, 512, 32768}, {32 * kGiB + 512, 512, 131072},
      {2048 * kGiB, 512, 131072}, {64 * kMiB, 4096, 4096}, {16 * kGiB, 4096, 32768},
      {256 * kGiB, 4096, 131072},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultClusterBytes(c.bytes, c.bps), c.cluster) << c.bytes;
}

// Over sizes, sector and cluster sizes and starts: the FAT reaches every
// cluster, the areas follow each other inside the volume, the FAT and the
// heap start on 1 MiB boundaries of the medium (one cluster on small
// volumes), and the heap is as large as the areas before it allow.
TEST(ExfatVolumeLayout, AreasFitAndAlign) {
  struct Case {
    uint32_t bps, spc;
    uint64_t start, bytes;
  } cases[] = {
      {512, 0, 0, 1 * kMiB},       {512, 0, 63, 7 * kMiB},      {512, 1, 2048, 64 * kMiB},
      {512, 0, 63, 1 * kGiB},      {512, 0, 2048, 32 * kGiB},   {512, 0, 2048, 256 * kGiB},
      {512, 0, 2048, 2047 * kGiB}, {512, 8, 2048, 2047 * kGiB}, {4096, 0, 256, 1 * kGiB},
      {4096, 0, 8, 32 * kGiB},     {4096, 1, 256, 256 * kGiB},  {4096, 0, 256, 2048 * kGiB},
      {4096, 8192, 0, 64 * kGiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bps << " " << c.spc << " " << c.start << " " << c.bytes);
    VolumeLayout l;
    ASSERT_EQ(ComputeVolumeLayout({c.bps, c.spc, c.start, c.bytes / c.bps}, &l), LayoutResult::kOk);
    const uint64_t spc = l.sectorsPerCluster;
    EXPECT_GE(l.fatOffset, kMinFatOffset);
    EXPECT_GE(uint64_t{l.fatLength} * c.bps, (uint64_t{l.clusterCount} + 2) * 4);
    EXPECT_GE(l.clusterHeapOffset, l.fatOffset + l.fatLength);
    EXPECT_LE(l.clusterHeapOffset + l.clusterCount * spc, l.volumeSectors);
    // No whole cluster is left over after the heap (unless the count is
    // at its limit).
    EXPECT_LT(l.volumeSectors - l.clusterHeapOffset - l.clusterCount * spc, spc);
    const uint64_t boundary =
        c.bytes >= 32 * kMiB ? std::max<uint64_t>(kMiB, l.ClusterBytes()) / c.bps : spc;
    EXPECT_EQ((c.start + l.fatOffset) % boundary, 0u);
    EXPECT_EQ((c.start + l.clusterHeapOffset) % boundary, 0u);
    EXPECT_GE(uint64_t{l.bitmapClusters} * l.ClusterBytes() * 8, l.clusterCount);
    EXPECT_EQ(l.rootCluster, l.upCaseCluster + l.upCaseClusters);
    EXPECT_LT(l.usedClusters, l.clusterCount);
  }
}

TEST(ExfatVolumeLayout, Refusals) {
  VolumeLayout l;
  EXPECT_EQ(ComputeVolumeLayout({512, 0, 0, 2047}, &l), LayoutResult::kTooSmall);
  EXPECT_EQ(ComputeVolumeLayout({1024 * 8, 0, 0, 1 << 20}, &l), LayoutResult::kBadSectorSize);
  EXPECT_EQ(ComputeVolumeLayout({500, 0, 0, 1 << 20}, &l), LayoutResult::kBadSectorSize);
  EXPECT_EQ(ComputeVolumeLayout({512, 3, 0, 1 << 20}, &l), LayoutResult::kBadClusterSize);
  EXPECT_EQ(ComputeVolumeLayout({512, 1u << 17, 0, 1ull << 32}, &l), LayoutResult::kBadClusterSize);
  // 1 MiB of 1 MiB clusters: no room for the heap after the FAT.
  EXPECT_EQ(ComputeVolumeLayout({512, 2048, 0, 2048}, &l), LayoutResult::kTooSmall);
}

TEST(ExfatBootRegion, SignaturesAndChecksum) {
  for (uint32_t bps : {512u, 4096u}) {
    SCOPED_TRACE(bps);
    VolumeLayout l;
    ASSERT_EQ(ComputeVolumeLayout({bps, 0, 2048, 8 * kGiB / bps}, &l), LayoutResult::kOk);
    BootRegionFields fields;
    fields.partitionOffset = 2048;
    fields.volumeSerialNumber = 0x12345678;
    const std::vector<uint8_t> r = BuildBootRegion(l, fields);
    ASSERT_EQ(r.size(), 12u * bps);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 3, 8), "EXFAT   ");
    EXPECT_EQ(r[0], 0xEB);
    EXPECT_EQ(r[1], 0x76);
    EXPECT_EQ(r[2], 0x90);
    for (uint32_t i = 11; i < 64; ++i) EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(LoadLE64(r.data() + boot::kPartitionOffset), 2048u);
    EXPECT_EQ(LoadLE32(r.data() + boot::kVolumeSerialNumber), 0x12345678u);
    EXPECT_EQ(LoadLE16(r.data() + boot::kFileSystemRevision), 0x0100);
    EXPECT_EQ(r[boot::kBytesPerSectorShift], bps == 512 ? 9 : 12);
    EXPECT_EQ(r[boot::kNumberOfFats], 1);
    EXPECT_EQ(r[boot::kBootCode], 0xF4);
    EXPECT_EQ(r[509], 0xF4);
    EXPECT_EQ(LoadLE16(r.data() + 510), 0xAA55);
    for (uint32_t s = 1; s <= 8; ++s)
      EXPECT_EQ(LoadLE32(r.data() + (s + 1) * bps - 4), 0xAA550000u);
    for (uint32_t i = 0; i < bps; ++i) {
      EXPECT_EQ(r[9 * bps + i], 0);  // OEM parameters: none
      EXPECT_EQ(r[10 * bps + i], 0);
    }
    const uint32_t sum = BootChecksum(r.data(), bps);
    for (uint32_t i = 0; i < bps; i += 4) EXPECT_EQ(LoadLE32(r.data() + 11 * bps + i), sum);
    // VolumeFlags and PercentInUse are outside the checksum.
    std::vector<uint8_t> changed = r;
    changed[boot::kVolumeFlags] ^= 2;
    changed[boot::kPercentInUse] = 0xFF;
    EXPECT_EQ(BootChecksum(changed.data(), bps), sum);
    changed[boot::kVolumeSerialNumber] ^= 1;
    EXPECT_NE(BootChecksum(changed.data(), bps), sum);
  }
}

// The OEM parameters of a whole exFAT boot region are kept, and only those.
TEST(ExfatBootRegion, OemParametersOfAWholeRegionAreKept) {
  VolumeLayout l;
  ASSERT_EQ(ComputeVolumeLayout({512, 0, 0, 8 * kGiB / 512}, &l), LayoutResult::kOk);
  BootRegionFields fields;
  fields.oemParameters.assign(512, 0);
  for (size_t i = 0; i < 48; ++i) fields.oemParameters[i] = static_cast<uint8_t>(0xA0 + i);
  const std::vector<uint8_t> region = BuildBootRegion(l, fields);
  EXPECT_EQ(std::vector<uint8_t>(region.begin() + 9 * 512, region.begin() + 10 * 512),
            fields.oemParameters);
  EXPECT_EQ(OemParametersToKeep(region.data(), 512), fields.oemParameters);
  // Another sector size, a broken checksum, another file system, no
  // parameters: nothing is kept.
  EXPECT_TRUE(OemParametersToKeep(region.data(), 4096).empty());
  std::vector<uint8_t> broken = region;
  broken[9 * 512 + 100] ^= 1;
  EXPECT_TRUE(OemParametersToKeep(broken.data(), 512).empty());
  std::vector<uint8_t> renamed = region;
  renamed[3] = 'N';
  EXPECT_TRUE(OemParametersToKeep(renamed.data(), 512).empty());
  const std::vector<uint8_t> plain = BuildBootRegion(l, BootRegionFields());
  EXPECT_TRUE(OemParametersToKeep(plain.data(), 512).empty());
}

TEST(ExfatAllocation, ChainsAndBitsOfTheSystemClusters) {
  VolumeLayout l;
  // 4 KiB clusters on 64 GiB: a bitmap of several clusters.
  ASSERT_EQ(ComputeVolumeLayout({512, 8, 2048, 64 * kGiB / 512}, &l), LayoutResult::kOk);
  ASSERT_GT(l.bitmapClusters, 1u);
  const std::vector<uint8_t> fat = BuildFatHead(l);
  EXPECT_EQ(LoadLE32(fat.data()), 0xFFFFFFF8u);
  EXPECT_EQ(LoadLE32(fat.data() + 4), 0xFFFFFFFFu);
  auto entry = [&](uint32_t c) { return LoadLE32(fat.data() + 4 * c); };
  for (uint32_t c = l.bitmapCluster; c + 1 < l.bitmapCluster + l.bitmapClusters; ++c)
    EXPECT_EQ(entry(c), c + 1);
  EXPECT_EQ(entry(l.bitmapCluster + l.bitmapClusters - 1), 0xFFFFFFFFu);
  EXPECT_EQ(entry(l.upCaseCluster + l.upCaseClusters - 1), 0xFFFFFFFFu);
  EXPECT_EQ(entry(l.rootCluster), 0xFFFFFFFFu);
  for (size_t i = 4 * (l.rootCluster + 1); i < fat.size(); ++i) EXPECT_EQ(fat[i], 0) << i;
  const std::vector<uint8_t> bitmap = BuildBitmapHead(l);
  uint32_t set = 0;
  for (size_t i = 0; i < bitmap.size() * 8; ++i) {
    const bool bit = (bitmap[i / 8] >> (i % 8) & 1) != 0;
    EXPECT_EQ(bit, i < l.usedClusters) << i;
    set += bit ? 1 : 0;
  }
  EXPECT_EQ(set, l.usedClusters);
}

}  // namespace
}  // namespace zt::exfat
