#include "disk/boot_config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "disk/mount_point_list.h"
#include "disk/private_profile.h"

namespace zt {

namespace {

bool DigitAt(const std::string& text, size_t pos, int32_t* value) {
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  *value = text[pos] - '0';
  return true;
}

std::string Printf(const char* format, int a, int b = 0) {
  char buf[64];
  snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// The volumes of one disk by start offset; a later record at an equal offset
// replaces the earlier one.
std::vector<int64_t> VolumeOffsets(const std::vector<MountedVolumeRecord>& records,
                                   int32_t diskNumber) {
  std::map<int64_t, bool> byOffset;
  for (const MountedVolumeRecord& r : records) {
    if (r.diskNumber == static_cast<uint32_t>(diskNumber)) byOffset[r.startOffset] = true;
  }
  std::vector<int64_t> out;
  for (const auto& [offset, unused] : byOffset) out.push_back(offset);
  return out;
}

// Puts the decimal text of n in place of the single partition digit.
std::string WithPartition(const std::string& text, const ArcPath& arc, int32_t n) {
  std::string out = text;
  out.replace(arc.partitionDigit, 1, std::to_string(n));
  return out;
}

}  // namespace

int32_t IsVistaOrLater() { return 1; }

ArcPath ParseArcPath(const std::string& text) {
  ArcPath arc;
  int32_t c = 0;
  int32_t disk = 0;
  int32_t part = 0;
  if (text.find("multi") != std::string::npos) {
    // The positions count from the start of the text, so the path must open
    // it; a text that merely contains "multi" somewhere is not an ARC path.
    size_t paren = text.find(')');
    if (paren == std::string::npos || paren == 0 || !DigitAt(text, paren - 1, &c)) return arc;
    std::string head = Printf("multi(%d)disk(0)rdisk(", c);
    if (text.compare(0, head.size(), head) != 0 || !DigitAt(text, head.size(), &disk)) return arc;
    head = Printf("multi(%d)disk(0)rdisk(%d)partition(", c, disk);
    if (text.compare(0, head.size(), head) != 0 || !DigitAt(text, head.size(), &part)) return arc;
    arc = {true, disk, part, head.size()};
    return arc;
  }
  size_t scsi = text.find("scsi(");
  if (scsi == std::string::npos) return arc;
  if (!DigitAt(text, scsi + 5, &c)) return arc;
  std::string head = Printf("scsi(%d)disk(", c);
  size_t at = text.find(head);
  if (at == std::string::npos || !DigitAt(text, at + head.size(), &disk)) return arc;
  head = Printf("scsi(%d)disk(%d)rdisk(0)partition(", c, disk);
  at = text.find(head);
  if (at == std::string::npos || !DigitAt(text, at + head.size(), &part)) return arc;
  arc = {true, disk, part, at + head.size()};
  return arc;
}

int32_t RenumberArcPartition(int32_t diskNumber, int32_t partitionNumber,
                             const std::vector<MountedVolumeRecord>& before,
                             const std::vector<MountedVolumeRecord>& now) {
  std::vector<int64_t> old = VolumeOffsets(before, diskNumber);
  if (partitionNumber < 1 || old.size() < static_cast<size_t>(partitionNumber)) return 1;
  const int64_t volume = old[static_cast<size_t>(partitionNumber) - 1];
  int32_t n = 1;
  for (const MountedVolumeRecord& r : now) {
    if (r.diskNumber == static_cast<uint32_t>(diskNumber) && r.startOffset < volume) ++n;
  }
  return n;
}

int32_t RenumberArcPartition(int32_t diskNumber, int32_t partitionNumber,
                             const std::vector<DriveSpec>& drives) {
  MountPointList fresh;
  fresh.Refresh(drives);
  return RenumberArcPartition(diskNumber, partitionNumber, MountPointList::Instance().Records(),
                              fresh.Records());
}

std::string BootIniPath() {
  const char* path = getenv("DISKFORMATTER_BOOT_INI");
  return path ? path : "";
}

int32_t UpdateBootIni(const std::string& path, const ArcRenumber& renumber) {
  if (path.empty()) return 0;
  const std::string def = GetPrivateProfileString(path, "boot loader", "default", "");
  ArcPath arc = ParseArcPath(def);
  if (arc.found) {
    int32_t n = renumber(arc.diskNumber, arc.partitionNumber);
    if (int32_t rc =
            WritePrivateProfileString(path, "boot loader", "default", WithPartition(def, arc, n))) {
      return rc;
    }
  }
  // Every value is read before anything is renamed, so a key renumbered
  // onto the name of another entry cannot pick up that entry's value.
  struct Entry {
    std::string key, value, newKey;
  };
  std::vector<Entry> entries;
  for (const std::string& key : GetPrivateProfileKeys(path, "operating systems")) {
    arc = ParseArcPath(key);
    if (!arc.found) continue;
    const int32_t n = renumber(arc.diskNumber, arc.partitionNumber);
    entries.push_back({key, GetPrivateProfileString(path, "operating systems", key, ""),
                       WithPartition(key, arc, n)});
  }
  // The old key of a moved entry would now name another partition.
  for (const Entry& e : entries) {
    if (e.newKey == e.key) continue;
    if (int32_t rc = DeletePrivateProfileKey(path, "operating systems", e.key)) return rc;
  }
  for (const Entry& e : entries) {
    if (int32_t rc = WritePrivateProfileString(path, "operating systems", e.newKey, e.value)) {
      return rc;
    }
  }
  return 0;
}

int32_t UpdateBootIni(const std::vector<DriveSpec>& drives) {
  return UpdateBootIni(BootIniPath(), [&drives](int32_t d, int32_t p) {
    return RenumberArcPartition(d, p, drives);
  });
}

}  // namespace zt
