/*
 * Keeps the known volumes in one shared list and answers lookups by disk position, volume path or
 * drive letter. Refresh or the test hook replaces the records and then rebuilds a sorted index of
 * positions, which the exact position lookups search by halves; the other lookups scan the records
 * in list order. Before the first fill the lookups find nothing. Record pointers handed out point
 * into the list itself, so they must not be kept across a refill.
 */
#include "disk/mount_point_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "base/diagnostics.h"
#include "disk/drive_letters.h"
#include "disk/volume_list_builder.h"
#include "disk/volume_probe.h"

namespace zt {

MountPointList& MountPointList::Instance() {
  static MountPointList list;
  return list;
}

void MountPointList::Refresh(const std::vector<DriveSpec>& drives) {
  m_records.clear();
  m_byPlace.clear();
  m_inUse.clear();
  ResetVolumeProbeCache();
  m_records = BuildVolumeList(drives, &m_inUse);
  BuildIndex();
  Diag("mount points: %zu volumes", m_records.size());
}

// The in-use set stays as the last Refresh left it, so IsDiskInUse does not follow these records.
void MountPointList::SetRecordsForTest(std::vector<MountedVolumeRecord> records) {
  m_records = std::move(records);
  BuildIndex();
}

namespace {

// Templated so that a search key without an index can be compared with a Place; sorting and
// searching must share this one order.
template <typename A, typename B>
bool PlaceBefore(const A& a, const B& b) {
  return std::tie(a.diskNumber, a.startOffset) < std::tie(b.diskNumber, b.startOffset);
}

}  // namespace

void MountPointList::BuildIndex() {
  m_byPlace.clear();
  m_byPlace.reserve(m_records.size());
  for (size_t i = 0; i < m_records.size(); ++i)
    m_byPlace.push_back(Place{m_records[i].diskNumber, m_records[i].startOffset, i});
  // The list comes sorted by place already (but for volumes of no listed
  // disk); a stable sort keeps the first record of a place first.
  std::stable_sort(m_byPlace.begin(), m_byPlace.end(),
                   [](const Place& a, const Place& b) { return PlaceBefore(a, b); });
  // Equal places are neighbours after the sort, and unique keeps the first of each group. Records
  // at (0, 1048576), (0, 1048576) and (1, 0) leave entries with indexes 0 and 2.
  m_byPlace.erase(std::unique(m_byPlace.begin(), m_byPlace.end(),
                              [](const Place& a, const Place& b) {
                                return a.diskNumber == b.diskNumber &&
                                       a.startOffset == b.startOffset;
                              }),
                  m_byPlace.end());
}

const MountedVolumeRecord* MountPointList::FindRecord(uint32_t diskNumber,
                                                      int64_t byteOffset) const {
  const struct {
    uint32_t diskNumber;
    int64_t startOffset;
  } wanted{diskNumber, byteOffset};
  auto it = std::lower_bound(m_byPlace.begin(), m_byPlace.end(), wanted,
                             [](const Place& a, const auto& b) { return PlaceBefore(a, b); });
  // The search stops at the first place not before the wanted one, which may be a later volume:
  // asking for offset 2048 among 1024 and 4096 lands on 4096 and gives null.
  if (it == m_byPlace.end() || it->diskNumber != diskNumber || it->startOffset != byteOffset)
    return nullptr;
  return &m_records[it->index];
}

char MountPointList::FindDriveLetter(uint32_t diskNumber, int64_t byteOffset) const {
  const MountedVolumeRecord* r = FindRecord(diskNumber, byteOffset);
  return r != nullptr ? r->driveLetter : '*';
}

void MountPointList::FindVolumePath(uint32_t diskNumber, int64_t byteOffset, char out[128]) const {
  const MountedVolumeRecord* r = FindRecord(diskNumber, byteOffset);
  if (r == nullptr) return;
  std::memcpy(out, r->volumePath, 127);
  out[127] = '\0';
}

int32_t MountPointList::HasVolumeAfter(uint32_t diskNumber, int64_t byteOffset) const {
  for (const MountedVolumeRecord& r : m_records) {
    // Strictly greater, so a volume starting exactly at byteOffset does not count.
    if (r.diskNumber == diskNumber && r.startOffset > byteOffset) return 1;
  }
  return 0;
}

const MountedVolumeRecord* MountPointList::FindByVolumePath(const std::string& volumePath) const {
  for (const MountedVolumeRecord& r : m_records) {
    if (volumePath == r.volumePath) return &r;
  }
  return nullptr;
}

const MountedVolumeRecord* MountPointList::FindByLetter(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // Unmounted volumes all carry '*', so searching for it would return an arbitrary one of them.
  if (letter == '*' || letter == 0) return nullptr;
  for (const MountedVolumeRecord& r : m_records) {
    if (r.driveLetter == letter) return &r;
  }
  return nullptr;
}

std::string LetterRoot() {
  const char* v = std::getenv("DISKFORMATTER_LETTER_ROOT");
  // A variable set to empty counts as unset.
  if (v != nullptr && *v != '\0') return v;
  return "/media/diskformatter";
}

int32_t ListFreeDriveLetters(std::vector<char>& out) {
  // C belongs to the running system even when / lies on no listed volume.
  std::string held = "C";
  for (const MountedVolumeRecord& r : MountPointList::Instance().Records()) {
    if (r.driveLetter != '*' && r.driveLetter != 0) held.push_back(r.driveLetter);
  }
  const std::vector<char> free = FreeLettersExcept(held);
  // Appends, so letters already in out stay in front.
  out.insert(out.end(), free.begin(), free.end());
  return 0;
}

}  // namespace zt
