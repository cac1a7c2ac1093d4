// Every test of this program starts with no drives and no known volumes, so
// nothing can reach the machine's own disks unless a test names an image.
#include <gtest/gtest.h>

#include "disk/disk_source.h"
#include "disk/mount_point_list.h"

namespace zt::test {
namespace {

class NoMachineDisks : public testing::Environment {
 public:
  void SetUp() override {
    DiskSource::Instance().SetDrives({});
    MountPointList::Instance().SetRecordsForTest({});
  }
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new NoMachineDisks);

}  // namespace
}  // namespace zt::test
