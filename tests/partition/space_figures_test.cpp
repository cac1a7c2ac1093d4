// Space figures of partitions: an unmounted FAT or NTFS volume is measured
// from its own structures and must agree with what fsck.fat and ntfsinfo
// count on the same volume; a volume mounted anywhere takes its mount's
// figures; a damaged volume keeps the figures of a partition nothing could
// be read from (all used), without failing the listing.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "disk/disk_source.h"
#include "disk/mount_point_list.h"
#include "disk/volume_probe.h"
#include "disk/volume_space.h"
#include "partition/disk_manager.h"
#include "partition/mbr_partition_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/partition/test_support.h"

namespace zt {
namespace {

using test::Quote;
using test::Shell;

std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t offset, size_t count) {
  std::vector<uint8_t> out(count);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 ||
      pread(fd, out.data(), count, static_cast<off_t>(offset)) != static_cast<ssize_t>(count)) {
    out.clear();
  }
  if (fd >= 0) ::close(fd);
  return out;
}

void WriteBytes(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

struct Figures {
  uint64_t total = 0;
  uint64_t free = 0;
};

// fsck.fat -n -v: "N bytes per cluster" and "F files, U/T clusters".
bool FsckFigures(const std::string& volume, Figures* out) {
  std::string text;
  test::RunToolMerged({"fsck.fat", "-n", "-v", volume}, &text);
  std::smatch m;
  uint64_t clusterBytes = 0;
  if (std::regex_search(text, m, std::regex(R"((\d+) bytes per cluster)")))
    clusterBytes = std::stoull(m[1]);
  if (clusterBytes == 0 || !std::regex_search(text, m, std::regex(R"((\d+)/(\d+) clusters)")))
    return false;
  out->total = std::stoull(m[2]) * clusterBytes;
  out->free = (std::stoull(m[2]) - std::stoull(m[1])) * clusterBytes;
  return true;
}

// ntfsinfo -m: cluster size, volume size in clusters and free clusters.
bool NtfsinfoFigures(const std::string& volume, Figures* out) {
  std::string text;
  if (test::RunTool({"ntfsinfo", "-m", volume}, "", &text) != 0) return false;
  std::smatch size, clusters, free;
  if (!std::regex_search(text, size, std::regex(R"(Cluster Size: (\d+))")) ||
      !std::regex_search(text, clusters, std::regex(R"(Volume Size in Clusters: (\d+))")) ||
      !std::regex_search(text, free, std::regex(R"(Free Clusters: (\d+))"))) {
    return false;
  }
  out->total = std::stoull(clusters[1]) * std::stoull(size[1]);
  out->free = std::stoull(free[1]) * std::stoull(size[1]);
  return true;
}

class SpaceFigures : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool :
         {"sfdisk", "mkfs.fat", "fsck.fat", "mcopy", "mkntfs", "ntfscp", "ntfsinfo"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_FALSE(m_dir.path().empty());
    // Files of a few sizes to write into the volumes.
    for (int i = 0; i < 4; ++i) {
      const std::string f = m_dir.File("file" + std::to_string(i) + ".bin");
      const uint64_t bytes = (uint64_t{1} << (12 + 3 * i)) + 1234u * i;
      ASSERT_EQ(Shell("head -c " + std::to_string(bytes) + " /dev/urandom > " + Quote(f)), 0);
      m_files.push_back(f);
    }
  }
  void TearDown() override {
    DiskManager::SetSource(DiskSource::Named({}));
    DiskManager::Instance().Refresh();
    MountPointList::Instance().SetRecordsForTest({});
  }

  // A FAT volume of sectors sectors made by mkfs.fat with `fat` bits, with
  // the test files copied in by mcopy. Returns the volume's file.
  std::string MakeFat(const std::string& name, uint64_t sectors, const char* fat,
                      const char* sectorsPerCluster = nullptr) {
    std::string v = m_dir.File(name);
    EXPECT_TRUE(test::MakeSparseFile(v, sectors * 512));
    std::vector<std::string> mkfs = {"mkfs.fat", "-F", fat, "-n", "SPACE"};
    if (sectorsPerCluster != nullptr) mkfs.insert(mkfs.end(), {"-s", sectorsPerCluster});
    mkfs.push_back(v);
    EXPECT_EQ(test::RunTool(mkfs), 0);
    // mtools reads a FAT32 volume with few clusters as FAT16 and cannot
    // write to it; such a volume stays empty.
    for (size_t i = 0; sectorsPerCluster == nullptr && i < m_files.size(); ++i) {
      std::string out;
      EXPECT_EQ(test::RunToolMerged({"mcopy", "-i", v, m_files[i], "::"}, &out), 0) << out;
    }
    return v;
  }
  std::string MakeNtfs(const std::string& name, uint64_t sectors) {
    std::string v = m_dir.File(name);
    EXPECT_TRUE(test::MakeSparseFile(v, sectors * 512));
    EXPECT_EQ(test::RunTool({"mkntfs", "-Q", "-F", "-q", "-s", "512", "-L", "SPACE", v}), 0);
    for (const std::string& f : m_files) {
      const std::string base = f.substr(f.rfind('/') + 1);
      std::string out;
      EXPECT_EQ(test::RunToolMerged({"ntfscp", "-q", v, f, base}, &out), 0) << out;
    }
    return v;
  }
  // Copies a volume file into the disk image at sector start.
  void Place(const std::string& image, const std::string& volume, uint64_t start) {
    ASSERT_EQ(Shell("dd if=" + Quote(volume) + " of=" + Quote(image) +
                    " bs=512 seek=" + std::to_string(start) + " conv=notrunc,sparse status=none"),
              0);
  }
  IPartitionMangerInterface* List(const std::string& image) {
    DriveSpec driveSpec;
    driveSpec.path = image;
    DiskManager::SetSource(DiskSource::Named({driveSpec}));
    DiskManager::Instance().Refresh();
    if (DiskManager::Instance().GetDiskCount() != 1) return nullptr;
    return DiskManager::Instance().GetDiskItem(0)->GetPartitionManager();
  }
  static IPartitionManagerItemInterface* At(IPartitionMangerInterface* m, uint64_t start) {
    for (uint32_t i = 0; m != nullptr && i < m->GetItemCount(); ++i) {
      if (m->GetItem(i)->GetStartSector() == start) return m->GetItem(i);
    }
    return nullptr;
  }
  static void ExpectAllUsed(IPartitionManagerItemInterface* item) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTotalBytes(), item->GetSectorCount() * 512);
    EXPECT_EQ(item->GetFreeBytes(), 0u);
  }

  test::TempDir m_dir;
  std::vector<std::string> m_files;
};

