#include "disk/partition_type_fit.h"

#include <cerrno>
#include <vector>

#include "base/diagnostics.h"
#include "base/layout/mbr_layout.h"
#include "disk/device_operate_interface.h"

namespace zt {

bool IsFatOrNtfsPartitionType(uint8_t type) {
  switch (type) {
    case 0x01:
    case 0x04:
    case 0x06:
    case 0x07:
    case 0x0B:
    case 0x0C:
    case 0x0E:
      return true;
    default:
      return false;
  }
}

namespace {

// The slot of sector that describes record (its type, start and length),
// or -1. A primary is found by its absolute start in any MBR slot; a logical is the first entry of
// its EBR, whose start is relative to the EBR.
int SlotOf(const uint8_t* sector, const PartitionLayoutRecord& record) {
  const int slots = record.primary != 0 ? kMbrEntryCount : 1;
  const uint64_t start = record.primary != 0 ? record.startSector : record.hiddenSectors;
  for (int i = 0; i < slots; ++i) {
    const MbrEntry e = DecodeMbrEntry(sector, i);
    if (e.type != record.partitionType || IsExtendedType(e.type)) continue;
    if (e.startLba == start && e.sectorCount == record.sectorCount) return i;
  }
  return -1;
}

}  // namespace

uint32_t FitPartitionTypeByte(IDeviceOperateInterface& disk, int32_t bytesPerSector,
                              const PartitionLayoutRecord& record, uint8_t type, bool* changed) {
  *changed = false;
  if (bytesPerSector < static_cast<int32_t>(kMbrSectorBytes)) return EINVAL;
  if (record.primary == 0 && record.hiddenSectors > record.startSector) return EINVAL;
  const uint64_t tableSector = record.primary != 0 ? 0 : record.startSector - record.hiddenSectors;
  std::vector<uint8_t> sector(static_cast<size_t>(bytesPerSector));
  if (uint32_t rc = disk.ReadSectors(sector.data(), tableSector, 1, bytesPerSector)) return rc;
  if (!HasBootSignature(sector.data())) return EINVAL;
  const int slot = SlotOf(sector.data(), record);
  if (slot < 0) return EINVAL;
  uint8_t& byte = sector[kMbrTableOffset + static_cast<size_t>(slot) * kMbrEntrySize + kEntryType];
  if (IsFatOrNtfsPartitionType(byte) || byte == type) return 0;
  Diag("partition at sector %llu: type 0x%02X becomes 0x%02X (sector %llu, slot %d)",
       static_cast<unsigned long long>(record.startSector), byte, type,
       static_cast<unsigned long long>(tableSector), slot);
  byte = type;
  if (uint32_t rc = disk.WriteSectors(sector.data(), tableSector, 1, bytesPerSector)) return rc;
  *changed = true;
  return 0;
}

}  // namespace zt
