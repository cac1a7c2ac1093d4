// Before any test of this program runs, the disk source is set to an empty
// explicit list, so that nothing here can ever fall back to the machine's
// own disks; tests that need disks name their image files.
#include <gtest/gtest.h>

#include "disk/disk_source.h"

namespace zt::test {
namespace {

class NoMachineDisks : public ::testing::Environment {
 public:
  void SetUp() override { DiskSource::Instance().SetDrives({}); }
};

const auto* const kNoMachineDisks =
    ::testing::AddGlobalTestEnvironment(new NoMachineDisks);  // gtest owns it

}  // namespace
}  // namespace zt::test
