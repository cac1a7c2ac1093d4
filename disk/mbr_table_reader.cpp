#include "disk/mbr_table_reader.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/byte_order.h"
#include "base/layout/fat_layout.h"
#include "base/layout/mbr_layout.h"
#include "base/layout/ntfs_layout.h"
#include "disk/device_operate_interface.h"

namespace zt {

namespace {

constexpr int kMaxLogicalPartitions = kMbrMaxLogicalPartitions;
// Sector sizes the reader accepts: multiples of 512 up to 64 KiB.
constexpr int32_t kSectorBytesStep = 512;
constexpr int32_t kMaxSectorBytes = 65536;
// The OEM name of an exFAT boot sector, also taken for a volume at sector 0.
constexpr char kExfatOemName[] = "EXFAT   ";
// Empty EBRs (a link without a partition) are legal, so the chain may be a
// little longer than the number of logicals; anything far beyond that is
// damage, and the cap keeps a crafted chain from costing a read per sector.
constexpr size_t kMaxChainLength = 4 * kMaxLogicalPartitions;

struct Span {
  uint64_t first;
  uint64_t last;
};

class Reader {
 public:
  Reader(IDeviceOperateInterface& disk, int32_t bytesPerSector, uint64_t totalSectors,
         std::vector<PartitionLayoutRecord>& out, std::vector<std::string>* problems,
         std::vector<SectorSpan>* untrusted)
      : m_disk(disk),
        m_bps(bytesPerSector),
        m_total(totalSectors),
        m_out(out),
        m_problems(problems),
        m_untrusted(untrusted) {}

  int32_t Run();

 private:
  void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const Span* Overlap(uint64_t first, uint64_t last) const;
  // Records first..last, clipped to the disk, as not to be trusted.
  void Untrust(uint64_t first, uint64_t last);
  void ReadPrimaries(const uint8_t* mbr);
  // Follows the EBR chain from the extended partition's first sector.
  void WalkChain();

  // The steps of one EBR. Each returns false when the chain ends there.
  struct EbrSlots {
    int data = -1;  // the logical partition's entry
    int link = -1;  // the entry pointing at the next EBR
    // Type-0 entries with a length, before and after the data entry: other
    // readers number them as logicals, so the numbers count them too.
    int claimsBefore = 0;
    int claimsAfter = 0;
  };
  bool ReadEbr(uint64_t ebr, uint8_t* sector);
  EbrSlots FindEbrSlots(uint64_t ebr, const uint8_t* sector);
  // Lists the logical partition of the EBR unless it is damaged; false only
  // when there are already as many logicals as the table may hold.
  bool TakeLogical(uint64_t ebr, const MbrEntry& e, int* logicals);
  // *next = the EBR the link points at, when it may be read.
  bool FollowLink(uint64_t ebr, const MbrEntry& link, const std::set<uint64_t>& visited,
                  uint64_t* next);

  IDeviceOperateInterface& m_disk;
  const int32_t m_bps;
  const uint64_t m_total;
  std::vector<PartitionLayoutRecord>& m_out;
  std::vector<std::string>* m_problems;
  std::vector<SectorSpan>* m_untrusted;

