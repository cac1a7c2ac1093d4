// The environment of every test program that can reach disks: before any
// test runs, the disk source is an explicit empty list and no volume is
// known, so that nothing can fall back to the machine's own disks; tests
// that need disks name their image files.
//
// It registers itself when linked, so it is its own object library
// (zt_test_environment) rather than part of the helpers' static library,
// from which the linker would drop it.
#include <gtest/gtest.h>

#include "disk/disk_source.h"
#include "disk/mount_point_list.h"
#include "partition/disk_manager.h"

namespace zt::test {
namespace {

class NoMachineDisks : public ::testing::Environment {
 public:
  void SetUp() override {
    DiskManager::SetSource(DiskSource::Named({}));
    MountPointList::Instance().SetRecordsForTest({});
  }
};

[[maybe_unused]] ::testing::Environment* const kNoMachineDisks =
    ::testing::AddGlobalTestEnvironment(new NoMachineDisks);  // gtest owns it

}  // namespace
}  // namespace zt::test
