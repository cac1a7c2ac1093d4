// File system names and labels of partitions made by mkfs.fat and mkntfs,
// probed by libblkid straight from the image.
#include <string>

#include <gtest/gtest.h>

#include "disk/mount_point_list.h"
#include "disk/volume_probe.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

using test::Shell;

TEST(VolumeProbeTest, NamesAndLabelsOfMadeFileSystems) {
  for (const char* tool : {"sfdisk", "mkfs.fat", "mkntfs"}) {
    if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  test::TempDir dir;
  const std::string disk = dir.MakeImage("disk.img", 128 << 20);
  // Four primary partitions as start, size and hex type. The last one, at 137216, is never
  // formatted and stands for a partition without a file system.
  ASSERT_EQ(Shell("printf 'label: dos\\n2048,81920,c\\n83968,32768,6\\n116736,20480,7\\n"
                  "137216,8192,83\\n' | sfdisk -q '" +
                  disk + "'"),
            0);
  struct Part {
    const char* make;
    uint64_t startSector;
    uint64_t sectors;
  };
  // Scratch file each file system is made in before it is copied into its partition.
  const std::string p = dir.path() + "/p.img";
  const Part parts[] = {
      {"mkfs.fat -F 32 -n FATLABEL", 2048, 81920},
      {"mkfs.fat -F 16 -n SMALL", 83968, 32768},
      {"mkntfs -q -F -f -L NtfsLabel", 116736, 20480},
  };
  for (const Part& part : parts) {
    std::string out;
    // The file gets exactly the partition's size, from which the tool sizes the file system. It is
    // removed first because truncate alone would keep the previous round's bytes. notrunc keeps
    // the rest of the disk image, and sparse skips zero blocks, which is fine as the target still
    // reads as zeros.
    ASSERT_EQ(Shell("rm -f '" + p + "' && truncate -s " + std::to_string(part.sectors * 512) +
                        " '" + p + "' && " + part.make + " '" + p + "' >/dev/null && dd if='" + p +
                        "' of='" + disk + "' bs=512 seek=" + std::to_string(part.startSector) +
                        " conv=notrunc,sparse status=none",
                    &out),
              0)
        << out;
  }
  const std::vector<DriveSpec> drives = test::UseDrives({disk});
  struct Want {
    uint64_t startSector;
    uint64_t sectors;
    const char* name;
    const char* label;
  };
  // FAT16 is expected under the plain name FAT. The empty partition still probes successfully,
  // with name and label both empty.
  const Want wants[] = {
      {2048, 81920, "FAT32", "FATLABEL"},
      {83968, 32768, "FAT", "SMALL"},
      {116736, 20480, "NTFS", "NtfsLabel"},
      {137216, 8192, "", ""},
  };
  for (const Want& w : wants) {
    VolumeInfo info;
    ASSERT_TRUE(ProbeVolume(drives[0], w.startSector * 512, w.sectors * 512, &info))
        << w.startSector;
    EXPECT_EQ(info.fileSystemName, w.name) << w.startSector;
    EXPECT_EQ(info.label, w.label) << w.startSector;
  }
  VolumeInfo info;
  // A default DriveSpec names no drive, and that is a failure, unlike an empty range.
  EXPECT_FALSE(ProbeVolume(DriveSpec(), 0, 512, &info));
  // A range past the end holds nothing rather than failing.
  EXPECT_TRUE(ProbeVolume(drives[0], 1ull << 40, 512, &info));
  EXPECT_TRUE(info.fileSystemName.empty());
  ResetVolumeProbeCache();
  // The source is shared by the whole process, so it is emptied before the image goes away with
  // its directory.
  test::UseDrives({});
}

// For vfat the version decides: FAT32 keeps its name, while FAT16 and FAT12 both become FAT. For
// ext4 the type itself is the name.
TEST(VolumeProbeTest, NameMapping) {
  EXPECT_EQ(VolumeNameFor("vfat", "FAT32"), "FAT32");
  EXPECT_EQ(VolumeNameFor("vfat", "FAT16"), "FAT");
  EXPECT_EQ(VolumeNameFor("vfat", "FAT12"), "FAT");
  EXPECT_EQ(VolumeNameFor("ntfs", ""), "NTFS");
  EXPECT_EQ(VolumeNameFor("exfat", "1.0"), "exFAT");
  EXPECT_EQ(VolumeNameFor("ext4", "1.0"), "ext4");
}

// C is mounted at the root, which has a size on a running system; E has a record but no mount
// point, and Q has no record. The lower-case c must find C.
TEST(VolumeProbeTest, SpaceOfMountedVolumesOnly) {
  std::vector<MountedVolumeRecord> records(2);
  records[0].driveLetter = 'C';
  records[0].mountPoint = '/';
  records[1].driveLetter = 'E';
  MountPointList::Instance().SetRecordsForTest(records);
  uint64_t total = 0, free = 0;
  EXPECT_TRUE(QueryVolumeSpace('c', &total, &free));
  EXPECT_GT(total, 0u);
  EXPECT_LE(free, total);
  EXPECT_FALSE(QueryVolumeSpace('E', &total, &free));
  EXPECT_FALSE(QueryVolumeSpace('Q', &total, &free));
  // The list is a singleton, so the made-up records are taken out again for later tests.
  MountPointList::Instance().SetRecordsForTest({});
}

}  // namespace
}  // namespace zt

namespace zt {
namespace {

// Nothing probed is remembered outside a disk-list refresh: a file system
// written after a probe is seen by the next one.
TEST(VolumeProbeTest, ProbesAfterAWriteSeeTheNewContents) {
  if (!test::HaveTool("mkfs.fat")) GTEST_SKIP() << "mkfs.fat is not installed";
  test::TempDir dir;
  const std::string disk = dir.MakeImage("disk.img", 64 << 20);
  const std::vector<DriveSpec> drives = test::UseDrives({disk});
  VolumeInfo info;
  // The range is 40960 sectors, 20 MiB from sector 2048, the same size as the file made below. The
  // image needs no partition table, since the probe is given the range itself.
  ASSERT_TRUE(ProbeVolume(drives[0], 2048 * 512, 40960 * 512, &info));
  EXPECT_EQ(info.fileSystemName, "");
  const std::string p = dir.path() + "/p.img";
  ASSERT_EQ(test::Shell("truncate -s 20M '" + p + "' && mkfs.fat -n LATER '" + p +
                        "' >/dev/null && dd if='" + p + "' of='" + disk +
                        "' bs=512 seek=2048 conv=notrunc status=none"),
            0);
  // Same drive and range as the first probe, so a remembered empty answer would show here.
  ASSERT_TRUE(ProbeVolume(drives[0], 2048 * 512, 40960 * 512, &info));
  // Without -F, mkfs.fat picks a FAT smaller than FAT32 for 20 MiB, hence the name FAT.
  EXPECT_EQ(info.fileSystemName, "FAT");
  EXPECT_EQ(info.label, "LATER");
  ResetVolumeProbeCache();
  test::UseDrives({});
}

}  // namespace
}  // namespace zt