  // Sectors already given to a partition or an EBR; nothing accepted later
  // may reuse them.
  std::vector<Span> m_taken;
  bool m_haveExtended = false;
  bool m_chainDamaged = false;
  uint64_t m_extFirst = 0;
  uint64_t m_extLast = 0;
};

void Reader::Problem(const char* format, ...) {
  if (m_problems == nullptr) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  m_problems->emplace_back(line);
}

void Reader::Untrust(uint64_t first, uint64_t last) {
  if (m_untrusted == nullptr || m_total == 0 || first >= m_total) return;
  if (last >= m_total) last = m_total - 1;
  if (first <= last) m_untrusted->push_back({first, last});
}

const Span* Reader::Overlap(uint64_t first, uint64_t last) const {
  for (const Span& s : m_taken) {
    if (first <= s.last && last >= s.first) return &s;
  }
  return nullptr;
}

// A FAT or NTFS boot sector at sector 0 means the disk carries one file
// system and no table: its boot code would decode as nonsense entries.
bool LooksLikeVolumeBootSector(const uint8_t* s) {
  const bool jump =
      (s[fat::kJumpOffset] == fat::kJumpShort && s[fat::kJumpNopOffset] == fat::kJumpNop) ||
      s[fat::kJumpOffset] == fat::kJumpNear;
  if (!jump) return false;
  if (std::memcmp(s + ntfs::boot::kOemId, ntfs::boot::kOemName, ntfs::boot::kOemIdSize) == 0 ||
      std::memcmp(s + fat::kOemNameOffset, kExfatOemName, fat::kOemNameSize) == 0)
    return true;
  const uint16_t bps = LoadLE16(s + fat::kBytesPerSectorOffset);
  const uint8_t spc = s[fat::kSectorsPerClusterOffset];
  const uint16_t reserved = LoadLE16(s + fat::kReservedSectorsOffset);
  const uint8_t fats = s[fat::kFatCountOffset];
  const bool bpbOk = bps >= fat::kMinBytesPerSector && bps <= fat::kMaxBytesPerSector &&
                     (bps & (bps - 1)) == 0 && spc != 0 && (spc & (spc - 1)) == 0 &&
                     reserved >= 1 && (fats == 1 || fats == 2);
  const bool fatName =
      std::memcmp(s + fat::kFat16FsTypeOffset, "FAT1", 4) == 0 ||
      std::memcmp(s + fat::kFat16FsTypeOffset, "FAT     ", fat::kFsTypeSize) == 0 ||
      std::memcmp(s + fat::kFat32FsTypeOffset, "FAT32   ", fat::kFsTypeSize) == 0;
  return bpbOk && fatName;
}

// A boot indicator is 0x00 or 0x80. Any other value in any of the four
// slots means sector 0 is not a partition table at all (often it is the
// boot sector of a file system): the kernel reads no partitions from it, so
// nothing the bytes seem to say can be trusted. Returns the first slot
// (1-4) with such a value, or 0.
int OddBootIndicatorSlot(const uint8_t* mbr, uint8_t* value) {
  for (int slot = 0; slot < kMbrEntryCount; ++slot) {
    const MbrEntry e = DecodeMbrEntry(mbr, slot);
    if (e.bootIndicator != 0 && e.bootIndicator != kBootIndicatorActive) {
      *value = e.bootIndicator;
      return slot + 1;
    }
  }
  return 0;
}

// A slot of type 0xEE (a protective or hybrid MBR in front of a GPT) or
// 0x42 (a dynamic disk): the real table lies elsewhere, in a form this
// reader does not describe, so any write from these slots would damage it.
// Returns the first such slot (1-4), or 0.
int ForeignTableSlot(const uint8_t* mbr, uint8_t* type) {
  for (int slot = 0; slot < kMbrEntryCount; ++slot) {
    const MbrEntry e = DecodeMbrEntry(mbr, slot);
    if (e.type == kMbrTypeGptProtective || e.type == kMbrTypeDynamic) {
      *type = e.type;
      return slot + 1;
    }
  }
  return 0;
}

// An entry of type 0 whose length is not zero: other readers (the kernel,
// sfdisk) show it as a partition, so its sectors are claimed, but nothing
// says what they hold.
bool IsEmptyTypeClaim(const MbrEntry& e) { return e.type == kTypeEmpty && e.sectorCount != 0; }

void Reader::ReadPrimaries(const uint8_t* mbr) {
  for (int slot = 0; slot < kMbrEntryCount; ++slot) {
    const MbrEntry e = DecodeMbrEntry(mbr, slot);
    const int n = slot + 1;
    if (IsEmptyTypeClaim(e)) {
      const uint64_t first = e.startLba;
      const uint64_t last = first + e.sectorCount - 1;
      Problem("MBR entry %d has type 0x00 (empty) but claims sectors %" PRIu64 "-%" PRIu64
              "; ignored",
              n, first, last);
      Untrust(first, last);
      continue;
    }
    if (e.type == kTypeEmpty) continue;
    if (e.sectorCount == 0) {
      Problem("MBR entry %d (type 0x%02X) has zero length; ignored", n, e.type);
      continue;
    }
    const uint64_t first = e.startLba;
    const uint64_t last = first + e.sectorCount - 1;
    if (first == 0) {
      Problem("MBR entry %d (type 0x%02X) starts at sector 0, over the partition table; ignored", n,
              e.type);
      Untrust(first, last);
      continue;
    }
    if (first >= m_total) {
      Problem("MBR entry %d (sectors %" PRIu64 "-%" PRIu64
              ") lies past the end of the disk (%" PRIu64 " sectors); ignored",
              n, first, last, m_total);
      continue;
    }
    if (IsExtendedType(e.type)) {
      if (m_haveExtended) {
        Problem("MBR entry %d is a second extended partition; ignored", n);
        Untrust(first, last);
        continue;
      }
      m_haveExtended = true;
      m_extFirst = first;
      m_extLast = last;
      if (last >= m_total) {
        Problem("extended partition (MBR entry %d, sectors %" PRIu64 "-%" PRIu64
                ") runs past the end of the disk (%" PRIu64
                " sectors); only the part on the disk is used",
                n, first, last, m_total);
        m_extLast = m_total - 1;
      }
      continue;
    }
    if (last >= m_total) {
      Problem("MBR entry %d (sectors %" PRIu64 "-%" PRIu64
              ") runs past the end of the disk (%" PRIu64 " sectors); ignored",
              n, first, last, m_total);
      Untrust(first, last);
      continue;
    }
    if (const Span* s = Overlap(first, last)) {
      Problem("MBR entry %d (sectors %" PRIu64 "-%" PRIu64 ") overlaps sectors %" PRIu64 "-%" PRIu64
              "; ignored",
              n, first, last, s->first, s->last);
      Untrust(first, last);
      continue;
    }
    m_taken.push_back({first, last});
    PartitionLayoutRecord r;
    r.partitionType = e.type;
    r.active = e.bootIndicator == kBootIndicatorActive ? 1 : 0;
    r.primary = 1;
    r.partitionNumber = n;
    r.hiddenSectors = first;
    r.startSector = first;
    r.sectorCount = e.sectorCount;
    m_out.push_back(r);
  }
}

void Reader::WalkChain() {
  // The extended container may not overlap a primary partition either; its
  // logicals are checked one by one below, so only say so here.
  if (const Span* s = Overlap(m_extFirst, m_extLast)) {
    Problem("extended partition (sectors %" PRIu64 "-%" PRIu64 ") overlaps sectors %" PRIu64
            "-%" PRIu64,
            m_extFirst, m_extLast, s->first, s->last);
  }
  std::vector<uint8_t> sector(static_cast<size_t>(m_bps));
  std::set<uint64_t> visited;
  uint64_t ebr = m_extFirst;
  int logicals = 0;
  if (Overlap(ebr, ebr) != nullptr) {
    m_chainDamaged = true;
    Problem("first EBR at sector %" PRIu64 " lies inside another partition; chain not read", ebr);
    return;
  }
  while (true) {
    if (visited.size() >= kMaxChainLength) {
      m_chainDamaged = true;
      Problem("EBR chain longer than %zu records; cut at sector %" PRIu64, kMaxChainLength, ebr);
      return;
    }
    visited.insert(ebr);
    m_taken.push_back({ebr, ebr});
    if (!ReadEbr(ebr, sector.data())) return;
    const EbrSlots slots = FindEbrSlots(ebr, sector.data());
    logicals += slots.claimsBefore;
    if (slots.data >= 0 && !TakeLogical(ebr, DecodeMbrEntry(sector.data(), slots.data), &logicals))
      return;
    logicals += slots.claimsAfter;
    if (slots.link < 0) return;
    if (!FollowLink(ebr, DecodeMbrEntry(sector.data(), slots.link), visited, &ebr)) return;
  }
}

bool Reader::ReadEbr(uint64_t ebr, uint8_t* sector) {
  const uint32_t rc = m_disk.ReadSectors(sector, ebr, 1, m_bps);
  if (rc != 0) {
    m_chainDamaged = true;
    Problem("EBR at sector %" PRIu64 " cannot be read (%s); chain cut", ebr, std::strerror(rc));
    return false;
  }
  if (!HasBootSignature(sector)) {
    m_chainDamaged = true;
    Problem("EBR at sector %" PRIu64 " has no boot signature; chain cut", ebr);
    return false;
  }
  return true;
}

Reader::EbrSlots Reader::FindEbrSlots(uint64_t ebr, const uint8_t* sector) {
  EbrSlots slots;
  for (int j = 0; j < kMbrEntryCount; ++j) {
    const MbrEntry e = DecodeMbrEntry(sector, j);
    if (IsEmptyTypeClaim(e)) {
      // Other readers count it as a logical partition, so the numbers of
      // the logicals after it differ from ours: the chain is not trusted.
      m_chainDamaged = true;
      const uint64_t first = ebr + e.startLba;
      const uint64_t last = first + e.sectorCount - 1;
      Problem("EBR at sector %" PRIu64
              ": entry %d has type 0x00 (empty) but claims sectors %" PRIu64 "-%" PRIu64
              "; ignored",
              ebr, j + 1, first, last);
      Untrust(first, last);
      ++(slots.data < 0 ? slots.claimsBefore : slots.claimsAfter);
      continue;
    }
    if (e.type == kTypeEmpty) continue;
    if (e.sectorCount == 0) {
      Problem("EBR at sector %" PRIu64 ": entry %d (type 0x%02X) has zero length; ignored", ebr,
              j + 1, e.type);
      continue;
    }
    if (IsExtendedType(e.type)) {
      if (slots.link < 0) {
        slots.link = j;
      } else {
        m_chainDamaged = true;
        Problem("EBR at sector %" PRIu64 ": entry %d is a second link; ignored", ebr, j + 1);
      }
    } else if (slots.data < 0) {
      slots.data = j;
    } else {
      m_chainDamaged = true;
      Problem("EBR at sector %" PRIu64 ": entry %d is a second partition; ignored", ebr, j + 1);
    }
  }
  return slots;
}

bool Reader::TakeLogical(uint64_t ebr, const MbrEntry& e, int* logicals) {
  const uint64_t first = ebr + e.startLba;
  const uint64_t last = first + e.sectorCount - 1;
  if (*logicals >= kMaxLogicalPartitions) {
    m_chainDamaged = true;
    Problem("more than %d logical partitions; the partition in the EBR at sector %" PRIu64
            " and all after it are not listed",
            kMaxLogicalPartitions, ebr);
    return false;
  }
  if (e.startLba == 0) {
    m_chainDamaged = true;
    Problem("logical partition of the EBR at sector %" PRIu64 " starts on the EBR itself; ignored",
            ebr);
  } else if (last >= m_total) {
    m_chainDamaged = true;
    Problem("logical partition of the EBR at sector %" PRIu64 " (sectors %" PRIu64 "-%" PRIu64
            ") runs past the end of the disk (%" PRIu64 " sectors); ignored",
            ebr, first, last, m_total);
    Untrust(first, last);
  } else if (first < m_extFirst || last > m_extLast) {
    m_chainDamaged = true;
    Problem("logical partition of the EBR at sector %" PRIu64 " (sectors %" PRIu64 "-%" PRIu64
            ") lies outside the extended partition (sectors %" PRIu64 "-%" PRIu64 "); ignored",
            ebr, first, last, m_extFirst, m_extLast);
    // The part outside the extended partition may hold its data too.
    Untrust(first, last);
  } else if (const Span* s = Overlap(first, last)) {
    m_chainDamaged = true;
    Problem("logical partition of the EBR at sector %" PRIu64 " (sectors %" PRIu64 "-%" PRIu64
            ") overlaps sectors %" PRIu64 "-%" PRIu64 "; ignored",
            ebr, first, last, s->first, s->last);
    Untrust(first, last);
  } else {
    m_taken.push_back({first, last});
    PartitionLayoutRecord r;
    r.partitionType = e.type;
    r.active = e.bootIndicator == kBootIndicatorActive ? 1 : 0;
    r.primary = 0;
    r.partitionNumber = kMbrFirstLogicalNumber + *logicals;
    r.hiddenSectors = e.startLba;
    r.startSector = first;
    r.sectorCount = e.sectorCount;
    m_out.push_back(r);
    ++*logicals;
  }
  return true;
}

bool Reader::FollowLink(uint64_t ebr, const MbrEntry& link, const std::set<uint64_t>& visited,
                        uint64_t* next) {
  const uint64_t to = m_extFirst + link.startLba;
  if (to < m_extFirst || to > m_extLast) {
    m_chainDamaged = true;
    Problem("EBR at sector %" PRIu64 " points outside the extended partition (to sector %" PRIu64
            "); chain cut",
            ebr, to);
    // What the link claims (the next EBR and its partition) lies there.
    Untrust(to, to + std::max<uint64_t>(link.sectorCount, 1) - 1);
    return false;
  }
  if (visited.count(to) != 0) {
    m_chainDamaged = true;
    Problem("EBR at sector %" PRIu64 " links back to the EBR at sector %" PRIu64
            " (a loop); chain cut",
            ebr, to);
    return false;
  }
  if (const Span* s = Overlap(to, to)) {
    m_chainDamaged = true;
    Problem("EBR at sector %" PRIu64 " links to sector %" PRIu64
            " inside the partition at sectors %" PRIu64 "-%" PRIu64 "; chain cut",
            ebr, to, s->first, s->last);
    return false;
  }
  *next = to;
  return true;
}

int32_t Reader::Run() {
  if (m_bps < static_cast<int32_t>(kMbrSectorBytes) || m_bps % kSectorBytesStep != 0 ||
      m_bps > kMaxSectorBytes) {
    return EINVAL;
  }
  std::vector<uint8_t> mbr(static_cast<size_t>(m_bps));
  const uint32_t rc = m_disk.ReadSectors(mbr.data(), 0, 1, m_bps);
  if (rc != 0) return static_cast<int32_t>(rc);
  if (!HasBootSignature(mbr.data())) {
    Problem("sector 0 has no boot signature (55 AA): no partition table");
    return 0;
  }
  if (LooksLikeVolumeBootSector(mbr.data())) {
    Problem("sector 0 is a volume boot sector, not a partition table");
    return 0;
  }
  uint8_t indicator = 0;
  if (const int slot = OddBootIndicatorSlot(mbr.data(), &indicator)) {
    Problem(
        "MBR entry %d has boot indicator 0x%02X (only 0x00 and 0x80 are valid): sector 0 is "
        "not a partition table",
        slot, indicator);
    // Whatever the slots seem to hold may be anything; none of the disk is
    // free.
    Untrust(0, m_total == 0 ? 0 : m_total - 1);
    return 0;
  }
  uint8_t foreign = 0;
  if (const int slot = ForeignTableSlot(mbr.data(), &foreign)) {
    Problem("MBR entry %d has type 0x%02X: the disk holds a %s, not an MBR partition table", slot,
            foreign, foreign == kMbrTypeGptProtective ? "GPT" : "dynamic disk's table");
    Untrust(0, m_total == 0 ? 0 : m_total - 1);
    return 0;
  }
  ReadPrimaries(mbr.data());
  if (m_haveExtended) {
    WalkChain();
    // Logicals past a damaged link, or dropped ones, may hold data anywhere
    // in the extended partition.
    if (m_chainDamaged) Untrust(m_extFirst, m_extLast);
  }
  return 0;
}

}  // namespace

int32_t ReadMbrLayout(IDeviceOperateInterface& disk, int32_t bytesPerSector, uint64_t totalSectors,
                      std::vector<PartitionLayoutRecord>& out, std::vector<std::string>* problems) {
  return ReadMbrLayoutChecked(disk, bytesPerSector, totalSectors, out, problems, nullptr);
}

int32_t ReadMbrLayoutChecked(IDeviceOperateInterface& disk, int32_t bytesPerSector,
                             uint64_t totalSectors, std::vector<PartitionLayoutRecord>& out,
                             std::vector<std::string>* problems,
                             std::vector<SectorSpan>* untrusted) {
  out.clear();
  if (untrusted != nullptr) untrusted->clear();
  Reader reader(disk, bytesPerSector, totalSectors, out, problems, untrusted);
  return reader.Run();
}

int32_t ReadMbrTable(IDeviceOperateInterface& disk, int32_t bytesPerSector, uint64_t totalSectors,
                     std::vector<PartitionLayoutRecord>& out, TableFindings* findings) {
  TableFindings found;
  const int32_t rc = ReadMbrLayoutChecked(disk, bytesPerSector, totalSectors, out, &found.problems,
                                          &found.untrusted);
  std::sort(found.untrusted.begin(), found.untrusted.end(),
            [](const SectorSpan& a, const SectorSpan& b) { return a.first < b.first; });
  if (findings != nullptr) *findings = std::move(found);
  return rc;
}

}  // namespace zt
