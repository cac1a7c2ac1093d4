/*
 * Turns a drive and byte offset into one text path, and takes such a path apart again. Resolving
 * splits at the last '@', so a drive path may itself contain one. The compact form carries only an
 * index, so it needs the drive list in unchanged order.
 */
#include "disk/volume_path.h"

#include <charconv>
#include <cstdlib>

namespace zt {
namespace {

constexpr size_t kMaxVolumePathChars = 127;

bool ParseUnsigned(const std::string& text, uint64_t* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // Nineteen digits reach at most 9999999999999999999, below 2^64, so strtoull cannot overflow.
  if (text.size() > 19) return false;
  *out = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

}  // namespace

std::string MakeOffsetVolumePath(const std::string& drivePath, int32_t diskNumber,
                                 uint64_t offset) {
  // Built in one block: a listing makes one for every partition.
  char digits[24];
  // to_chars writes no terminator; the length comes from the returned end.
  const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, offset).ptr;
  std::string full;
  full.reserve(drivePath.size() + 1 + static_cast<size_t>(digitsEnd - digits));
  full += drivePath;
  full += '@';
  full.append(digits, static_cast<size_t>(digitsEnd - digits));
  // With offset 1048576, a drive path of up to 119 characters still fits: 119 + 1 + 7 = 127.
  if (full.size() <= kMaxVolumePathChars) return full;
  return "disk" + std::to_string(diskNumber) + "@" + std::to_string(offset);
}

bool ResolveVolumePath(const std::string& volumePath, const std::vector<DriveSpec>& drives,
                       VolumeLocation* out) {
  *out = VolumeLocation();
  const size_t at = volumePath.rfind('@');
  if (at == std::string::npos) {
    if (volumePath.rfind("/dev/", 0) != 0 || volumePath.size() <= 5) return false;
    out->node = volumePath;
    return true;
  }
  if (!ParseUnsigned(volumePath.substr(at + 1), &out->offset)) return false;
  const std::string drive = volumePath.substr(0, at);
  if (drive.empty()) return false;
  // Not looked up in drives, so diskNumber stays -1.
  if (drive[0] == '/') {
    out->drivePath = drive;
    return true;
  }
  uint64_t n = 0;
  // A bare "disk" leaves an empty number, which ParseUnsigned refuses.
  if (drive.rfind("disk", 0) != 0 || !ParseUnsigned(drive.substr(4), &n) || n > 127) return false;
  if (n >= drives.size()) return false;
  out->diskNumber = static_cast<int32_t>(n);
  out->drivePath = drives[n].path;
  return true;
}

}  // namespace zt
