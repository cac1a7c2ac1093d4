// The span of one disk-list refresh, during which facts read from a drive
// may be reused instead of read again.
//
// Building the disk list asks the same questions several times (the volume
// list and the enumeration both probe every drive; the partition model
// probes every partition for its file system and again for its label).
// Inside a ListingScope such answers are remembered; any write to a drive
// through this program forgets them, and outside a scope nothing is
// remembered at all, so a probe after a format always reads the disk.
#pragma once

#include <cstdint>

namespace zt {

class ListingScope {
 public:
  ListingScope();
  ~ListingScope();
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;

  static bool Active();
  // Changes whenever remembered answers become invalid.
  static uint64_t Generation();
};

// Called before this program writes to any drive.
void NoteDriveWrite();

}  // namespace zt