TEST_F(SpaceFigures, PeerVolumesAgreeWithFsckAndNtfsinfo) {
  const std::string image = m_dir.File("disk.img");
  ASSERT_TRUE(test::MakeSparseFile(image, 512ull << 20));
  ASSERT_TRUE(test::SfdiskWrite(image,
                                "label: dos\n"
                                "start=2048, size=16384, type=1\n"
                                "start=20480, size=81920, type=6\n"
                                "start=104448, size=204800, type=c\n"
                                "start=311296, size=661504, type=f\n"
                                "start=313344, size=450000, type=7\n"
                                "start=768000, size=204800, type=c\n"));
  struct Volume {
    uint64_t start;
    std::string file;
    bool ntfs;
    bool files = true;
  } volumes[] = {
      {2048, MakeFat("fat12.img", 16384, "12"), false},
      {20480, MakeFat("fat16.img", 81920, "16"), false},
      {104448, MakeFat("fat32.img", 204800, "32"), false},
      {313344, MakeNtfs("ntfs.img", 450000), true},
      // FAT32 by its parameter block although it has fewer clusters than
      // FAT32 should (mkfs.fat warns and makes it).
      {768000, MakeFat("fat32few.img", 204800, "32", "8"), false, false},
  };
  for (const Volume& v : volumes) Place(image, v.file, v.start);
  IPartitionMangerInterface* m = List(image);
  ASSERT_NE(m, nullptr);
  for (const Volume& v : volumes) {
    SCOPED_TRACE(v.file);
    Figures want;
    ASSERT_TRUE(v.ntfs ? NtfsinfoFigures(v.file, &want) : FsckFigures(v.file, &want));
    IPartitionManagerItemInterface* item = At(m, v.start);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetDriveLetter(), '*');
    EXPECT_EQ(item->GetTotalBytes(), want.total);
    EXPECT_EQ(item->GetFreeBytes(), want.free);
    EXPECT_EQ(item->GetUsedBytes(), want.total - want.free);
    if (v.files) {
      EXPECT_GT(item->GetUsedBytes(), (uint64_t{1} << 21));  // the files are counted
    }
  }
}

