// The process-wide list of known volumes, rebuilt from sysfs and
// /proc/self/mountinfo (and the partition tables of image-backed disks) by
// Refresh. Letters: the volume holding / is C; every other mounted volume
// takes the lowest free letter from D in mountinfo order, unless it is
// mounted at its slot LETTER_ROOT/X, which gives it X; unmounted ones have '*'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/mounted_volume_record.h"

namespace zt {

class MountPointList {
 public:
  static MountPointList& Instance();

  void Refresh();

  char FindDriveLetter(uint32_t diskNumber, int64_t byteOffset) const;
  // Copies the volume path (at most 127 characters and a NUL) into out;
  // leaves out unchanged when there is no such volume.
  void FindVolumePath(uint32_t diskNumber, int64_t byteOffset, char out[128]) const;
  int32_t HasVolumeAfter(uint32_t diskNumber, int64_t byteOffset) const;

  // The record holding a letter, or null.
  const MountedVolumeRecord* FindByLetter(char letter) const;
  const std::vector<MountedVolumeRecord>& Records() const { return records_; }

  // Test hook: replaces the records (and suppresses nothing else).
  void SetRecordsForTest(std::vector<MountedVolumeRecord> records) { records_ = std::move(records); }

 private:
  std::vector<MountedVolumeRecord> records_;
};

// LETTER_ROOT: the DISKFORMATTER_LETTER_ROOT setting, default /media/diskformatter.
std::string LetterRoot();

// The letters no volume holds: C to Y, then A and B. Returns 0.
int32_t ListFreeDriveLetters(std::vector<char>& out);

}  // namespace zt
