// Feeds arbitrary bytes to a create: they are a disk image held in memory,
// the partition model is built on it, and a partition is created in a
// place the input picks (a free region of the model, or any span at all).
// A create is either refused with the image unchanged, or the table read
// back afterwards still holds every partition the old table held, with
// its type, start and size, and nothing it holds overlaps. The input may
// also stamp the table with what other readers take differently from a
// plain skip: a type-0 entry that keeps a length (a claim), in the MBR or
// in the first EBR, and a boot indicator that is neither 0x00 nor 0x80 (no
// table at all). A create on a table that holds either never succeeds.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "disk/device_operate_interface.h"
#include "disk/disk_entry_interface.h"
#include "disk/disk_geometry.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/disk_source.h"
#include "disk/mbr_table_reader.h"
#include "disk/mbr_table_writer.h"
#include "partition/disk_manager.h"
#include "partition/file_system_type.h"
#include "partition/mbr_partition_manager.h"
#include "partition/partition_manager_item_interface.h"

namespace {

using zt::PartitionLayoutRecord;

// The image's sectors, with writes kept beside them; everything past the
// image reads as zeros up to the claimed disk size.
class FuzzDisk : public zt::IDeviceOperateInterface {
 public:
  FuzzDisk(const uint8_t* data, size_t size, int32_t bps, uint64_t total)
      : m_data(data), m_size(size), m_bps(bps), m_total(total) {}

  uint32_t WriteSectors(const void* buffer, uint64_t first, int32_t count, int32_t bps) override {
    if (count < 0 || bps != m_bps || first > m_total ||
        static_cast<uint64_t>(count) > m_total - first)
      return EIO;
    const auto* p = static_cast<const uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) {
      m_written[first + i].assign(p + static_cast<size_t>(i) * bps,
                                  p + static_cast<size_t>(i + 1) * bps);
    }
    return 0;
  }

  uint32_t ReadSectors(void* buffer, uint64_t first, int32_t count, int32_t bps) override {
    if (count < 0 || bps != m_bps || first > m_total ||
        static_cast<uint64_t>(count) > m_total - first)
      return EIO;
    auto* p = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i) Sector(first + i, p + static_cast<size_t>(i) * bps);
    return 0;
  }

  // The sectors a write changed, compared with the image.
  bool Changed() const {
    std::vector<uint8_t> original(static_cast<size_t>(m_bps));
    for (const auto& [n, bytes] : m_written) {
      Original(n, original.data());
      if (bytes != original) return true;
    }
    return false;
  }

 private:
  void Original(uint64_t n, uint8_t* out) const {
    std::memset(out, 0, static_cast<size_t>(m_bps));
    const uint64_t offset = n * static_cast<uint64_t>(m_bps);
    if (offset < m_size)
      std::memcpy(out, m_data + offset, std::min<uint64_t>(m_bps, m_size - offset));
  }
  void Sector(uint64_t n, uint8_t* out) const {
    auto it = m_written.find(n);
    if (it != m_written.end()) {
      std::memcpy(out, it->second.data(), static_cast<size_t>(m_bps));
    } else {
      Original(n, out);
    }
  }

  const uint8_t* m_data;
  size_t m_size;
  int32_t m_bps;
  uint64_t m_total;
  std::map<uint64_t, std::vector<uint8_t>> m_written;
};

class FuzzEntry : public zt::IDiskEntryInterface {
 public:
  FuzzEntry(uint64_t total, int32_t bps) : m_total(total), m_bps(bps) {}
  uint64_t GetTotalSectors() const override { return m_total; }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return m_total - 1; }
  int32_t GetBytesPerSector() const override { return m_bps; }
  int32_t GetTracksPerCylinder() const override { return 255; }
  int32_t GetSectorsPerTrack() const override { return 63; }
  int32_t GetReserved() const override { return 0; }
  // No drive of the (empty) disk source: probes find nothing there.
  int32_t GetDiskNumber() const override { return 99; }
  int32_t GetDiskType() const override { return 0; }

 private:
  uint64_t m_total;
  int32_t m_bps;
};