// A mounted volume, with or without a letter, reports its mount's figures:
// here a record of the volume list whose mount point is the test's folder.
TEST_F(SpaceFigures, MountedAnywhereTakesTheMountsFigures) {
  const std::string image = m_dir.File("mounted.img");
  ASSERT_TRUE(test::MakeSparseFile(image, 64ull << 20));
  ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=81920, type=6\n"));
  Place(image, MakeFat("m.img", 81920, "16"), 2048);
  DriveSpec driveSpec;
  driveSpec.path = image;
  DiskManager::SetSource(DiskSource::Named({driveSpec}));
  ResetVolumeProbeCache();

  struct statvfs sv {};
  ASSERT_EQ(statvfs(m_dir.path().c_str(), &sv), 0);
  for (char letter : {'*', 'Q'}) {
    SCOPED_TRACE(letter);
    MountedVolumeRecord r;
    r.driveLetter = letter;
    r.diskNumber = 0;
    r.startOffset = 2048 * 512;
    r.length = 81920 * 512;
    r.mountPoint = m_dir.path();
    MountPointList::Instance().SetRecordsForTest({r});
    uint64_t total = 0, free = 0;
    ASSERT_TRUE(QueryPartitionSpace(0, driveSpec, 2048 * 512, 81920 * 512, "FAT", &total, &free));
    EXPECT_EQ(total, static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize);
    // The host's free space moves while tests run; it is the mount's, not
    // the volume's (which is well under 40 MiB).
    EXPECT_GT(free, uint64_t{64} << 20);
  }
  // Not mounted: the volume's own figures.
  MountPointList::Instance().SetRecordsForTest({});
  uint64_t total = 0, free = 0;
  ASSERT_TRUE(QueryPartitionSpace(0, driveSpec, 2048 * 512, 81920 * 512, "FAT", &total, &free));
  EXPECT_LT(total, uint64_t{41943040});
  // Other file systems are not read from the volume.
  EXPECT_FALSE(QueryPartitionSpace(0, driveSpec, 2048 * 512, 81920 * 512, "ext4", &total, &free));
  DiskManager::SetSource(DiskSource::Named({}));
  ResetVolumeProbeCache();
}

