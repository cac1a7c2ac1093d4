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
      // What is not UTF-8 text cannot be stored as given: refused, naming
      // the first byte that starts no whole character (a cut-off character,
      // a stray byte, an overlong form, a surrogate).
      {"NTFS", "ab\xc3", false,
       "an NTFS volume label cannot hold byte 0xC3 (not a whole UTF-8 character)"},
      {"NTFS", "\xff\xfe", false, "byte 0xFF (not a whole UTF-8 character)"},
      {"NTFS", "a\x80", false, "byte 0x80 (not a whole UTF-8 character)"},
      {"NTFS", "\xc0\xaf", false, "byte 0xC0 (not a whole UTF-8 character)"},
      {"NTFS", "\xe0\x80\xaf", false, "byte 0xE0 (not a whole UTF-8 character)"},
      {"NTFS", "\xed\xa0\x80", false, "byte 0xED (not a whole UTF-8 character)"},
      {"NTFS", "\xf4\x90\x80\x80", false, "byte 0xF4 (not a whole UTF-8 character)"},
      {"NTFS", "\xe2\x82\xac\xf0\x9f\x98\x80", true, "\xe2\x82\xac\xf0\x9f\x98\x80"},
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
