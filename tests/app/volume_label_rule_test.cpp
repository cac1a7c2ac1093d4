// The volume label rule both front ends use: a label is stored whole or
// refused with the reason, never cut.
#include "app/volume_label_rule.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

TEST(VolumeLabelRule, StoredWholeOrRefusedNeverCut) {
  const struct {
    const char* fs;
    std::string label;
    bool ok;
    std::string result;  // the stored label, or what the reason must say
  } cases[] = {
      {"FAT32", "data", true, "DATA"},
      {"FAT32", "", true, ""},
      {"FAT32", "ELEVEN CHAR", true, "ELEVEN CHAR"},
      {"FAT32", "TWELVE CHARS", false,
       "a FAT volume label holds at most 11 characters; this one has 12"},
      {"FAT32", "a:b", false, "a FAT volume label cannot hold ':'"},
      {"FAT16", "a/b", false, "a FAT volume label cannot hold '/'"},
      {"FAT32", "a\\b", false, "a FAT volume label cannot hold '\\'"},
      {"FAT32", "a<b>", false, "a FAT volume label cannot hold '<'"},
      {"FAT32", "a\nb", false, "a FAT volume label cannot hold control character 0x0A"},
      {"FAT32", "caf\xc3\xa9", false, "a FAT volume label cannot hold '\xc3\xa9' (U+00E9)"},
      {"NTFS", "AB:/../etc", true, "AB:/../etc"},
      {"NTFS", "Mixed Case", true, "Mixed Case"},
      {"NTFS", "caf\xc3\xa9 cr\xc3\xa8me", false,
       "an NTFS volume label takes at most 11 bytes (a character beyond ASCII takes 2 to 4); "
       "this one has 12"},
      {"NTFS", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", true,
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
      // Six two-byte characters are 12 bytes: refused whole, not cut to 5
      // and a half.
      {"NTFS", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false, "this one has 12"},
      {"NTFS", "twelve bytes", false, "at most 11 bytes"},
  };
  for (const auto& c : cases) {
    std::string stored = "untouched", refused;
    EXPECT_EQ(CheckVolumeLabel(c.fs, c.label, &stored, &refused), c.ok) << c.label;
    if (c.ok) {
      EXPECT_EQ(stored, c.result) << c.label;
    } else {
      EXPECT_EQ(stored, "untouched") << c.label;
      EXPECT_NE(refused.find(c.result), std::string::npos) << c.label << ": " << refused;
    }
  }
}

}  // namespace
}  // namespace zt
