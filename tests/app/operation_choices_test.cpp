// The builders of the operation record: what the create and format choices
// become in the record, and which choice each refusal names, on a disk
// image made with sfdisk (512-byte sectors, and the same layout read with
// 4096-byte sectors).
#include <gtest/gtest.h>

#include "app/create_choices.h"
#include "app/format_choices.h"
#include "disk/disk_manager_item_interface.h"
#include "format/cluster_size.h"
#include "partition/disk_manager.h"
#include "partition/partition_manager_item_interface.h"
#include "partition/partition_manger_interface.h"
#include "tests/support/listed_disks.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

const char* FieldName(ChoiceField f) {
  switch (f) {
    case ChoiceField::kPartitionKind:
      return "kind";
    case ChoiceField::kDriveLetter:
      return "letter";
    case ChoiceField::kGap:
      return "gap";
    case ChoiceField::kSize:
      return "size";
    case ChoiceField::kCluster:
      return "cluster";
    case ChoiceField::kLabel:
      return "label";
  }
  return "?";
}

// Gives each test a fresh 256 MB image with one partition and free space behind it. A test first
// lists the image with a sector size through ListDrives and then asks Item for the partition or
// the gap; the order matters because Item reads what the shared DiskManager holds at that moment.
class OperationChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    if (test::RunTool({"sfdisk", "--version"}) != 0) GTEST_SKIP() << "sfdisk is not installed";
    m_image = m_dir.File("d.img");
    ASSERT_TRUE(test::MakeSparseFile(m_image, 256ull << 20));
    // Sectors 2048 to 43007. With 512-byte sectors that is 1 to 21 MB, leaving about 235 MB behind
    // it; with 4096-byte sectors the same numbers mean 8 to 168 MB, leaving about 88 MB.
    ASSERT_TRUE(test::SfdiskWrite(m_image, "label: dos\nstart=2048, size=40960, type=7\n"));
  }
  // Runs before m_dir is destroyed, so the drives are unlisted while the directory of their image
  // still exists.
  void TearDown() override { test::ClearListedDrives(); }

  // Returns the first gap or the first partition of disk 0, or null when the disk is not listed or
  // has no such item.
  IPartitionManagerItemInterface* Item(bool free) {
    IDiskManagerItemInterface* d = DiskManager::Instance().FindDiskItem(0);
    IPartitionMangerInterface* m = d ? d->GetPartitionManager() : nullptr;
    for (uint32_t i = 0; m && i < m->GetItemCount(); ++i) {
      if ((m->GetItem(i)->IsFree() != 0) == free) return m->GetItem(i);
    }
    return nullptr;
  }

  test::TempDir m_dir;
  std::string m_image;
};

TEST_F(OperationChoices, CreateRecordOfAPrimary) {
  test::ListDrives({{m_image, 512, false}});
  IPartitionManagerItemInterface* gap = Item(true);
  ASSERT_NE(gap, nullptr);
  CreateChoices c;
  c.frontMB = 10;
  c.sizeMB = 100;
  c.kind = PartitionKind::kPrimary;
  c.driveLetter = "*";
  c.fileSystem = "FAT32";
  c.label = "data";
  OperationRecord r;
  ChoiceRefusal refused;
  ASSERT_TRUE(BuildCreateRecord(*gap, c, r, &refused)) << refused.text;
  EXPECT_EQ(r.m_pPartitionItem, gap);
  // 1 MB is 2048 sectors of 512 bytes, so the 10 MB in front are 20480 sectors and the 100 MB of
  // size are 204800.
  EXPECT_EQ(r.startSector, gap->GetStartSector() + 20480);
  EXPECT_EQ(r.m_n64SectorCount, 204800u);
  EXPECT_EQ(r.m_bPrimary, 1);
  EXPECT_EQ(r.m_cDriveLetter, '*');
  EXPECT_EQ(r.m_strLabel, "DATA");  // a FAT label is stored upper case
  EXPECT_EQ(r.m_strFileSystem, "FAT32");
  EXPECT_EQ(r.m_fileSystemType, 4);
  // The default cluster is worked out for the new partition's own 204800 sectors, not for the
  // whole gap.
  EXPECT_EQ(r.m_nClusterBytes,
            static_cast<int32_t>(ClusterSizeFromName("Default", 4, 512, 204800)));
}