// The disk item as the program has it, over the memory disk: the table is
// read and written by the program's own reader and writer.
class FuzzDiskItem : public zt::IDiskManagerItemInterface, public zt::IDiskGeometry {
 public:
  FuzzDiskItem(FuzzDisk* disk, uint64_t total, int32_t bps) : m_disk(disk), m_entry(total, bps) {}
  uint64_t GetTotalSectors() const override { return m_entry.GetTotalSectors(); }
  uint64_t GetFirstSector() const override { return 0; }
  uint64_t GetLastSector() const override { return m_entry.GetLastSector(); }
  int32_t GetBytesPerSector() const override { return m_entry.GetBytesPerSector(); }
  int32_t GetReserved() const override { return 0; }
  int32_t GetDiskNumber() const override { return m_entry.GetDiskNumber(); }
  int32_t GetDiskType() const override { return 0; }
  int32_t GetTracksPerCylinder() const override { return 255; }
  int32_t GetSectorsPerTrack() const override { return 63; }
  int32_t ListPartitions(std::vector<PartitionLayoutRecord>& out) override {
    return zt::ReadMbrTable(*m_disk, GetBytesPerSector(), GetTotalSectors(), out, &m_findings);
  }
  int32_t WritePartitionLayout(std::vector<PartitionLayoutRecord> records) override {
    zt::MbrDiskFacts facts;
    facts.bytesPerSector = GetBytesPerSector();
    facts.totalSectors = GetTotalSectors();
    return zt::WriteMbrLayout(*m_disk, facts, records);
  }
  int32_t CreatePartitionManager() override { return 0; }
  zt::IPartitionMangerInterface* GetPartitionManager() override { return nullptr; }
  zt::IDiskEntryInterface* GetDiskEntry() override { return &m_entry; }
  zt::IDeviceOperateInterface* GetStorage() override { return m_disk; }
  const zt::TableFindings& GetTableFindings() const override { return m_findings; }

 private:
  FuzzDisk* m_disk;
  FuzzEntry m_entry;
  zt::TableFindings m_findings;
};

constexpr size_t kSlotsOffset = 446;
constexpr size_t kSlotBytes = 16;
constexpr size_t kTableBytes = 512;

