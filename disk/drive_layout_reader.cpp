#include "disk/drive_layout_reader.h"

#include <cerrno>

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

// A table read without the drive's lock may be one another program is
// writing at that moment. When the reading finds a problem it is read again
// under the lock taken shared, which no writer holds meanwhile; a writer
// that keeps the lock through the whole wait makes the disk busy instead of
// damaged. A drive this process has locked itself was read under that lock.
void ReadAgainUnderLock(const std::string& path, IDeviceOperateInterface& disk,
                        RememberedLayout* layout) {
  if (layout->findings.IsTrusted() || path.empty() || HoldsDriveLock(path)) return;
  int error = 0;
  DriveLock lock = LockDriveShared(path, kDriveLockWait, &error);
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
