/*
 * Exercises reading, writing and deleting keys in INI files, each test in its own temporary
 * directory. Writes go through the profile functions and are checked both by reading the value
 * back and by comparing the whole file, so a change to unrelated lines shows up too. Write and
 * delete return 0 on success.
 */
#include "disk/private_profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace zt {
namespace {

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the line endings as they are on disk, which the CRLF comparisons rely on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // next call reads it.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(PrivateProfile, MissingFileReadsAsEmpty) {
  test::TempDir dir;
  EXPECT_EQ(GetPrivateProfileString(dir.File("none.ini"), "a", "b", "dflt"), "dflt");
  EXPECT_TRUE(GetPrivateProfileKeys(dir.File("none.ini"), "a").empty());
}

TEST(PrivateProfile, RoundTripCreatesFileAndSections) {
  test::TempDir dir;
  const std::string ini = dir.File("x.ini");
  ASSERT_EQ(WritePrivateProfileString(ini, "boot loader", "default", "multi(0)x"), 0);
  ASSERT_EQ(WritePrivateProfileString(ini, "operating systems", "k1", "\"One\" /fast"), 0);
  ASSERT_EQ(WritePrivateProfileString(ini, "operating systems", "k2", "Two"), 0);
  // Section and key match regardless of case, so this replaces the first value; the file keeps the
  // spelling it was created with.
  ASSERT_EQ(WritePrivateProfileString(ini, "Boot Loader", "DEFAULT", "changed"), 0);
  EXPECT_EQ(GetPrivateProfileString(ini, "boot loader", "default", ""), "changed");
  EXPECT_EQ(GetPrivateProfileString(ini, "OPERATING SYSTEMS", "K1", ""), "\"One\" /fast");
  EXPECT_EQ(GetPrivateProfileKeys(ini, "operating systems"),
            (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(ReadAll(ini),
            "[boot loader]\ndefault=changed\n[operating systems]\nk1=\"One\" /fast\nk2=Two\n");
}

TEST(PrivateProfile, KeepsOtherLinesAndLineEndings) {
  test::TempDir dir;
  const std::string ini = dir.File("boot.ini");
  WriteAll(ini, "; comment\r\n[boot loader]\r\ntimeout=30\r\n\r\n[other]\r\nx = 1 \r\n");
  // The new key goes after the section's last key, ahead of the blank line, and takes the file's
  // CRLF ending.
  ASSERT_EQ(WritePrivateProfileString(ini, "boot loader", "default", "d"), 0);
  EXPECT_EQ(ReadAll(ini),
            "; comment\r\n[boot loader]\r\ntimeout=30\r\ndefault=d\r\n\r\n"
            "[other]\r\nx = 1 \r\n");
  // Spaces around the value are trimmed on reading only; the line itself stays "x = 1 ".
  EXPECT_EQ(GetPrivateProfileString(ini, "other", "x", ""), "1");
  ASSERT_EQ(DeletePrivateProfileKey(ini, "boot loader", "timeout"), 0);
  EXPECT_EQ(ReadAll(ini), "; comment\r\n[boot loader]\r\ndefault=d\r\n\r\n[other]\r\nx = 1 \r\n");
}

TEST(PrivateProfile, WriteIntoMissingDirectoryFails) {
  test::TempDir dir;
  // The parent directory is not created by the write, so a caller has to make it first.
  EXPECT_NE(WritePrivateProfileString(dir.File("no/such.ini"), "s", "k", "v"), 0);
}

}  // namespace
}  // namespace zt