bool IsExtended(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// The sector's bytes from the image, zeros past its end.
std::vector<uint8_t> TableBytesAt(const std::vector<uint8_t>& image, uint64_t lba, int32_t bps) {
  std::vector<uint8_t> out(kTableBytes, 0);
  const uint64_t offset = lba * static_cast<uint64_t>(bps);
  if (offset < image.size())
    std::memcpy(out.data(), image.data() + offset,
                std::min<uint64_t>(kTableBytes, image.size() - offset));
  return out;
}

uint32_t Slot32(const uint8_t* table, int slot, size_t field) {
  const uint8_t* p = table + kSlotsOffset + kSlotBytes * slot + field;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void SetSlot32(uint8_t* table, int slot, size_t field, uint32_t v) {
  uint8_t* p = table + kSlotsOffset + kSlotBytes * slot + field;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t& SlotByte(uint8_t* table, int slot, size_t field) {
  return table[kSlotsOffset + kSlotBytes * slot + field];
}

// Read straight from the bytes, apart from the program's reader: whether
// any MBR slot has an odd boot indicator, or any entry of the MBR or of the
// EBR chain has type 0 and a length.
bool HoldsClaimsOthersSee(const std::vector<uint8_t>& image, int32_t bps) {
  std::vector<uint8_t> mbr = TableBytesAt(image, 0, bps);
  if (mbr[510] != 0x55 || mbr[511] != 0xAA) return false;
  int extended = -1;
  for (int slot = 0; slot < 4; ++slot) {
    const uint8_t boot = SlotByte(mbr.data(), slot, 0);
    if (boot != 0x00 && boot != 0x80) return true;
    const uint8_t type = SlotByte(mbr.data(), slot, 4);
    const uint32_t count = Slot32(mbr.data(), slot, 12);
    if (type == 0 && count != 0) return true;
    if (extended < 0 && IsExtended(type) && count != 0) extended = slot;
  }
  if (extended < 0) return false;
  const uint64_t base = Slot32(mbr.data(), extended, 8);
  uint64_t ebr = base;
  std::vector<uint64_t> visited;
  while (visited.size() < 300 && std::find(visited.begin(), visited.end(), ebr) == visited.end()) {
    visited.push_back(ebr);
    std::vector<uint8_t> t = TableBytesAt(image, ebr, bps);
    if (t[510] != 0x55 || t[511] != 0xAA) return false;
    int link = -1;
    for (int slot = 0; slot < 4; ++slot) {
      const uint8_t type = SlotByte(t.data(), slot, 4);
      const uint32_t count = Slot32(t.data(), slot, 12);
      if (type == 0 && count != 0) return true;
      if (link < 0 && IsExtended(type) && count != 0) link = slot;
    }
    if (link < 0) return false;
    ebr = base + Slot32(t.data(), link, 8);
  }
  return false;
}

// Stamps the table of image as the header byte asks (see the entry point).
void StampTable(std::vector<uint8_t>& image, int32_t bps, uint8_t header, uint8_t value) {
  const bool claim = (header & 0x10) != 0;
  const bool oddBoot = (header & 0x20) != 0;
  if (!claim && !oddBoot) return;
  if (image.size() < kTableBytes) image.resize(kTableBytes, 0);
  uint8_t* mbr = image.data();
  mbr[510] = 0x55;
  mbr[511] = 0xAA;
  const int slot = header >> 6;
  if (oddBoot) SlotByte(mbr, slot, 0) = static_cast<uint8_t>(value | 0x01);
  if (!claim) return;
  uint8_t* table = mbr;
  int target = slot;
  if (IsExtended(SlotByte(mbr, slot, 4)) && Slot32(mbr, slot, 12) != 0) {
    // The first EBR's partition becomes the claim, when it lies in the image.
    const uint64_t offset =
        static_cast<uint64_t>(Slot32(mbr, slot, 8)) * static_cast<uint64_t>(bps);
    if (offset + kTableBytes > image.size()) return;
    table = image.data() + offset;
    target = 0;
  }
  SlotByte(table, target, 4) = 0;
  if (Slot32(table, target, 12) == 0) {
    SetSlot32(table, target, 8, 2048);
    SetSlot32(table, target, 12, 2048);
  }
}

uint64_t TakeNumber(const uint8_t*& p, const uint8_t* end, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes && p < end; ++i) v = (v << 8) | *p++;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No drive of this machine is ever reached.
  zt::DiskManager::SetSource(zt::DiskSource::Named({}));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: sector size and a claimed disk larger than the image (bits 0-1),
  // any span or a gap (bit 2), primary (bit 3), a type-0 claim stamped into
  // the table (bit 4), an odd boot indicator stamped (bit 5), in MBR slot
  // bits 6-7 (a claim on an extended slot goes into its first EBR); bytes
  // 1-9: where the create goes (byte 1 also gives the boot indicator); the
  // rest is the image.
  if (size < 10) return 0;
  const int32_t bps = (data[0] & 1) ? 4096 : 512;
  const bool truncated = (data[0] & 2) != 0;
  const bool anySpan = (data[0] & 4) != 0;
  const int32_t primary = (data[0] & 8) ? 1 : 0;
  const uint8_t* pick = data + 1;
  const uint8_t* pickEnd = data + 10;
  std::vector<uint8_t> image(data + 10, data + size);
  StampTable(image, bps, data[0], data[1]);
  const size_t imageSize = image.size();
  uint64_t total = std::max<uint64_t>(imageSize / bps, 1);
  if (truncated) total = total * 4 + 20000;
  const bool othersSeeClaims = HoldsClaimsOthersSee(image, bps);

  FuzzDisk disk(image.data(), imageSize, bps, total);
  FuzzDiskItem item(&disk, total, bps);
  std::vector<PartitionLayoutRecord> before;
  if (item.ListPartitions(before) != 0) return 0;
  const bool trustedBefore = item.IsTableTrusted();

  zt::CMBRPartitionManager manager(&item);
  manager.Load();
  uint64_t start = 0;
  uint64_t count = 0;
  if (anySpan) {
    start = TakeNumber(pick, pickEnd, 4) % total;
    count = TakeNumber(pick, pickEnd, 4) % (total - start + 1);
  } else {
    std::vector<zt::IPartitionManagerItemInterface*> gaps;
    for (uint32_t i = 0; i < manager.GetItemCount(); ++i) {
      if (manager.GetItem(i)->IsFree()) gaps.push_back(manager.GetItem(i));
    }
    if (gaps.empty()) return 0;
    zt::IPartitionManagerItemInterface* gap = gaps[TakeNumber(pick, pickEnd, 1) % gaps.size()];
    const uint64_t front = TakeNumber(pick, pickEnd, 4) % gap->GetSectorCount();
    start = gap->GetStartSector() + front;
    count = 1 + TakeNumber(pick, pickEnd, 4) % (gap->GetSectorCount() - front);
  }

  // As the apply sequence does: the check under the lock, then the write.
  int32_t rc = manager.CheckCreate(zt::kFsNtfs, start, count, primary, nullptr);
  if (rc == 0) rc = manager.CreatePartition(zt::kFsNtfs, start, count, primary, '*');
  if (rc != 0) {
    if (disk.Changed()) std::abort();  // a refused create wrote something
    return 0;
  }
  // A table was written: the old one was sound, and the new one keeps it.
  if (!trustedBefore || othersSeeClaims) std::abort();
  std::vector<PartitionLayoutRecord> after;
  if (item.ListPartitions(after) != 0 || !item.IsTableTrusted()) std::abort();
  for (const PartitionLayoutRecord& old : before) {
    const bool kept = std::any_of(after.begin(), after.end(), [&](const PartitionLayoutRecord& r) {
      return r.startSector == old.startSector && r.sectorCount == old.sectorCount &&
             r.partitionType == old.partitionType && r.primary == old.primary;
    });
    if (!kept) std::abort();
  }
  if (after.size() != before.size() + 1) std::abort();
  return 0;
}
