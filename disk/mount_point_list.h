// The process-wide list of known volumes, rebuilt from sysfs and
// /proc/self/mountinfo (and the partition tables of the drives it is given)
// by Refresh. Letters: the volume holding / is C; every other mounted
// volume takes the lowest free letter from D in mountinfo order, unless it is
// mounted at its slot LETTER_ROOT/X, which gives it X; unmounted ones have '*'.
//
// Volumes of listed drives carry the drive's disk number and their byte
// offset on it; a partition of an image file mounted through a loop device
// is recognised by the loop device's backing file and offset and gets the
// image's disk number. Volumes on other devices are kept (they hold letters)
// with the disk number kNoDiskNumber.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "disk/drive_spec.h"
#include "disk/mounted_volume_record.h"

namespace zt {

constexpr uint32_t kNoDiskNumber = 0xFFFFFFFFu;

class MountPointList {
 public:
  static MountPointList& Instance();

  // Rebuilds the list over these drives: drive n is disk number n.
  void Refresh(const std::vector<DriveSpec>& drives);

  char FindDriveLetter(uint32_t diskNumber, int64_t byteOffset) const;
  // Copies the volume path (at most 127 characters and a NUL) into out;
  // leaves out unchanged when there is no such volume.
  void FindVolumePath(uint32_t diskNumber, int64_t byteOffset, char out[128]) const;
  int32_t HasVolumeAfter(uint32_t diskNumber, int64_t byteOffset) const;

  // The first record of that disk starting at that offset, or null.
  const MountedVolumeRecord* FindRecord(uint32_t diskNumber, int64_t byteOffset) const;
  // The record with this volume path, or null.
  const MountedVolumeRecord* FindByVolumePath(const std::string& volumePath) const;
  // The record holding a letter, or null.
  const MountedVolumeRecord* FindByLetter(char letter) const;
  const std::vector<MountedVolumeRecord>& Records() const { return m_records; }

  // True when, at the last Refresh, anything of the drive was mounted, a
  // partition of it was known to the kernel or a device was stacked on it
  // (for an image: on a loop device bound to it).
  bool IsDiskInUse(uint32_t diskNumber) const { return m_inUse.count(diskNumber) != 0; }

  // Test hook: replaces the records (and suppresses nothing else).
  void SetRecordsForTest(std::vector<MountedVolumeRecord> records);

 private:
  void BuildIndex();

  std::vector<MountedVolumeRecord> m_records;
  // One entry per (disk number, start offset), sorted by it, with the index
  // of the first such record: one block for the whole list rather than a
  // tree node per record.
  struct Place {
    uint32_t diskNumber;
    int64_t startOffset;
    size_t index;
  };
  std::vector<Place> m_byPlace;
  std::set<uint32_t> m_inUse;
};

// LETTER_ROOT: the DISKFORMATTER_LETTER_ROOT setting, default /media/diskformatter.
std::string LetterRoot();

// The letters no volume holds: C to Y, then A and B. Returns 0.
int32_t ListFreeDriveLetters(std::vector<char>& out);

}  // namespace zt
