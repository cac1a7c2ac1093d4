/*
 * Pins the error codes, the order of their table and the message texts. The table is dense, with
 * entry i holding code -(i + 1), and a code outside it gets the same message as -1.
 */
#include "base/error_table.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

// The numbers are what callers see, so each name is pinned to its number.
TEST(ErrorTable, EveryNameHasItsNumber) {
  // Literal numbers are repeated here on purpose: comparing the names with each other would not
  // notice a renumbering.
  const struct {
    ErrorCode name;
    int32_t number;
  } cases[] = {
      {kErrInvalidParams, -1},     {kErrLoadFormatDll, -2},       {kErrWriteProtected, -3},
      {kErrOpenDevice, -4},        {kErrLockVolume, -5},          {kErrDeviceGeometry, -6},
      {kErrPartitionInfo, -7},     {kErrTooSmallForFat32, -8},    {kErrTooBigForFat32, -9},
      {kErrSetPartitionInfo, -10}, {kErrDismountVolume, -11},     {kErrUnlockDevice, -12},
      {kErrFormatNtfs, -13},       {kErrFormatFat, -14},          {kErrMountVolume, -15},
      {kErrNotEnoughMemory, -16},  {kErrNotEnoughFreeSpace, -17}, {kErrRemovableOnePartition, -18},
      {kErrMbr4GSectorLimit, -19}, {kErrAdminRights, -20},        {kErrFormatVolume, -21},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<int32_t>(c.name), c.number);
}

TEST(ErrorTable, TwentyOneCodesInOrder) {
  int32_t count = 0;
  const ErrorTableEntry* table = ErrorTable(&count);
  // Stops here on a mismatch, since the loop trusts count as the length of the table.
  ASSERT_EQ(count, 21);
  // Index 0 must hold -1 and index 20 must hold -21, so a gap, a duplicate or a swapped pair
  // fails.
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(table[i].code, -(i + 1));
}

TEST(GetErrorMessage, KnownAndUnknownCodes) {
  // The unknown codes sit just outside the range: 0 and 1 above -1, and -22 below the last code,
  // -21.
  const struct {
    int32_t code;
    const char* message;
  } cases[] = {
      {kErrInvalidParams, "Invalide params"},
      {kErrTooSmallForFat32, "This drive is too small for FAT32"},
      {kErrTooBigForFat32, "This drive is too big for FAT32"},
      {kErrFormatNtfs, "Failed to format NTFS volume"},
      {kErrFormatFat, "Failed to format FAT volume"},
      {kErrFormatVolume, "Failed to format volume"},
      // Codes outside the table.
      {0, "Invalide params"},
      {-22, "Invalide params"},
      {1, "Invalide params"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetErrorMessage(c.code), c.message) << c.code;
}

}  // namespace
}  // namespace zt
