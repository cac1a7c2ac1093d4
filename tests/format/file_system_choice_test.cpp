/*
 * Checks how a file system name or code leads to a formatter, a FAT type and a partition type
 * byte. The first two tests feed names, including null and unknown ones, to the lookup functions;
 * the last walks the descriptor table and requires each lookup to lead back to the row it started
 * from.
 */
#include "format/file_system_choice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "format/fat_format_request.h"
#include "partition/file_system_type.h"

namespace zt {
namespace {

// The first four letters decide, in either case: "NtFs5" is NTFS, while "NTF" is too short and
// falls to FAT32, as other unknown names do.
TEST(FileSystemChoice, OnlyFourCharactersSelectNtfs) {
  const struct {
    const char* name;
    bool ntfs;
    uint32_t fatType;
  } cases[] = {
      {"NTFS", true, 0},
      {"ntfs", true, 0},
      {"NtFs5", true, 0},
      {"NTFSX", true, 0},
      {"NTF", false, kFatType32},
      {"FAT32", false, kFatType32},
      {"FAT", false, kFatType32},
      {"fat32", false, kFatType32},
      {"FAT16", false, kFatType16},
      {"fat16", false, kFatType16},
      {"FAT12", false, kFatType12},
      {"Unformatted", false, kFatType32},
      {"", false, kFatType32},
      {nullptr, false, kFatType32},
  };
  for (const auto& c : cases) {
    const char* shown = c.name ? c.name : "(null)";
    EXPECT_EQ(IsNtfsName(c.name), c.ntfs) << shown;
    // The 0 in the NTFS rows is only a filler and is not compared.
    if (!c.ntfs) {
      EXPECT_EQ(FatTypeForName(c.name), c.fatType) << shown;
    }
  }
}

TEST(FileSystemChoice, PartitionTypeOfTheFormattedFileSystem) {
  const struct {
    const char* name;
    uint8_t type;
  } cases[] = {
      {"NTFS", 0x07},  {"ntfs", 0x07},  {"FAT32", 0x0C}, {"FAT", 0x0C},
      {"FAT16", 0x0E}, {"fat12", 0x01}, {nullptr, 0x0C},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartitionTypeForName(c.name), c.type) << (c.name ? c.name : "(null)");
  }
}

// The file system table and the formatters agree: every formattable row
// has a formatter of its own, selected by its own name, and every row's
// name and probe names belong to it alone.
TEST(FileSystemChoice, EveryFormattableRowHasItsFormatter) {
  std::set<std::string> names;
  for (const FileSystemDescriptor& fs : FileSystemDescriptors()) {
    SCOPED_TRACE(fs.name);
    EXPECT_TRUE(names.insert(fs.name).second);
    // Addresses are compared, so the lookups must return the table's own row, not an equal copy.
    // The loop variable is a reference for the same reason.
    EXPECT_EQ(FindFileSystem(fs.code), &fs);
    EXPECT_EQ(FindFileSystemNamed(fs.name), &fs);
    EXPECT_STREQ(GetFileSystemName(fs.code), fs.name);
    for (const char* probed : fs.probeNames) {
      if (probed != nullptr) {
        EXPECT_EQ(FindProbedFileSystem(probed), &fs) << probed;
      }
    }
    if (!fs.formattable) continue;
    // An unknown code falls back to FAT32's formatter, so comparing codes catches a formattable
    // row that has none of its own.
    EXPECT_EQ(FormatterFor(fs.code).code, fs.code);
    EXPECT_NE(FormatterFor(fs.code).format, nullptr);
    EXPECT_EQ(&FileSystemForFormatName(fs.name), &fs);
    EXPECT_EQ(PartitionTypeForName(fs.name), fs.formattedPartitionType);
    EXPECT_GT(fs.maxSectors, fs.minSectors);
  }
  // A code the program does not format follows FAT32's rules.
  EXPECT_EQ(FormatRulesFor(kFsFat16).code, kFsFat32);
  EXPECT_EQ(FormatterFor(kFsOther).code, kFsFat32);
}

}  // namespace
}  // namespace zt
