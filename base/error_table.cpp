/*
 * Maps failure codes to fixed texts held in one constant table. FindErrorMessage searches it, and
 * GetErrorMessage builds on that search to have a text for every code.
 */
#include "base/error_table.h"

namespace zt {
namespace {

// The texts are shown to users exactly as they stand, spelling included.
constexpr ErrorTableEntry kErrorTable[] = {
    {kErrInvalidParams, "Invalide params"},
    {kErrLoadFormatDll, "Load format dll fail"},
    {kErrWriteProtected, "The current disk is write-protected"},
    {kErrOpenDevice,
     "Failed to open device - close any files before formatting and make sure you have Admin "
     "rights when using it"},
    {kErrLockVolume, "Failed to lock volume"},
    {kErrDeviceGeometry, "Failed to get device geometry"},
    {kErrPartitionInfo, "Failed to get parition info"},
    {kErrTooSmallForFat32, "This drive is too small for FAT32"},
    {kErrTooBigForFat32, "This drive is too big for FAT32"},
    {kErrSetPartitionInfo, "Failed to set parition info"},
    {kErrDismountVolume, "Failed to dismount volume"},
    {kErrUnlockDevice, "Failed to unlock device"},
    {kErrFormatNtfs, "Failed to format NTFS volume"},
    {kErrFormatFat, "Failed to format FAT volume"},
    {kErrMountVolume, "Failed to mount volume"},
    {kErrNotEnoughMemory, "Not enough memory"},
    {kErrNotEnoughFreeSpace, "Not enough free space"},
    {kErrRemovableOnePartition, "RemovableMedia can only create a partition"},
    {kErrMbr4GSectorLimit, "MBR disks can use the 4G sector number"},
    {kErrAdminRights, "To run this software you must have Administrator rights"},
    {kErrFormatVolume, "Failed to format volume"},
};

}  // namespace

// The count follows the array's size, so an added row needs no edit here; count may be null when
// only the rows are wanted. The rows are static and not the caller's to free.
const ErrorTableEntry* ErrorTable(int32_t* count) {
  if (count != nullptr) *count = static_cast<int32_t>(sizeof(kErrorTable) / sizeof(kErrorTable[0]));
  return kErrorTable;
}

// Codes are compared row by row, not turned into an index: -3 matches at the third row, while 5
// runs off the end.
const char* FindErrorMessage(int32_t code) {
  for (const auto& entry : kErrorTable) {
    if (entry.code == code) return entry.message;
  }
  return nullptr;
}

std::string GetErrorMessage(int32_t code) {
  const char* message = FindErrorMessage(code);
  // The fallback goes by position, so kErrInvalidParams must stay the first row.
  return message != nullptr ? message : kErrorTable[0].message;
}

}  // namespace zt
