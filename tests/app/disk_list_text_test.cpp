/*
 * Checks the text of the disk list's rows: an item with fixed answers goes through
 * DiskListColumnsOf, and DiskListRowText joins the columns, each followed by a bar. One test walks
 * through a system partition, a gap, a full data partition and an overlong label.
 */
#include "app/disk_list_text.h"

#include <gtest/gtest.h>

#include "partition/file_system_type.h"
#include "partition/partition_manager_item_interface.h"

namespace zt {
namespace {

// An item with fixed answers, as the disk list reads them.
struct FixedItem : IPartitionManagerItemInterface {
  uint64_t GetSectorCount() const override { return 0; }
  uint64_t GetStartSector() const override { return 0; }
  uint64_t GetEndSector() const override { return 0; }
  int32_t GetBytesPerSector() const override { return 512; }
  int32_t GetFileSystemType() const override { return fs; }
  uint64_t GetTotalBytes() const override { return total; }
  uint64_t GetUsedBytes() const override { return used; }
  // Unsigned, so a test must keep used at or below total, or the free size wraps to a huge number.
  uint64_t GetFreeBytes() const override { return total - used; }
  char GetDriveLetter() const override { return letter; }
  int32_t IsPrimary() const override { return primary; }
  int32_t IsActive() const override { return active; }
  int32_t IsSystem() const override { return system; }
  int32_t IsFree() const override { return gap; }
  const char* GetVolumeLabel() const override { return label; }
  // Null here and in the next two getters, so a row has to be built from the plain answers alone.
  IPartitionEntryInterface* GetPartitionEntry() override { return nullptr; }
  IFileSystemItemInterface* GetFileSystemItem() override { return nullptr; }
  IPartitionMangerInterface* GetPartitionManager() override { return nullptr; }

  int32_t fs = kFsNtfs;
  uint64_t total = 0;
  uint64_t used = 0;
  char letter = '*';
  int32_t primary = 1, active = 0, system = 0, gap = 0;
  const char* label = "";
};

TEST(DiskListText, RowTexts) {
  FixedItem win;
  win.letter = 'C';
  win.label = "WIN";
  win.total = 40ull << 30;
  win.used = 12ull * (1ull << 30) + (1ull << 29);
  win.system = 1;
  win.active = 1;  // System wins over Boot
  EXPECT_EQ(DiskListRowText(DiskListColumnsOf(win)),
            "C: WIN|NTFS|40.00 GB|12.50 GB|27.50 GB|System|Primary|");

  FixedItem gap;
  gap.gap = 1;
  gap.primary = 0;
  // A letter of 0 shows as '*', just as the default letter '*' does.
  gap.letter = 0;
  gap.total = gap.used = 0;
  // 16065 * 512 is 8225280 bytes, which divided by 1048576 gives 7.84 MB. The file system is still
  // kFsNtfs, yet the column reads Unallocated, so the gap flag outranks the type.
  gap.total = 16065ull * 512;
  gap.used = 0;
  EXPECT_EQ(DiskListRowText(DiskListColumnsOf(gap)),
            "*|Unallocated |7.84 MB|0 Bytes|7.84 MB|None|Logical|");

  FixedItem data;
  data.label = "DATA";
  data.fs = kFsFat32;
  data.primary = 0;
  data.active = 1;
  data.total = data.used = 1536;
  EXPECT_EQ(DiskListRowText(DiskListColumnsOf(data)),
            "* DATA|FAT32|1.50 KB|1.50 KB|0 Bytes|Boot|Logical|");

  // The row buffer of 63 characters cuts a long label.
  FixedItem longLabel;
  // The item's label is a bare pointer, so this string must outlive the calls below.
  std::string text(100, 'x');
  longLabel.label = text.c_str();
  longLabel.fs = 9;
  EXPECT_EQ(DiskListColumnsOf(longLabel).partition.size(), 63u);
  EXPECT_EQ(DiskListColumnsOf(longLabel).fileSystem, "Other");
}

}  // namespace
}  // namespace zt
