#include "disk/mbr_table_writer.h"

#include <cerrno>
#include <cstring>

#include "base/byte_order.h"
#include "base/diagnostics.h"
#include "base/error_table.h"
#include "base/layout/mbr_layout.h"
#include "disk/device_operate_interface.h"

namespace zt {

namespace {

constexpr size_t kMaxLogicalPartitions = kMbrMaxLogicalPartitions;

int32_t WriteResult(uint32_t rc) {
  // A medium the system will not let us write is the user-visible
  // "write-protected" case, whichever of these the kernel chose to report.
  if (rc == EROFS || rc == EPERM || rc == EACCES) return kErrWriteProtected;
  return static_cast<int32_t>(rc);
}

MbrEntry MakeEntry(uint8_t type, uint8_t boot, uint64_t absFirst, uint64_t absLast,
                   uint64_t relStart, uint64_t count, const MbrDiskFacts& facts) {
  MbrEntry e;
  e.bootIndicator = boot;
  e.type = type;
  LbaToChs(absFirst, facts.heads, facts.sectorsPerTrack, e.chsFirst);
  LbaToChs(absLast, facts.heads, facts.sectorsPerTrack, e.chsLast);
  e.startLba = static_cast<uint32_t>(relStart);
  e.sectorCount = static_cast<uint32_t>(count);
  return e;
}

uint8_t BootIndicator(const PartitionLayoutRecord& r) {
  return r.active != 0 ? kBootIndicatorActive : 0;
}

void NoteFailure(MbrWriteFailure* failure, std::string step, uint32_t error, int sectorsWritten) {
  if (failure == nullptr) return;
  failure->step = std::move(step);
  failure->error = static_cast<int>(error);
  failure->sectorsWritten = sectorsWritten;
}

}  // namespace

// Everything that makes a layout unwritable is found here, before the first
// byte goes to the disk.
int32_t ValidateMbrLayout(const MbrDiskFacts& facts,
                          const std::vector<PartitionLayoutRecord>& records) {
  if (facts.bytesPerSector < static_cast<int32_t>(kMbrSectorBytes) ||
      facts.bytesPerSector % static_cast<int32_t>(kMbrSectorBytes) != 0)
    return kErrInvalidParams;
  size_t primaries = 0;
  size_t logicals = 0;
  uint64_t prevLast = 0;  // sector 0 is the MBR
  uint64_t extFirst = 0;
  uint64_t extLast = 0;
  for (const PartitionLayoutRecord& r : records) {
    // Type 0 marks an unused slot: such a partition would vanish from the
    // table, so it cannot be written as one.
    if (r.sectorCount == 0 || r.startSector == 0 || r.partitionType == 0) return kErrInvalidParams;
    const uint64_t last = r.startSector + r.sectorCount - 1;
    if (last < r.startSector) return kErrInvalidParams;  // wrapped
    if (r.startSector > kMbrMaxSector || last > kMbrMaxSector) return kErrMbr4GSectorLimit;
    if (last >= facts.totalSectors) return kErrInvalidParams;
    uint64_t first = r.startSector;
    if (r.primary != 0) {
      ++primaries;
    } else {
      // The EBR lies hiddenSectors in front of the partition and must be a
      // sector of its own.
      if (r.hiddenSectors == 0 || r.hiddenSectors >= r.startSector) return kErrInvalidParams;
      first = r.startSector - r.hiddenSectors;
      if (logicals == 0) extFirst = first;
      extLast = last;
      ++logicals;
    }
    if (first <= prevLast) return kErrInvalidParams;  // overlap, or not in start order
    prevLast = last;
  }
  if (logicals > kMaxLogicalPartitions) return kErrInvalidParams;
  if (primaries + (logicals > 0 ? 1 : 0) > static_cast<size_t>(kMbrEntryCount)) {
    return kErrInvalidParams;
  }
  if (logicals > 0) {
    // The extended partition spans its logicals; a primary inside that span
    // would overlap it.
    for (const PartitionLayoutRecord& r : records) {
      if (r.primary != 0 && r.startSector <= extLast &&
          r.startSector + r.sectorCount - 1 >= extFirst) {
        return kErrInvalidParams;
      }
    }
  }
  return 0;
}

int32_t WriteMbrLayout(IDeviceOperateInterface& disk, const MbrDiskFacts& facts,
                       const std::vector<PartitionLayoutRecord>& records,
                       MbrWriteFailure* failure) {
  if (int32_t rc = ValidateMbrLayout(facts, records); rc != 0) {
    Diag("MBR layout of %zu partitions refused (%d)", records.size(), rc);
    return rc;
  }
  const int32_t bps = facts.bytesPerSector;
  const size_t sectorBytes = static_cast<size_t>(bps);

  // Sector 0 keeps its boot code and everything past the table; only the
  // signature, the four slots and the boot signature are ours.
  std::vector<uint8_t> mbr(sectorBytes);
  if (uint32_t rc = disk.ReadSectors(mbr.data(), 0, 1, bps); rc != 0) {
    NoteFailure(failure, "reading the MBR (sector 0)", rc, 0);
    return static_cast<int32_t>(rc);
  }
  int written = 0;
  StoreLE32(mbr.data() + kMbrDiskSignatureOffset, facts.diskSignature);
  std::memset(mbr.data() + kMbrTableOffset, 0, kMbrEntryCount * kMbrEntrySize);
  SetBootSignature(mbr.data());

  std::vector<const PartitionLayoutRecord*> logicals;
  int slot = 0;
  for (const PartitionLayoutRecord& r : records) {
    if (r.primary == 0) {
      logicals.push_back(&r);
      continue;
    }
    const uint64_t last = r.startSector + r.sectorCount - 1;
    EncodeMbrEntry(mbr.data(), slot++,
                   MakeEntry(r.partitionType, BootIndicator(r), r.startSector, last, r.startSector,
                             r.sectorCount, facts));
  }

  if (!logicals.empty()) {
    const uint64_t extFirst = logicals.front()->startSector - logicals.front()->hiddenSectors;
    const uint64_t extLast = logicals.back()->startSector + logicals.back()->sectorCount - 1;
    // Slot after the last primary; the primaries were counted by ValidateMbrLayout.
    EncodeMbrEntry(
        mbr.data(), slot,
        MakeEntry(kTypeExtendedLba, 0, extFirst, extLast, extFirst, extLast - extFirst + 1, facts));

    // Written last to first: each EBR goes out only when everything it links
    // to is already in place, so an interrupted write leaves a chain that
    // still ends cleanly.
    std::vector<uint8_t> ebr(sectorBytes);
    for (size_t k = logicals.size(); k-- > 0;) {
      const PartitionLayoutRecord& r = *logicals[k];
      const uint64_t ebrSector = r.startSector - r.hiddenSectors;
      std::memset(ebr.data(), 0, sectorBytes);
      EncodeMbrEntry(
          ebr.data(), 0,
          MakeEntry(r.partitionType, BootIndicator(r), r.startSector,
                    r.startSector + r.sectorCount - 1, r.hiddenSectors, r.sectorCount, facts));
      if (k + 1 < logicals.size()) {
        const PartitionLayoutRecord& n = *logicals[k + 1];
        const uint64_t nextEbr = n.startSector - n.hiddenSectors;
        const uint64_t nextLast = n.startSector + n.sectorCount - 1;
        EncodeMbrEntry(ebr.data(), 1,
                       MakeEntry(kTypeExtendedChs, 0, nextEbr, nextLast, nextEbr - extFirst,
                                 nextLast - nextEbr + 1, facts));
      }
      SetBootSignature(ebr.data());
      if (uint32_t rc = disk.WriteSectors(ebr.data(), ebrSector, 1, bps); rc != 0) {
        Diag("EBR write at sector %llu failed: errno %u",
             static_cast<unsigned long long>(ebrSector), rc);
        NoteFailure(failure, "writing the EBR at sector " + std::to_string(ebrSector), rc, written);
        return WriteResult(rc);
      }
      ++written;
    }
  }

  if (uint32_t rc = disk.WriteSectors(mbr.data(), 0, 1, bps); rc != 0) {
    Diag("MBR write failed: errno %u", rc);
    NoteFailure(failure, "writing the MBR (sector 0)", rc, written);
    return WriteResult(rc);
  }
  return 0;
}

}  // namespace zt
