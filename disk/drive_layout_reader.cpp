#include "disk/drive_layout_reader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "base/diagnostics.h"
#include "disk/listing_scope.h"
#include "disk/mbr_table_reader.h"
#include "disk/platform/drive_lock.h"

namespace zt {
namespace {

// What one read of a drive's table gave, with the facts it was read under:
// a remembered answer is used only for the same path and geometry.
struct RememberedLayout {
  std::string path;
  int32_t bytesPerSector = 0;
  uint64_t totalSectors = 0;
  int32_t result = 0;
  std::vector<PartitionLayoutRecord> records;
  TableFindings findings;
};

ListingScopeCache<int32_t, RememberedLayout>& RememberedLayouts() {
  static ListingScopeCache<int32_t, RememberedLayout> layouts;
  return layouts;
}

int32_t Hand(const RememberedLayout& layout, std::vector<PartitionLayoutRecord>& out,
             TableFindings* findings) {
  out = layout.records;
  if (findings != nullptr) *findings = layout.findings;
  return layout.result;
}

// The waits of one listing for drives other programs hold add up to at
// most kListingWaitBudget, so that a listing of many such drives still
// answers in time; outside a listing each reading may wait kDriveLockWait.
constexpr std::chrono::milliseconds kListingWaitBudget{1000};

struct ListingWaits {
  uint64_t generation = 0;
  std::chrono::milliseconds left{0};
};

ListingWaits& Waits() {
  static ListingWaits waits;
  return waits;
}

std::chrono::milliseconds WaitAllowed() {
  if (!ListingScope::Active()) return kDriveLockWait;
  ListingWaits& w = Waits();
  if (w.generation != ListingScope::Generation()) {
    w.generation = ListingScope::Generation();
    w.left = kListingWaitBudget;
  }
  return std::min(w.left, kDriveLockWait);
}

void WaitSpent(std::chrono::steady_clock::duration spent) {
  if (!ListingScope::Active()) return;
  ListingWaits& w = Waits();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(spent);
  w.left = ms >= w.left ? std::chrono::milliseconds(0) : w.left - ms;
}

// A table read without the drive's lock may be one another program is
// writing at that moment. When the reading finds a problem it is read again
// under the lock taken shared, which no writer holds meanwhile; a writer
// that keeps the lock through the whole wait makes the disk busy instead of
// damaged. A drive this process has locked itself was read under that lock.
void ReadAgainUnderLock(const std::string& path, IDeviceOperateInterface& disk,
                        RememberedLayout* layout) {
  if (layout->findings.IsTrusted() || path.empty() || HoldsDriveLock(path)) return;
  int error = 0;
  const auto began = std::chrono::steady_clock::now();
  DriveLock lock = LockDriveShared(path, WaitAllowed(), &error);
  WaitSpent(std::chrono::steady_clock::now() - began);
  if (lock.IsHeld()) {
    layout->records.clear();
    layout->findings = TableFindings();
    layout->result = ReadMbrTable(disk, layout->bytesPerSector, layout->totalSectors,
                                  layout->records, &layout->findings);
    return;
  }
  if (error != EWOULDBLOCK) return;  // no lock to be had: the reading stands
  Diag("%s: a problem in the table while another program holds the drive: %s", path.c_str(),
       layout->findings.problems.front().c_str());
  layout->findings.problems.assign(1, kTableBeingWrittenText);
  layout->findings.busy = true;
}

}  // namespace

int32_t ReadDriveLayout(int32_t diskNumber, const std::string& path, IDeviceOperateInterface& disk,
                        int32_t bytesPerSector, uint64_t totalSectors,
                        std::vector<PartitionLayoutRecord>& out, TableFindings* findings) {
  const RememberedLayout* known = RememberedLayouts().Find(diskNumber);
  if (known != nullptr && known->path == path && known->bytesPerSector == bytesPerSector &&
      known->totalSectors == totalSectors) {
    return Hand(*known, out, findings);
  }
  RememberedLayout layout;
  layout.path = path;
  layout.bytesPerSector = bytesPerSector;
  layout.totalSectors = totalSectors;
  layout.result =
      ReadMbrTable(disk, bytesPerSector, totalSectors, layout.records, &layout.findings);
  ReadAgainUnderLock(path, disk, &layout);
  const int32_t result = Hand(layout, out, findings);
  RememberedLayouts().Remember(diskNumber, std::move(layout));
  return result;
}

}  // namespace zt
