// The negative result codes every user-visible operation returns, and their
// fixed messages. 0 is success; -1 to -21 are the only failure codes.
#pragma once

#include <cstdint>
#include <string>

namespace zt {

enum ErrorCode : int32_t {
  kErrInvalidParams = -1,
  kErrLoadFormatDll = -2,
  kErrWriteProtected = -3,
  kErrOpenDevice = -4,
  kErrLockVolume = -5,
  kErrDeviceGeometry = -6,
  kErrPartitionInfo = -7,
  kErrTooSmallForFat32 = -8,
  kErrTooBigForFat32 = -9,
  kErrSetPartitionInfo = -10,
  kErrDismountVolume = -11,
  kErrUnlockDevice = -12,
  kErrFormatNtfs = -13,
  kErrFormatFat = -14,
  kErrMountVolume = -15,
  kErrNotEnoughMemory = -16,
  kErrNotEnoughFreeSpace = -17,
  kErrRemovableOnePartition = -18,
  kErrMbr4GSectorLimit = -19,
  kErrAdminRights = -20,
  kErrFormatVolume = -21,
};

struct ErrorTableEntry {
  int32_t code;
  const char* message;
};

// The 21 entries, codes -1 to -21 in that order.
const ErrorTableEntry* ErrorTable(int32_t* count);

// The message of code; any code that is not in the table (0 included) gives
// the message of -1.
std::string GetErrorMessage(int32_t code);
// The message of code, or null when the table has no entry for it.
const char* FindErrorMessage(int32_t code);

}  // namespace zt
