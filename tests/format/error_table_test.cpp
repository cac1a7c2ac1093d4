#include "base/error_table.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

TEST(ErrorTable, TwentyOneCodesInOrder) {
  int32_t count = 0;
  const ErrorTableEntry* table = ErrorTable(&count);
  ASSERT_EQ(count, 21);
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(table[i].code, -(i + 1));
}

TEST(GetErrorMessage, KnownAndUnknownCodes) {
  const struct {
    int32_t code;
    const char* message;
  } cases[] = {
      {-1, "Invalide params"},
      {-8, "This drive is too small for FAT32"},
      {-9, "This drive is too big for FAT32"},
      {-13, "Failed to format NTFS volume"},
      {-14, "Failed to format FAT volume"},
      {-21, "Failed to format volume"},
      {0, "Invalide params"},
      {-22, "Invalide params"},
      {1, "Invalide params"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetErrorMessage(c.code), c.message) << c.code;
}

}  // namespace
}  // namespace zt
