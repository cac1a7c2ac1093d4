#include "disk/disk_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "base/diagnostics.h"
#include "base/printable_text.h"
#include "disk/platform/real_path.h"
#include "disk/platform/sysfs_block.h"

namespace zt {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A parse error: the text in double quotes, escaped for the terminal, then
// what is wrong with it. Built by appending: GCC's Release build warns
// falsely (-Wrestrict) about "..." + std::string chains here.
std::string DriveTextError(const std::string& text, const char* what) {
  std::string message(1, '"');
  message += PrintableText(text);
  message += "\": ";
  message += what;
  return message;
}

// A drive's path as every later step needs it: absolute, so that the volume
// paths built from it, the loop devices attached to it and the lock taken on
// it all name the same file whatever the working directory is then. A
// relative path is taken from the working directory now; one that resolves
// becomes the file's real path (as the kernel names a loop device's
// backing file), one that does not is joined to the directory and left to
// fail when it is opened.
std::string AbsoluteDrivePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  if (std::optional<std::string> real = RealPath(path)) return *real;
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return path;
  std::string joined(cwd);
  free(cwd);
  if (joined.empty() || joined.back() != '/') joined += '/';
  return joined + path;
}

// Whole-disk block devices of the machine, by /sys/block name. RAM disks and
// loop devices that are not bound to a file are never real drives.
std::vector<DriveSpec> MachineDrives() {
  std::vector<std::string> names;
  for (const std::string& name : ListBlockNames()) {
    if (StartsWith(name, "ram") || StartsWith(name, "zram")) continue;
    if (StartsWith(name, "loop")) {
      std::string backing;
      if (!ReadSysfsString(SysfsBlockDir(name) + "/loop/backing_file", &backing) || backing.empty())
        continue;
    }
    names.push_back(name);
  }
  std::vector<DriveSpec> drives;
  for (std::string& name : names) {
    // sysfs spells a '/' in a device name as '!' (cciss!c0d0).
    std::replace(name.begin(), name.end(), '!', '/');
    DriveSpec drive;
    drive.path = "/dev/" + name;
    drives.push_back(drive);
  }
  return drives;
}

}  // namespace

DiskSource DiskSource::Named(std::vector<DriveSpec> drives) {
  DiskSource source;
  source.SetDrives(std::move(drives));
  return source;
}

bool DiskSource::ParseSetting(const std::string& text, std::vector<DriveSpec>* out,
                              std::string* error) {
  out->clear();
  std::vector<DriveSpec> drives;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(";\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string item = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (item.empty()) continue;
    DriveSpec drive;
    if (!ParseDrive(item, &drive, error)) return false;
    drives.push_back(drive);
  }
  *out = std::move(drives);
  return true;
}

bool DiskSource::ParseDrive(const std::string& driveSpec, DriveSpec* out, std::string* error) {
  DriveSpec result;
  size_t comma = driveSpec.find(',');
  result.path = Trim(driveSpec.substr(0, comma));
  if (result.path.empty()) {
    if (error) *error = DriveTextError(driveSpec, "no path");
    return false;
  }
  result.path = AbsoluteDrivePath(result.path);
  bool sectorGiven = false;
  while (comma != std::string::npos) {
    size_t next = driveSpec.find(',', comma + 1);
    std::string flag = Trim(driveSpec.substr(
        comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
    comma = next;
    if (flag.empty()) continue;
    int32_t sector = 0;
    if (flag == "removable") {
      result.removable = true;
    } else if (flag == "sector=512") {
      sector = 512;
    } else if (flag == "sector=4096") {
      sector = 4096;
    } else if (StartsWith(flag, "sector=")) {
      if (error) *error = DriveTextError(driveSpec, "sector size must be 512 or 4096");
      return false;
    } else {
      if (error) {
        *error = DriveTextError(driveSpec, "unknown flag \"");
        *error += PrintableText(flag);
        *error += '"';
      }
      return false;
    }
    if (sector == 0) continue;
    // Which of two sizes was meant cannot be known, and the wrong one puts
    // every partition at other bytes.
    if (sectorGiven && sector != result.sectorSize) {
      if (error) *error = DriveTextError(driveSpec, "two different sector sizes");
      return false;
    }
    result.sectorSize = sector;
    sectorGiven = true;
  }
  *out = result;
  return true;
}

void DiskSource::SetDrives(std::vector<DriveSpec> drives) {
  m_drives = std::move(drives);
  m_named = true;
  m_resolved = true;
  m_settingError.clear();
}

void DiskSource::Reset() {
  m_drives.clear();
  m_named = false;
  m_resolved = false;
  m_settingError.clear();
}

const std::vector<DriveSpec>& DiskSource::Drives() const {
  if (!m_resolved) {
    const char* setting = std::getenv("DISKFORMATTER_DISKS");
    m_settingError.clear();
    if (setting != nullptr && Trim(setting) != "") {
      std::string error;
      if (!ParseSetting(setting, &m_drives, &error)) {
        m_settingError = "DISKFORMATTER_DISKS: " + error;
        Diag("%s", m_settingError.c_str());
      }
      m_named = true;
    } else {
      m_drives = MachineDrives();
      m_named = false;
    }
    m_resolved = true;
  }
  return m_drives;
}

const DriveSpec* DiskSource::GetDrive(int32_t diskNumber) const {
  const std::vector<DriveSpec>& drives = Drives();
  if (diskNumber < 0 || static_cast<size_t>(diskNumber) >= drives.size()) return nullptr;
  return &drives[diskNumber];
}

}  // namespace zt