// Each damage made byte by byte in a copy of a good volume, and what the
// listing must show then: the FAT count instead of a lying FSInfo, or the
// figures of an unreadable partition.
TEST_F(SpaceFigures, DamagedVolumesNeverFailTheListing) {
  const std::string fat32 = MakeFat("good32.img", 204800, "32");
  const std::string fat16 = MakeFat("good16.img", 81920, "16");
  const std::string ntfs = MakeNtfs("goodntfs.img", 204800);
  Figures fat32Want, fat16Want;
  ASSERT_TRUE(FsckFigures(fat32, &fat32Want));
  ASSERT_TRUE(FsckFigures(fat16, &fat16Want));

  // Where the NTFS records are: boot sector fields of the volume.
  const std::vector<uint8_t> nboot = ReadBytes(ntfs, 0, 512);
  const uint64_t clusterBytes = uint64_t{LoadLE16(&nboot[11])} * nboot[13];
  const uint64_t mftByte = LoadLE64(&nboot[48]) * clusterBytes;
  const uint64_t bitmapRecord = mftByte + 6 * 1024;
  // The first attribute of $Bitmap's record, then its $DATA (the second).
  const std::vector<uint8_t> rec = ReadBytes(ntfs, bitmapRecord, 1024);
  uint64_t dataAttr = LoadLE16(&rec[20]);
  while (LoadLE32(&rec[dataAttr]) != 0x80) dataAttr += LoadLE32(&rec[dataAttr + 4]);
  const uint64_t runs = dataAttr + LoadLE16(&rec[dataAttr + 32]);
  // The first run of $Bitmap's data: where its first cluster lies.
  const int runLength = rec[runs] & 0x0F, runOffset = rec[runs] >> 4;
  uint64_t bitmapLcn = 0;
  for (int i = 0; i < runOffset; ++i)
    bitmapLcn |= uint64_t{rec[runs + 1 + runLength + i]} << (8 * i);
  const uint64_t mirrorByte = LoadLE64(&nboot[56]) * clusterBytes;
  // Where the FATs are.
  const std::vector<uint8_t> boot32 = ReadBytes(fat32, 0, 512);
  const uint64_t fat32First = uint64_t{LoadLE16(&boot32[14])} * 512;
  const uint64_t fat32Second = fat32First + uint64_t{LoadLE32(&boot32[36])} * 512;
  const uint64_t fat32Root = fat32First + 4 * uint64_t{LoadLE32(&boot32[44])};
  const std::vector<uint8_t> boot16 = ReadBytes(fat16, 0, 512);
  const uint64_t fat16First = uint64_t{LoadLE16(&boot16[14])} * 512;

  auto le32 = [](uint32_t v) {
    std::vector<uint8_t> b(4);
    StoreLE32(b.data(), v);
    return b;
  };
  struct Patch {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  struct Case {
    const char* name;
    std::string good;
    uint64_t sectors;
    uint8_t type;
    std::vector<Patch> patches;
    bool readable;    // figures still come from the volume
    Figures* expect;  // when readable
  } cases[] = {
      {"FSInfo free count past the clusters",
       fat32,
       204800,
       0x0C,
       {{512 + 488, le32(0x7FFFFFF0)}},
       true,
       &fat32Want},
      {"FSInfo free count unknown",
       fat32,
       204800,
       0x0C,
       {{512 + 488, le32(0xFFFFFFFF)}},
       true,
       &fat32Want},
      {"FSInfo signature broken", fat32, 204800, 0x0C, {{512, {0, 0, 0, 0}}}, true, &fat32Want},
      {"FAT32 FAT too short for its clusters",
       fat32,
       204800,
       0x0C,
       {{36, le32(2)}},
       false,
       nullptr},
      {"FAT16 FAT too short for its clusters", fat16, 81920, 0x06, {{22, {1, 0}}}, false, nullptr},
      {"FAT16 claims more sectors than its partition",
       fat16,
       81920,
       0x06,
       {{19, {0, 0}}, {32, le32(81921)}},
       false,
       nullptr},
      {"FAT boot signature missing", fat16, 81920, 0x06, {{510, {0, 0}}}, false, nullptr},
      // A FAT never written (or written only in part) under a whole boot
      // sector and FSInfo.
      {"FAT32 first FAT blank", fat32, 204800, 0x0C, {{fat32First, le32(0)}}, false, nullptr},
      {"FAT32 second FAT blank", fat32, 204800, 0x0C, {{fat32Second, le32(0)}}, false, nullptr},
      {"FAT32 root directory cluster free",
       fat32,
       204800,
       0x0C,
       {{fat32Root, le32(0)}},
       false,
       nullptr},
      {"FAT16 media byte other than the boot sector's",
       fat16,
       81920,
       0x06,
       {{21, {0xF0}}},
       false,
       nullptr},
      {"FAT16 first FAT blank", fat16, 81920, 0x06, {{fat16First, {0, 0}}}, false, nullptr},
      {"$Bitmap record signature broken",
       ntfs,
       204800,
       0x07,
       {{bitmapRecord, {'B', 'A', 'A', 'D'}}},
       false,
       nullptr},
      {"$Bitmap record torn (update sequence)",
       ntfs,
       204800,
       0x07,
       {{bitmapRecord + 510, {0x12, 0x34}}},
       false,
       nullptr},
      {"$Bitmap run outside the volume",
       ntfs,
       204800,
       0x07,
       {{bitmapRecord + runs, {0x31, 0x10, 0xFF, 0xFF, 0x7F}}},
       false,
       nullptr},
      {"$Bitmap runs end at once",
       ntfs,
       204800,
       0x07,
       {{bitmapRecord + runs, {0x00}}},
       false,
       nullptr},
      {"$Bitmap shorter than the clusters",
       ntfs,
       204800,
       0x07,
       {{bitmapRecord + dataAttr + 48, le32(8)}},
       false,
       nullptr},
      {"$Bitmap blank", ntfs, 204800, 0x07, {{bitmapLcn * clusterBytes, le32(0)}}, false, nullptr},
      {"$Volume record torn",
       ntfs,
       204800,
       0x07,
       {{mftByte + 3 * 1024 + 510, {0x12, 0x34}}},
       false,
       nullptr},
      {"$MFTMirr other than $MFT",
       ntfs,
       204800,
       0x07,
       {{mirrorByte + 2 * 1024 + 0x10, {0x77}}},
       false,
       nullptr},
      {"NTFS MFT cluster past the end",
       ntfs,
       204800,
       0x07,
       {{48, le32(0x7FFFFFFF)}},
       false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string vol = m_dir.File("damaged.img");
    ASSERT_EQ(Shell("cp --sparse=always " + Quote(c.good) + " " + Quote(vol)), 0);
    for (const Patch& p : c.patches) WriteBytes(vol, p.offset, p.bytes);
    if (c.readable) {
      // The peer's count is unchanged by the damage to FSInfo.
      Figures after;
      ASSERT_TRUE(FsckFigures(vol, &after));
      EXPECT_EQ(after.free, c.expect->free);
    }
    const std::string image = m_dir.File("damaged-disk.img");
    ASSERT_TRUE(test::MakeSparseFile(image, (2048 + c.sectors + 2048) * 512));
    char type[8];
    std::snprintf(type, sizeof type, "%x", c.type);
    ASSERT_TRUE(test::SfdiskWrite(image, "label: dos\nstart=2048, size=" +
                                             std::to_string(c.sectors) + ", type=" + type + "\n"));
    Place(image, vol, 2048);
    IPartitionMangerInterface* m = List(image);
    ASSERT_NE(m, nullptr);
    IPartitionManagerItemInterface* item = At(m, 2048);
    ASSERT_NE(item, nullptr);
    if (c.readable) {
      EXPECT_EQ(item->GetTotalBytes(), c.expect->total);
      EXPECT_EQ(item->GetFreeBytes(), c.expect->free);
    } else {
      ExpectAllUsed(item);
    }
  }
}

// The readers stop at the volume's end: a volume cut short inside its FAT
// or its MFT gives no figures rather than reading what lies beyond.
TEST_F(SpaceFigures, VolumeCutShortGivesNoFigures) {
  struct Case {
    std::string volume;
    uint64_t keepBytes;
    bool ntfs;
  } cases[] = {
      {MakeFat("cut16.img", 81920, "16"), 40 * 512, false},
      {MakeFat("cut32.img", 204800, "32"), 100 * 512, false},
      {MakeNtfs("cutntfs.img", 204800), 64 * 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    const int fd = ::open(c.volume.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    VolumeSpace space;
    // The whole volume reads; a cut one (the drive ends early) does not.
    const auto size = static_cast<uint64_t>(::lseek(fd, 0, SEEK_END));
    const VolumeBytes whole(fd, false, 0, size, size);
    EXPECT_TRUE(c.ntfs ? ReadNtfsVolumeSpace(whole, &space) : ReadFatVolumeSpace(whole, &space));
    const VolumeBytes cut(fd, false, 0, UINT64_MAX, c.keepBytes);
    EXPECT_FALSE(c.ntfs ? ReadNtfsVolumeSpace(cut, &space) : ReadFatVolumeSpace(cut, &space));
    ::close(fd);
  }
}

}  // namespace
}  // namespace zt
