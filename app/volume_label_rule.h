// The one rule for the label a user gives a new or reformatted volume, for
// every front end: what the file system will store, or why the label is
// refused. A label is stored whole or not at all; nothing is ever cut.
//
// The formatters take at most kVolumeLabelBytes bytes of a label. A FAT
// label must also pass FatVolumeLabel (ASCII without * ? . , ; : / \ | + =
// < > [ ] " or control characters, not only spaces) and is stored upper
// case; an NTFS label is stored as given, UTF-8 characters counting with
// all their bytes, and must be UTF-8 text throughout. An exFAT label is
// stored as given and must be UTF-8 text of at most 11 UTF-16 units without
// control characters or " * / : < > ? \ | (exfat::VolumeLabelProblem).
#pragma once

#include <cstddef>
#include <string>

namespace zt {

inline constexpr size_t kVolumeLabelBytes = 11;

// fileSystem: the file system name as chosen ("NTFS", "exFAT", "FAT32",
// "FAT16"; every other name follows the FAT rule). true with *stored the label as
// the volume will hold it; false with *refused a sentence that names the
// first character the label cannot hold or states the limit (for example
// "a FAT volume label cannot hold ':'", "an NTFS volume label takes at most
// 11 bytes; this one has 14"), *stored untouched.
bool CheckVolumeLabel(const std::string& fileSystem, const std::string& label, std::string* stored,
                      std::string* refused);

}  // namespace zt
