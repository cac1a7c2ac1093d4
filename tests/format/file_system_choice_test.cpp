#include "format/file_system_choice.h"

#include <gtest/gtest.h>

#include "format/fat_format_request.h"

namespace zt {
namespace {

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
    if (!c.ntfs) {
      EXPECT_EQ(FatTypeForName(c.name), c.fatType) << shown;
    }
  }
}

}  // namespace
}  // namespace zt
