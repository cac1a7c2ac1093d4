// The extent map of an image file: every range it calls free of data is one
// SEEK_DATA calls a hole, and every range holding written bytes is data;
// where the file system keeps no map the caller is told so.
#include "disk/platform/file_data_extents.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/disk/test_images.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1 << 20;

// What one lseek says of the range: true when some byte of it is data.
bool SeekSaysData(int fd, uint64_t offset, uint64_t length) {
  const off_t data = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0) return false;
  return static_cast<uint64_t>(data) < offset + length;
}

TEST(FileDataExtents, AgreesWithSeekDataOnEveryRange) {
  test::TempDir dir;
  const std::string path = dir.File("extents.img");
  ASSERT_TRUE(test::MakeSparseFile(path, 64 * kMiB));
  // Scattered sectors as a chain of extended boot records leaves them, one
  // run of a megabyte, and the last sector of the file.
  for (uint64_t at : {uint64_t{0}, 3 * kMiB, 3 * kMiB + 512, 10 * kMiB + 4096, 40 * kMiB - 512})
    test::WriteBytes(path, at, std::vector<uint8_t>(512, 0xA5));
  test::WriteBytes(path, 20 * kMiB, std::vector<uint8_t>(kMiB, 0x5A));
  test::WriteBytes(path, 64 * kMiB - 512, std::vector<uint8_t>(512, 0x01));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::optional<FileDataExtents> map = FileDataExtents::Read(fd);
  struct statfs fs {};
  ASSERT_EQ(fstatfs(fd, &fs), 0);
  if (!map) {
    ::close(fd);
    GTEST_SKIP() << "no extent map on this file system (type " << std::hex << fs.f_type << ")";
  }
  EXPECT_GE(map->ExtentCount(), 5u);

  // Written bytes are always data.
  struct Case {
    uint64_t offset, length;
    bool data;
  } cases[] = {
      {0, 512, true},                        // the first sector
      {4096, 3 * kMiB - 8192, false},        // the hole after its block
      {3 * kMiB + 512, 1, true},             // second of two neighbours
      {10 * kMiB + 4096 + 511, 1, true},     // last byte of a lone sector
      {20 * kMiB, kMiB, true},               // the run
      {21 * kMiB + 4096, 10 * kMiB, false},  // after the run
      {30 * kMiB, 10 * kMiB, true},          // ends on the sector before 40 MiB
      {41 * kMiB, 23 * kMiB - 4096, false},  // up to the last block
      {64 * kMiB - 1, 1, true},              // the last byte of the file
      {64 * kMiB, 4096, false},              // past the end
      {0, 64 * kMiB, true},                  // the whole file
      {5 * kMiB, 0, false},                  // an empty range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map->HasDataIn(c.offset, c.length), c.data) << c.offset << "+" << c.length;
  }
  // Every range of a grid over the file: a range free of data on the map is
  // free of data for SEEK_DATA too (the map may call more data, never less),
  // and with whole blocks both agree.
  for (uint64_t offset = 0; offset < 64 * kMiB; offset += 256 * kKiB) {
    for (uint64_t length : {4 * kKiB, 64 * kKiB, kMiB, 8 * kMiB}) {
      EXPECT_EQ(map->HasDataIn(offset, length), SeekSaysData(fd, offset, length))
          << offset << "+" << length;
    }
  }
  ::close(fd);
}

TEST(FileDataExtents, AnEmptyFileHasNoData) {
  test::TempDir dir;
  const std::string path = dir.File("empty.img");
  ASSERT_TRUE(test::MakeSparseFile(path, 16 * kMiB));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::optional<FileDataExtents> map = FileDataExtents::Read(fd);
  if (map) {
    EXPECT_EQ(map->ExtentCount(), 0u);
    EXPECT_FALSE(map->HasDataIn(0, 16 * kMiB));
  }
  ::close(fd);
}

TEST(FileDataExtents, TooManyExtentsGiveNoMap) {
  test::TempDir dir;
  const std::string path = dir.File("fragments.img");
  ASSERT_TRUE(test::MakeSparseFile(path, 16 * kMiB));
  for (uint64_t at = 0; at < 16 * kMiB; at += kMiB)
    test::WriteBytes(path, at, std::vector<uint8_t>(512, 0xEE));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::optional<FileDataExtents> all = FileDataExtents::Read(fd);
  if (all) {
    EXPECT_EQ(all->ExtentCount(), 16u);
    EXPECT_FALSE(FileDataExtents::Read(fd, 15).has_value());
    EXPECT_TRUE(FileDataExtents::Read(fd, 16).has_value());
  }
  ::close(fd);
}

}  // namespace
}  // namespace zt
