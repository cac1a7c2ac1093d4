#include "partition/volume_mount.h"

#include <libmount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "base/diagnostics.h"
#include "disk/disk_manager_item_interface.h"
#include "disk/drive_spec.h"
#include "disk/mount_point_list.h"
#include "disk/platform/loop_attachment.h"
#include "disk/platform/mount_table.h"
#include "disk/platform/mount_wait.h"
#include "disk/platform/real_path.h"
#include "disk/platform/sysfs_block.h"
#include "partition/disk_manager.h"

namespace zt {

namespace {

thread_local int32_t g_lastError = 0;
// What the last failed step was, for a user ("mounting ... failed: ...").
thread_local std::string g_lastFailure;

void NoteFailure(int32_t error, const std::string& what) {
  g_lastError = error;
  g_lastFailure = error != 0 ? what + ": " + std::strerror(error) : what;
}

// The folders of path that do not exist yet, innermost first: what a
// create_directories of path would make.
std::vector<std::string> MissingFolders(const std::string& path) {
  std::vector<std::string> missing;
  std::filesystem::path p(path);
  std::error_code ec;
  while (!p.empty() && p != p.root_path() && !std::filesystem::exists(p, ec)) {
    missing.push_back(p.string());
    p = p.parent_path();
  }
  return missing;
}

// Loop devices set up while a mount is being made; they must stay open until
// the mount holds the partition, and are let go when MountPartition ends.
std::map<std::string, std::unique_ptr<LoopAttachment>>& PendingLoops() {
  static std::map<std::string, std::unique_ptr<LoopAttachment>> loops;
  return loops;
}

// The path as the kernel names it; the path itself when it does not resolve.
std::string Canonical(const std::string& path) { return RealPath(path).value_or(path); }

bool IsMountedAt(const std::string& target) {
  for (const MountEntry& m : ReadMountTable()) {
    if (m.mountPoint == target) return true;
  }
  return false;
}

bool ValidLetter(char letter) { return letter >= 'A' && letter <= 'Z'; }

// The node of partition number of the whole-disk block device disk, from
// sysfs; empty while the kernel does not know it.
std::string BlockPartitionNode(const std::string& disk, int32_t number) {
  struct stat st {};
  if (stat(disk.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return "";
  for (const KernelPartition& p : ListKernelPartitions(st.st_rdev)) {
    if (p.number == number) return "/dev/" + p.name;
  }
  return "";
}

// One lookup of the node of a partition of an image file: a loop device over
// the image with the partition told to the kernel.
std::string ImagePartitionNode(IDiskManagerItemInterface* disk, int32_t number) {
  const DriveSpec& drive = disk->GetDrive();
  std::vector<PartitionLayoutRecord> records;
  if (disk->ListPartitions(records) != 0) return "";
  bool known = false;
  for (const PartitionLayoutRecord& r : records) known = known || r.partitionNumber == number;
  // Number 0 is the whole medium of a removable disk without a table.
  if (!known && number != 0) return "";
  auto& loops = PendingLoops();
  std::unique_ptr<LoopAttachment>& loop = loops[drive.path];
  if (!loop) {
    loop = std::make_unique<LoopAttachment>();
    if (int32_t rc = loop->Attach(drive.path, drive.sectorSize)) {
      g_lastError = rc;
      loops.erase(drive.path);
      return "";
    }
  }
  if (number == 0) return records.empty() ? loop->DevicePath() : "";
  if (int32_t rc = loop->SyncPartitions(records, disk->GetBytesPerSector())) {
    g_lastError = rc;
    return "";
  }
  return loop->PartitionNode(number);
}

bool IsBlockDevice(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

}  // namespace

int32_t LastMountError() { return g_lastError; }

std::string LastMountFailure() { return g_lastFailure; }

std::string LetterSlot(char letter) { return LetterRoot() + "/" + std::string(1, letter); }

std::string PartitionLinkName(int32_t diskNumber, int32_t partitionNumber) {
  char name[64];
  snprintf(name, sizeof name, "Harddisk%d/Partition%d", diskNumber, partitionNumber);
  return name;
}

bool ResolveSymbolicLink(const std::string& linkName, char* out, size_t outSize) {
  if (linkName.empty() || !out || outSize < 260) return false;
  int32_t diskNumber = -1;
  int32_t number = -1;
  char tail = 0;
  if (sscanf(linkName.c_str(), "Harddisk%d/Partition%d%c", &diskNumber, &number, &tail) != 2 ||
      diskNumber < 0 || number < 0) {
    return false;
  }
  for (int attempt = 0; attempt < 6; ++attempt) {
    // The drive comes with the listed disk of that number.
    IDiskManagerItemInterface* disk = DiskManager::Instance().FindDiskItem(diskNumber);
    const DriveSpec* drive = disk != nullptr ? &disk->GetDrive() : nullptr;
    std::string node;
    if (drive && IsBlockDevice(drive->path)) {
      // Partition 0 is the whole medium (a removable disk without a table).
      node = number == 0 ? Canonical(drive->path) : BlockPartitionNode(drive->path, number);
    } else if (drive) {
      node = ImagePartitionNode(disk, number);
    }
    if (!node.empty() && IsBlockDevice(node) && node.size() < outSize) {
      snprintf(out, outSize, "%s", node.c_str());
      return true;
    }
    MountWait(1000);
  }
  return false;
}

bool FindDosDeviceName(const std::string& prefix, const std::string& deviceName, char* out,
                       size_t outSize) {
  if (prefix.empty() || deviceName.empty() || !out || outSize < 260) return false;
  struct stat st;
  const bool haveDev = stat(deviceName.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
  const std::string device = Canonical(deviceName);
  for (const MountEntry& m : ReadMountTable()) {
    if (m.mountPoint.size() != prefix.size() + 1 ||
        m.mountPoint.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    const char letter = m.mountPoint.back();
    if (!ValidLetter(letter)) continue;
    if ((haveDev && m.dev == st.st_rdev) || (!m.source.empty() && Canonical(m.source) == device)) {
      snprintf(out, outSize, "%c:", letter);
      return true;
    }
  }
  return false;
}

bool CreateDriveLetterPoint(char letter, const std::string& deviceName) {
  if (!ValidLetter(letter) || deviceName.rfind("/dev/", 0) != 0) {
    NoteFailure(EINVAL, "no device to mount");
    return false;
  }
  const std::string slot = LetterSlot(letter);
  // A slot this attempt makes and cannot mount on is taken away again: a
  // failed letter leaves no empty folder behind.
  const std::vector<std::string> made = MissingFolders(slot);
  auto removeMade = [&made] {
    for (const std::string& dir : made) rmdir(dir.c_str());
  };
  std::error_code ec;
  std::filesystem::create_directories(slot, ec);
  if (ec) {
    NoteFailure(ec.value(), "making the folder " + slot + " failed");
    removeMade();
    return false;
  }
  if (IsMountedAt(slot)) {
    NoteFailure(EBUSY, slot + " holds another volume");
    return false;
  }
  libmnt_context* cxt = mnt_new_context();
  if (!cxt) {
    NoteFailure(ENOMEM, "mounting " + deviceName + " failed");
    removeMade();
    return false;
  }
  mnt_context_set_source(cxt, deviceName.c_str());
  mnt_context_set_target(cxt, slot.c_str());
  mnt_context_set_optsmode(cxt, MNT_OMODE_IGNORE);
  // A volume of a disk being worked on carries no programs or devices of ours.
  mnt_context_set_options(cxt, "nosuid,nodev");
  int rc = mnt_context_mount(cxt);
  const bool ok = rc == 0 && mnt_context_get_status(cxt) == 1;
  if (ok) {
    g_lastError = 0;
    g_lastFailure.clear();
  } else {
    int err = mnt_context_get_syscall_errno(cxt);
    NoteFailure(err ? err : (rc < 0 ? -rc : EIO),
                "mounting " + deviceName + " at " + slot + " failed");
    removeMade();
  }
  Diag("mount %s at %s: %s (%d)", deviceName.c_str(), slot.c_str(), ok ? "ok" : "failed",
       g_lastError);
  mnt_free_context(cxt);
  return ok;
}

bool DeleteVolumeMountPoint(char letter) {
  if (!ValidLetter(letter)) return false;
  const std::string slot = LetterSlot(letter);
  if (!IsMountedAt(slot)) return true;
  libmnt_context* cxt = mnt_new_context();
  if (!cxt) return false;
  mnt_context_set_target(cxt, slot.c_str());
  int rc = mnt_context_umount(cxt);
  const bool ok = rc == 0 && mnt_context_get_status(cxt) == 1;
  if (!ok) {
    int err = mnt_context_get_syscall_errno(cxt);
    g_lastError = err ? err : (rc < 0 ? -rc : EIO);
  }
  mnt_free_context(cxt);
  return ok;
}

bool MountDriveLetter(char letter, const std::string& deviceName) {
  if (letter == 0 || deviceName.empty()) return false;
  if (CreateDriveLetterPoint(letter, deviceName)) return true;
  char current[260] = {};
  const bool hasLetter = FindDosDeviceName(LetterRoot() + "/", deviceName, current, sizeof current);
  const char oldLetter = hasLetter ? current[0] : 0;
  int attempts = 0;
  for (;;) {
    // Taking the requested slot from whatever holds it, and the device's
    // own old slot from the device.
    DeleteVolumeMountPoint(letter);
    if (oldLetter) DeleteVolumeMountPoint(oldLetter);
    if (oldLetter == letter) {
      MountWait(1000);
      CreateDriveLetterPoint(letter, deviceName);
      break;
    }
    ++attempts;
    MountWait(2000);
    if (attempts >= 5) return false;
    if (CreateDriveLetterPoint(letter, deviceName)) break;
  }
  if (g_lastError != 0) {
    Diag("letter %c: mounting %s failed: %s", letter, deviceName.c_str(),
         std::strerror(g_lastError));
  } else {
    Diag("letter %c: %s mounted", letter, deviceName.c_str());
  }
  return true;
}

int32_t MountPartition(char letter, int32_t diskNumber, int32_t partitionNumber) {
  char device[260] = {};
  int32_t result = 0;
  g_lastError = 0;
  g_lastFailure.clear();
  if (ResolveSymbolicLink(PartitionLinkName(diskNumber, partitionNumber), device, sizeof device)) {
    result = MountDriveLetter(letter, device) ? 1 : 0;
  } else {
    NoteFailure(g_lastError, "the device node of partition " + std::to_string(partitionNumber) +
                                 " of disk " + std::to_string(diskNumber) + " could not be found");
  }
  if (result == 0 && g_lastFailure.empty()) NoteFailure(g_lastError, "the mount failed");
  // A loop device set up for this mount is now held by the mount itself, or,
  // when the mount failed, goes away with our last reference.
  PendingLoops().clear();
  return result;
}

bool SetVolumeMountPoint(char letter, const char* volumePath) {
  if (!volumePath || !*volumePath) return false;
  for (const MountedVolumeRecord& r : MountPointList::Instance().Records()) {
    if (strcmp(r.volumePath, volumePath) == 0 && !r.devicePath.empty()) {
      return CreateDriveLetterPoint(letter, r.devicePath);
    }
  }
  return false;
}

}  // namespace zt