TEST_F(OperationChoices, CreateRefusalsNameTheirChoice) {
  // The 64K row fails on the gap because FAT32 needs at least 65525 clusters, about 4 GB at that
  // size, and only 235 MB are free. The row with 200 MB in front fails on the size, since 200 +
  // 100 exceeds 235. In the 4096-byte rows 100 MB would not fit the 88 MB left either, yet the
  // cluster is named, so the cluster has to be checked before the size.
  struct Case {
    int sectorBytes;
    uint32_t frontMB, sizeMB;
    const char* fs;
    const char* cluster;
    const char* letter;
    const char* label;
    ChoiceField field;
    const char* text;  // a part of the refusal's sentence
  } cases[] = {
      {512, 0, 100, "FAT32", "Default", "*", "a:b", ChoiceField::kLabel, "cannot hold ':'"},
      {512, 0, 100, "NTFS", "Default", "#", "x", ChoiceField::kDriveLetter,
       "drive letter # is not free"},
      {512, 0, 100, "FAT32", "64K", "*", "x", ChoiceField::kGap,
       "no FAT32 partition with cluster size 64K fits this gap"},
      {512, 0, 6, "NTFS", "Default", "*", "x", ChoiceField::kSize, "must lie between 8 and"},
      {512, 200, 100, "NTFS", "Default", "*", "x", ChoiceField::kSize, "must lie between"},
      {4096, 0, 100, "NTFS", "512Bytes", "*", "x", ChoiceField::kCluster,
       "a 512-byte cluster is smaller than the disk's 4096-byte sectors"},
      {4096, 0, 100, "FAT32", "2K", "*", "x", ChoiceField::kCluster,
       "a 2048-byte cluster is smaller than the disk's 4096-byte sectors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fs) + " " + c.cluster + " " + std::to_string(c.sectorBytes) + " " +
                 c.text);
    test::ListDrives({{m_image, c.sectorBytes, false}});
    IPartitionManagerItemInterface* gap = Item(true);
    ASSERT_NE(gap, nullptr);
    CreateChoices choices;
    choices.frontMB = c.frontMB;
    choices.sizeMB = c.sizeMB;
    choices.kind = PartitionKind::kPrimary;
    choices.driveLetter = c.letter;
    choices.fileSystem = c.fs;
    choices.clusterName = c.cluster;
    choices.label = c.label;
    OperationRecord r;
    // A marker that none of the rows asks for: had a refused build written its sector count, the 5
    // would be gone.
    r.SetSectorCount(5);
    ChoiceRefusal refused;
    EXPECT_FALSE(BuildCreateRecord(*gap, choices, r, &refused));
    EXPECT_STREQ(FieldName(refused.field), FieldName(c.field));
    EXPECT_NE(refused.text.find(c.text), std::string::npos) << refused.text;
    EXPECT_EQ(r.m_n64SectorCount, 5u);  // untouched
    EXPECT_EQ(r.m_pPartitionItem, nullptr);
  }
}

TEST_F(OperationChoices, FormatRecordAndItsRefusals) {
  const struct {
    int sectorBytes;
    const char* fs;
    const char* cluster;
    const char* label;
    bool built;
    const char* text;
  } cases[] = {
      {512, "NTFS", "512Bytes", "Data", true, ""},
      {512, "FAT32", "4K", "data", true, ""},
      {512, "FAT32", "Default", "a*b", false, "cannot hold '*'"},
      {4096, "NTFS", "512Bytes", "x", false, "smaller than the disk's 4096-byte sectors"},
      {4096, "NTFS", "4K", "x", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fs) + " " + c.cluster + " " + std::to_string(c.sectorBytes));
    test::ListDrives({{m_image, c.sectorBytes, false}});
    IPartitionManagerItemInterface* part = Item(false);
    ASSERT_NE(part, nullptr);
    FormatChoices choices;
    choices.fileSystem = c.fs;
    choices.clusterName = c.cluster;
    choices.label = c.label;
    OperationRecord r;
    ChoiceRefusal refused;
    ASSERT_EQ(BuildFormatRecord(*part, choices, r, &refused), c.built) << refused.text;
    if (!c.built) {
      EXPECT_NE(refused.text.find(c.text), std::string::npos) << refused.text;
      EXPECT_EQ(r.m_pPartitionItem, nullptr);
      continue;
    }
    EXPECT_EQ(r.m_pPartitionItem, part);
    EXPECT_EQ(r.m_cDriveLetter, part->GetDriveLetter());
    EXPECT_EQ(r.m_strFileSystem, c.fs);
    // Only the FAT32 label goes to upper case: "data" becomes "DATA", while the NTFS label "Data"
    // keeps its case.
    EXPECT_EQ(r.m_strLabel, std::string(c.fs) == "FAT32" ? "DATA" : c.label);
    // The type passed in comes from the record itself, so this checks the cluster size for that
    // type and does not prove the type right.
    EXPECT_EQ(r.m_nClusterBytes,
              static_cast<int32_t>(ClusterSizeFromName(c.cluster, r.m_fileSystemType, c.sectorBytes,
                                                       part->GetSectorCount())));
  }
}

}  // namespace
}  // namespace zt
