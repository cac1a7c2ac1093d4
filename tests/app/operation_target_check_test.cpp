// Whether an open dialog's partition or gap is still on its drive, read
// afresh from images whose tables sfdisk writes: the same partition (start
// and length) or a gap no partition covers stays; a moved or removed
// partition, a filled gap, a drive cut shorter or removed is gone, and the
// message names the drive.
#include "app/operation_target_check.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

constexpr const char* kTable = "start=2048,size=20480,type=c\nstart=40960,size=20480,type=7\n";

struct TargetCase {
  const char* what;
  bool isGap;
  uint64_t start, end;
  const char* tableAfter;  // sfdisk input; null: the image is removed
  const char* sizeAfter;   // truncate -s, or null
  const char* gone;        // part of the message; null: still there
};

TEST(OperationTargetCheckTest, TargetStaysOrGoesWithTheDrive) {
  const TargetCase cases[] = {
      {"the partition unchanged", false, 2048, 22527, kTable, nullptr, nullptr},
      {"another partition changed", false, 2048, 22527, "start=2048,size=20480,type=c\n", nullptr,
       nullptr},
      {"the partition moved", false, 2048, 22527, "start=4096,size=20480,type=c\n", nullptr,
       "has changed: the partition is no longer there"},
      {"the partition resized", false, 2048, 22527, "start=2048,size=30720,type=c\n", nullptr,
       "has changed: the partition is no longer there"},
      {"the gap untouched", true, 22528, 40959, "start=40960,size=20480,type=7\n", nullptr,
       nullptr},
      {"the gap filled", true, 22528, 40959,
       "start=2048,size=20480,type=c\nstart=24576,size=8192,type=c\nstart=40960,size=20480,type="
       "7\n",
       nullptr, "has changed: the unallocated space is no longer there"},
      {"the drive cut shorter", true, 61440, 81919, kTable, "32M",
       "has changed: the unallocated space is no longer there"},
      {"the drive removed", false, 2048, 22527, nullptr, nullptr,
       "is no longer there; nothing was written"},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string image = dir.File("drive.img");
    std::string out;
    ASSERT_EQ(test::RunTool({"truncate", "-s", "40M", image}, "", &out), 0);
    ASSERT_EQ(test::RunTool({"/usr/sbin/sfdisk", "-q", image}, kTable, &out), 0) << out;
    const OperationTarget target{1, image, 512, c.isGap, c.start, c.end};
    ASSERT_EQ(TargetGoneText(target), "") << "the target is there before anything changed";
    if (c.tableAfter == nullptr) {
      ASSERT_EQ(std::remove(image.c_str()), 0);
    } else {
      ASSERT_EQ(test::RunTool({"/usr/sbin/sfdisk", "-q", image}, c.tableAfter, &out), 0) << out;
    }
    if (c.sizeAfter != nullptr) {
      ASSERT_EQ(test::RunTool({"truncate", "-s", c.sizeAfter, image}, "", &out), 0);
    }
    const std::string text = TargetGoneText(target);
    if (c.gone == nullptr) {
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_NE(text.find(c.gone), std::string::npos) << text;
    EXPECT_NE(text.find("disk 2 (" + image + ")"), std::string::npos) << text;
    EXPECT_NE(text.find("nothing was written"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zt
