// Disk types from the first sectors, the listing decision over probes, and
// the empty MBR of a blank drive.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "disk/disk_classify.h"
#include "disk/disk_signature.h"
#include "disk/disk_type.h"
#include "disk/drive_probe.h"

namespace zt {
namespace {

// Works on memory alone: hand-made first sectors go to ClassifyProbeBuffer, and hand-made
// DriveProbe records go to DecideDisk, so no drive is opened. The two steps belong together,
// because the type the first one finds is the first argument of Probe in the second table. Mbr
// starts from zeros and sets the disk signature and, on request, the bytes 55 AA, while
// SetSlotType adds partition types afterwards. The last two tests cover what a blank drive is
// given: a signature and an MBR built around the old boot code.
std::vector<uint8_t> Mbr(uint32_t signature, bool bootSignature) {
  std::vector<uint8_t> p(kProbeBytes, 0);
  StoreLE32(&p[440], signature);
  if (bootSignature) {
    p[510] = 0x55;
    p[511] = 0xAA;
  }
  return p;
}

// Slots count from 0. The table starts at byte 446 with 16 bytes per entry and the type at byte 4
// of an entry, so slot 3 has its type at 446 + 48 + 4 = 498.
void SetSlotType(std::vector<uint8_t>& p, int slot, uint8_t type) { p[446 + 16 * slot + 4] = type; }

TEST(ClassifyDiskTest, TypesFromTheFirstSectors) {
  struct Case {
    const char* name;
    std::vector<uint8_t> probe;
    int32_t bytesPerSector;
    bool readOk;
    int32_t want;
  };
  std::vector<Case> cases;
  cases.push_back({"mbr", Mbr(0x1234, true), 512, true, kDiskTypeMbr});
  cases.push_back({"read failed", Mbr(0x1234, true), 512, false, kDiskTypeUnknown});
  // Compare with "blank" below: without 55 AA, a nonzero signature gives unknown, while a zero one
  // gives uninitialized.
  cases.push_back({"no 55AA", Mbr(0x1234, false), 512, true, kDiskTypeUnknown});
  cases.push_back({"zero signature", Mbr(0, true), 512, true, kDiskTypeUninitialized});
  cases.push_back({"blank", Mbr(0, false), 512, true, kDiskTypeUninitialized});
  {
    auto p = Mbr(0x1234, true);
    SetSlotType(p, 0, 0xEE);
    cases.push_back({"protective mbr", p, 512, true, kDiskTypeGpt});
  }
  {
    auto p = Mbr(0x1234, true);
    // Index 1 is the second entry; the case name counts from one.
    SetSlotType(p, 1, 0xEE);
    cases.push_back({"0xEE outside slot 1 is not GPT", p, 512, true, kDiskTypeMbr});
  }
  {
    auto p = Mbr(0x1234, true);
    // Byte 512 begins sector 1 only with 512-byte sectors. With 4096-byte sectors the same bytes
    // lie inside sector 0, so the same buffer classifies as MBR.
    std::memcpy(&p[512], "EFI PART", 8);
    cases.push_back({"gpt header at 512", p, 512, true, kDiskTypeGpt});
    cases.push_back({"gpt header not at sector 1 of 4096", p, 4096, true, kDiskTypeMbr});
  }
  {
    auto p = Mbr(0x1234, true);
    std::memcpy(&p[4096], "EFI PART", 8);
    cases.push_back({"gpt header at 4096", p, 4096, true, kDiskTypeGpt});
  }
  for (int slot = 0; slot < 4; ++slot) {
    auto p = Mbr(0x1234, true);
    SetSlotType(p, slot, 0x42);
    cases.push_back({"dynamic", p, 512, true, kDiskTypeDynamic});
  }
  {
    // Three findings compete in one buffer, which fixes the order of the checks: the 0x42 entry
    // has to be looked for first.
    auto p = Mbr(0, true);
    SetSlotType(p, 3, 0x42);
    SetSlotType(p, 0, 0xEE);
    cases.push_back({"dynamic wins over GPT and zero signature", p, 512, true, kDiskTypeDynamic});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyProbeBuffer(c.probe.data(), c.bytesPerSector, c.readOk), c.want) << c.name;
  }
}

TEST(ClassifyDiskTest, TypeNames) {
  EXPECT_STREQ(GetDiskTypeName(0), "MBR");
  EXPECT_STREQ(GetDiskTypeName(1), "GPT");
  EXPECT_STREQ(GetDiskTypeName(2), "RemovableMedia");
  EXPECT_STREQ(GetDiskTypeName(3), "Unknow");
  EXPECT_STREQ(GetDiskTypeName(6), "Unknow");
}

DriveProbe Probe(int32_t type, bool tableEmpty, bool removable, const char* volume,
                 const char* table) {
  DriveProbe p;
  p.classifiedType = type;
  p.tableEmpty = tableEmpty;
  p.removable = removable;
  p.content.volumeType = volume;
  p.content.tableType = table;
  return p;
}

// A drive is initialised, which means written, only in rows with an empty table, no volume, no
// failed probe and no use. Removable rows are listed as type 2 whatever table or file system they
// carry.
TEST(DecideDiskTest, WhichDrivesAreListedAndWhichAreWritten) {
  using A = DiskAction;
  struct Case {
    const char* name;
    DriveProbe probe;
    bool inUse;
    DiskAction action;
    int32_t type;
    bool wholeDiskVolume;
  };
  const Case cases[] = {
      {"mbr", Probe(0, false, false, "", "dos"), false, A::kList, 0, false},
      {"mbr, removable", Probe(0, false, true, "", "dos"), false, A::kList, 2, false},
      {"blank", Probe(5, true, false, "", ""), false, A::kInitializeAndList, 0, false},
      {"blank, removable", Probe(5, true, true, "", ""), false, A::kInitializeAndList, 2, false},
      {"blank but in use", Probe(5, true, false, "", ""), true, A::kLeaveOut, 6, false},
      {"whole-disk ext4", Probe(5, true, false, "ext4", ""), false, A::kLeaveOut, 6, false},
      {"whole-disk ext4, removable", Probe(5, true, true, "ext4", ""), false, A::kList, 2, true},
      {"whole-disk FAT", Probe(0, false, false, "vfat", ""), false, A::kLeaveOut, 6, false},
      {"FAT superfloppy", Probe(0, false, true, "vfat", ""), false, A::kList, 2, true},
      {"LVM member", Probe(5, true, false, "LVM2_member", ""), false, A::kLeaveOut, 6, false},
      {"probe failed",
       [] {
         // Apart from probeFailed this equals the "blank" row, which gets written. A failed
         // content probe must therefore not pass for an empty drive.
         DriveProbe p = Probe(5, true, false, "", "");
         p.content.probeFailed = true;
         return p;
       }(),
       false, A::kLeaveOut, 6, false},
      {"zero signature, table lists partitions", Probe(5, false, false, "", "dos"), false, A::kList,
       0, false},
      {"gpt", Probe(1, false, false, "", "gpt"), false, A::kLeaveOut, 6, false},
      {"gpt, removable", Probe(1, false, true, "", "gpt"), false, A::kList, 2, false},
      {"dynamic", Probe(3, false, false, "", "dos"), false, A::kLeaveOut, 6, false},
      {"not recognised", Probe(6, false, false, "", ""), false, A::kLeaveOut, 6, false},
  };
  for (const Case& c : cases) {
    const DiskDecision d = DecideDisk(c.probe, c.inUse);
    EXPECT_EQ(d.action, c.action) << c.name;
    // The type counts for listed drives only; the 6 in the left-out rows is not compared.
    if (d.action != A::kLeaveOut) {
      EXPECT_EQ(d.diskType, c.type) << c.name;
    }
    EXPECT_EQ(d.wholeDiskVolume, c.wholeDiskVolume) << c.name;
  }
}

TEST(DiskSignatureTest, RangeAndFreshSeeds) {
  for (int i = 0; i < 200; ++i) {
    const uint32_t s = MakeDiskSignature();
    // The range is 4096 to 4096 + 2^28 - 1 = 268439551. Zero lies outside it, and has to, since a
    // zero signature classifies as uninitialized.
    EXPECT_GE(s, 4096u);
    EXPECT_LE(s, 268439551u);
  }
}

TEST(DiskSignatureTest, EmptyMbrKeepsTheBootCodeOnly) {
  std::vector<uint8_t> sector(4096);
  // With this pattern no byte from 444 to 509 starts as zero, so the zeros checked below must have
  // been written by BuildEmptyMbr.
  for (size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<uint8_t>(i * 13 + 1);
  const std::vector<uint8_t> before = sector;
  BuildEmptyMbr(sector.data(), 0x0ABCDEF0);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 440, sector.begin()));
  EXPECT_EQ(LoadLE32(&sector[440]), 0x0ABCDEF0u);
  EXPECT_EQ(sector[444], 0);
  EXPECT_EQ(sector[445], 0);
  for (size_t i = 446; i < 510; ++i) EXPECT_EQ(sector[i], 0) << i;
  EXPECT_EQ(sector[510], 0x55);
  EXPECT_EQ(sector[511], 0xAA);
  // The buffer is longer than 512 bytes to show that nothing behind the MBR is touched, even in a
  // 4096-byte sector.
  EXPECT_TRUE(std::equal(before.begin() + 512, before.end(), sector.begin() + 512));
}

}  // namespace
}  // namespace zt
