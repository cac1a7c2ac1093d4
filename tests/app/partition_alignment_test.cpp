// The alignment of new partitions as the command line and the settings
// file name it, and what the setting reads as when it is missing or not
// one of the two values.
#include "app/partition_alignment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/disk_autoplay.h"
#include "disk/private_profile.h"
#include "tests/support/private_runtime.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

const char* Name(PartitionAlignment a) { return a == PartitionAlignment::kMiB ? "1MiB" : "track"; }

TEST(PartitionAlignment, SettingAndOptionValues) {
  test::TempDir dir;
  test::PrivateRuntime runtime{dir.path()};
  const std::string settings = SettingsFilePath();
  ASSERT_FALSE(settings.empty());
  EXPECT_STREQ(Name(AlignmentSetting()), "track");  // no file at all
  std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
  const struct {
    const char* value;
    bool parses;
    PartitionAlignment alignment;
  } cases[] = {
      {"1MiB", true, PartitionAlignment::kMiB},    {"1mib", true, PartitionAlignment::kMiB},
      {"track", true, PartitionAlignment::kTrack}, {"Track", true, PartitionAlignment::kTrack},
      {"2MiB", false, PartitionAlignment::kTrack}, {"1M", false, PartitionAlignment::kTrack},
      {"", false, PartitionAlignment::kTrack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PartitionAlignment parsed = PartitionAlignment::kTrack;
    EXPECT_EQ(ParseAlignment(c.value, &parsed), c.parses);
    if (c.parses) {
      EXPECT_STREQ(Name(parsed), Name(c.alignment));
    }
    ASSERT_EQ(WritePrivateProfileString(settings, "Partitions", "Alignment", c.value), 0);
    EXPECT_STREQ(Name(AlignmentSetting()), Name(c.alignment));
  }
}

}  // namespace
}  // namespace zt
