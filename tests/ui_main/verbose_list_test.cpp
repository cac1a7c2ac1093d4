// With diagnostics on, the window's listing says what it lists: how many
// disks, each disk with its type and item count, each row with its text;
// no line is a member dump.
#include "base/diagnostics.h"
#include "main_window_fixture.h"
#include "tests/support/diagnostic_lines.h"

namespace zt::testing {
namespace {

TEST_F(MainWindowTest, VerboseListingSaysWhatItLists) {
  SetDiagnosticsEnabled(true);
  ::testing::internal::CaptureStderr();
  OpenWindow();
  const std::string err = ::testing::internal::GetCapturedStderr();
  SetDiagnosticsEnabled(false);
  EXPECT_NE(err.find("window: listing 3 disks\n"), std::string::npos) << err;
  EXPECT_NE(err.find("window: disk 1: MBR, "), std::string::npos) << err;
  EXPECT_NE(err.find("window: disk 3: RemovableMedia, "), std::string::npos) << err;
  EXPECT_NE(err.find("window: gap row \"*|Unallocated |"), std::string::npos) << err;
  EXPECT_NE(err.find("window: partition row \""), std::string::npos) << err;
  EXPECT_EQ(test::MemberDumpLines(err), "");
}

}  // namespace
}  // namespace zt::testing
