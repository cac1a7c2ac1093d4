// Giving a volume its drive letter: a letter X is the mount slot
// LETTER_ROOT/X, and assigning it means mounting the partition there.
//
// A partition is named by (disk number, partition number); its "link" is
// resolved to the partition's device node, which for a disk image is a
// partition of a loop device over the image. Mounting goes through libmount,
// so helpers such as mount.ntfs-3g are used where the kernel lacks a driver.
// Every name handed to a mount is built from our own data (disk source,
// sysfs, the partition table's numbers), never from labels or other text
// found on a disk. The retries and waits are those of the letter assignment:
// 6 lookups 1 s apart, 5 creation attempts 2 s apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zt {

// LETTER_ROOT/X.
std::string LetterSlot(char letter);

// The link name of partition partitionNumber of disk diskNumber.
std::string PartitionLinkName(int32_t diskNumber, int32_t partitionNumber);

// Resolves a link name to the partition's device node (/dev/...), waiting
// for the node up to 6 times 1 s apart. outSize must be at least 260.
bool ResolveSymbolicLink(const std::string& linkName, char* out, size_t outSize);

// When deviceName is mounted at a slot under prefix (LETTER_ROOT + "/"),
// out receives that drive as "X:". outSize must be at least 260.
bool FindDosDeviceName(const std::string& prefix, const std::string& deviceName, char* out,
                       size_t outSize);

// Mounts deviceName at the slot of letter; false when the slot is taken or
// the mount fails. Folders it made for the slot are removed again when the
// mount fails.
bool CreateDriveLetterPoint(char letter, const std::string& deviceName);

// Unmounts whatever is mounted at the slot of letter (plain unmount, so a
// busy volume stays). true when the slot is free afterwards.
bool DeleteVolumeMountPoint(char letter);

// Gives deviceName the letter, taking the slot from any volume that holds it;
// up to 5 attempts 2 s apart.
bool MountDriveLetter(char letter, const std::string& deviceName);

// 1 when the partition received the letter, else 0.
int32_t MountPartition(char letter, int32_t diskNumber, int32_t partitionNumber);

// One attempt to mount the volume of the volume path (as MountPointList
// names it) at the slot of letter.
bool SetVolumeMountPoint(char letter, const char* volumePath);

// The errno of the last failed mount or unmount step (0 after success).
int32_t LastMountError();

// What the last failed MountPartition or CreateDriveLetterPoint could not
// do, as a clause for a message ("mounting /dev/loop0p1 at
// /media/diskformatter/E failed: No such device"); empty after success.
std::string LastMountFailure();

}  // namespace zt
