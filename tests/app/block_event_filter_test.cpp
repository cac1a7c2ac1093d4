// Which block device events change the disk list, told with made-up
// events: drives and partitions that come and go count, a "change" only
// when the capacity changed; with the drives named, only their devices, the
// loop devices bound to a named image (also after their detach) and the
// partitions of those.
#include "app/block_event_filter.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace zt {
namespace {

constexpr const char* kImage = "/srv/images/stick.img";

BlockDeviceEvent Event(const char* action, const char* name, dev_t device, uint64_t size,
                       const char* backing = "") {
  BlockDeviceEvent e;
  e.action = action;
  e.sysName = name;
  e.device = device;
  e.wholeDisk = device;
  e.sizeKnown = std::string(action) != "remove";
  e.sizeBytes = size;
  e.backingFile = backing;
  return e;
}

BlockDeviceEvent Partition(const char* action, const char* name, dev_t device, dev_t disk) {
  BlockDeviceEvent e = Event(action, name, device, 1 << 20);
  e.isPartition = true;
  e.wholeDisk = disk;
  return e;
}

struct FilterCase {
  const char* what;
  BlockDeviceEvent event;
  bool counts;
};

TEST(BlockEventFilterTest, MachineDisksCountWhenTheyComeGoOrResize) {
  const dev_t sdb = makedev(8, 16);
  const dev_t sdb1 = makedev(8, 17);
  const dev_t loop3 = makedev(7, 3);
  BlockEventFilter filter;
  filter.WatchMachine();
  filter.Know(WatchedBlockDevice{"sdb", sdb, 8ull << 30}, false);
  BlockDeviceEvent resized = Event("change", "sdb", sdb, 8ull << 30);
  resized.resize = true;
  BlockDeviceEvent card = Event("change", "sdb", sdb, 8ull << 30);
  card.mediaChange = true;
  const FilterCase cases[] = {
      {"a closed writer's change, same size", Event("change", "sdb", sdb, 8ull << 30), false},
      {"a new stick", Event("add", "sdc", makedev(8, 32), 16ull << 30), true},
      {"a partition added", Partition("add", "sdb1", sdb1, sdb), true},
      {"a partition removed", Partition("remove", "sdb1", sdb1, sdb), true},
      {"the kernel's resize", resized, true},
      {"a card taken out", card, true},
      {"a new size without a flag", Event("change", "sdb", sdb, 4ull << 30), true},
      {"the same size again", Event("change", "sdb", sdb, 4ull << 30), false},
      {"a loop device bound", Event("change", "loop3", loop3, 64 << 20, "/tmp/a.img"), true},
      {"its changes after", Event("change", "loop3", loop3, 64 << 20, "/tmp/a.img"), false},
      {"a loop device detached", Event("change", "loop3", loop3, 0), true},
      {"a drive pulled", Event("remove", "sdb", sdb, 0), true},
      {"a device moved", Event("move", "sdb", sdb, 8ull << 30), false},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter.Counts(c.event), c.counts);
  }
}

TEST(BlockEventFilterTest, NamedDrivesCountOnlyTheirOwnDevices) {
  const dev_t named = makedev(8, 48);  // sdd, named with --disk
  const dev_t bound = makedev(7, 1);   // loop1, bound to the image at start
  const dev_t later = makedev(7, 4);   // loop4, bound while the window runs
  const dev_t other = makedev(7, 5);   // loop5, some other file
  BlockEventFilter filter;
  filter.WatchNamed({WatchedBlockDevice{"sdd", named, 1ull << 30}}, {kImage});
  filter.Know(WatchedBlockDevice{"loop1", bound, 64 << 20}, true);
  BlockDeviceEvent orphan = Partition("remove", "loop1p2", makedev(259, 9), 0);
  BlockDeviceEvent orphanOther = Partition("remove", "loop5p1", makedev(259, 10), 0);
  const FilterCase cases[] = {
      {"a machine disk", Event("add", "sda", makedev(8, 0), 1ull << 40), false},
      {"a machine disk's partition", Partition("add", "sda1", makedev(8, 1), makedev(8, 0)), false},
      {"the named device resized", Event("change", "sdd", named, 2ull << 30), true},
      {"the named device's partition", Partition("add", "sdd1", makedev(8, 49), named), true},
      {"the bound loop device's partition", Partition("add", "loop1p1", makedev(259, 8), bound),
       true},
      {"a partition whose disk went, by its name", orphan, true},
      {"another loop device's partition, by its name", orphanOther, false},
      {"a loop device bound to another file", Event("change", "loop5", other, 1 << 20, "/tmp/x"),
       false},
      {"a loop device bound to the image", Event("change", "loop4", later, 64 << 20, kImage), true},
      {"the same device's partition", Partition("add", "loop4p1", makedev(259, 11), later), true},
      {"that device detached", Event("change", "loop4", later, 0), true},
      {"the start's loop device detached", Event("change", "loop1", bound, 0), true},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter.Counts(c.event), c.counts);
  }
  // A reload watches afresh after loop4 was detached, while the event of
  // the detach still waits: it counts all the same.
  BlockEventFilter reloaded;
  reloaded.WatchNamed({}, {kImage});
  EXPECT_TRUE(reloaded.Counts(Event("change", "loop4", later, 64 << 20, kImage)));
  reloaded.WatchNamed({}, {kImage});
  EXPECT_TRUE(reloaded.Counts(Event("change", "loop4", later, 0)));
  // loop10's partitions are not loop1's.
  EXPECT_FALSE(filter.Counts(Partition("remove", "loop10p1", makedev(259, 12), 0)));
}

}  // namespace
}  // namespace zt
