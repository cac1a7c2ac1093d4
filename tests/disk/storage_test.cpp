// Sector storages on image files: offsets, write piece sizes, empty and
// failing transfers, reopening, read-only drives and zeroing.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "disk/disk_storage.h"
#include "disk/file_system_storage.h"
#include "disk/platform/fd_transfer.h"
#include "tests/disk/test_images.h"

namespace zt {
namespace {

using test::TempDir;

// The i >> 9 term sets neighbouring sectors apart: i * 7 alone repeats every 256 bytes, which
// would make each 512-byte sector alike and hide a misplaced one. With seed 3, byte 0 is 3 and
// byte 512 is 4.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 9));
  return v;
}

// Records the size of every write request and lets the test shorten them.
struct TransferSpy {
  // Function-local statics, since the hooks are plain function pointers and have no spy object to
  // write into.
  static std::vector<size_t>& Writes() {
    static std::vector<size_t> w;
    return w;
  }
  static std::vector<size_t>& Reads() {
    static std::vector<size_t> r;
    return r;
  }
  // Largest byte count one call may move; 0 means no cut.
  static size_t& ShortLimit() {
    static size_t s = 0;
    return s;
  }
  // The size is recorded before it is cut, so Writes() holds what the storage asked for and not
  // what was moved.
  static ssize_t Pwrite(int fd, const void* b, size_t n, off_t o) {
    Writes().push_back(n);
    if (ShortLimit() != 0 && n > ShortLimit()) n = ShortLimit();
    return ::pwrite(fd, b, n, o);
  }
  static ssize_t Pread(int fd, void* b, size_t n, off_t o) {
    Reads().push_back(n);
    if (ShortLimit() != 0 && n > ShortLimit()) n = ShortLimit();
    return ::pread(fd, b, n, o);
  }
  // The records outlive each spy, so they are cleared here; otherwise a test would count the
  // requests of the one before it.
  TransferSpy() {
    Writes().clear();
    Reads().clear();
    ShortLimit() = 0;
    ActiveTransferCalls() = {&Pread, &Pwrite};
  }
  // Runs on an early return from a failed ASSERT too, so the hooks do not reach into the next
  // test.
  ~TransferSpy() { ResetTransferCalls(); }
};

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 8 MiB, that is sectors 0 to 16383 at 512 bytes. The tests below rely on this size for their
    // end-of-disk cases.
    m_image = m_dir.MakeImage("disk.img", 8 << 20);
    m_drive = test::UseDrives({m_image})[0];
  }
  TempDir m_dir;
  std::string m_image;
  DriveSpec m_drive;
};

TEST_F(StorageTest, PartitionStorageAddsItsFirstSector) {
  const std::vector<uint8_t> mark = Pattern(512, 3);
  test::WriteBytes(m_image, 1048576, mark);
  // Sector 0 of this storage is sector 2048 of the image, byte 2048 * 512 = 1048576, where the
  // mark was put.
  CFileSystemStorage storage(0, m_drive, 2048, 4095);
  std::vector<uint8_t> got(512);
  ASSERT_EQ(storage.ReadSectors(got.data(), 0, 1, 512), 0u);
  EXPECT_EQ(got, mark);

  const std::vector<uint8_t> data = Pattern(1024, 9);
  ASSERT_EQ(storage.WriteSectors(data.data(), 3, 2, 512), 0u);
  EXPECT_EQ(test::ReadBytes(m_image, (2048 + 3) * 512ull, 1024), data);
}

// The limit is counted in sectors, not bytes: 1000 sectors give three pieces of 256 and one of 232
// (118784 bytes), and with 4096-byte sectors a full piece grows to 1048576 bytes.
TEST_F(StorageTest, WritesGoInPiecesOf256Sectors) {
  struct Case {
    int32_t sectors;
    int32_t bytesPerSector;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {
      {1000, 512, {131072, 131072, 131072, 118784}},
      {256, 512, {131072}},
      {257, 512, {131072, 512}},
      {300, 4096, {1048576, 180224}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = Pattern(static_cast<size_t>(c.sectors) * c.bytesPerSector, 1);
    CDiskStorage storage(0, m_drive);
    // Made anew for each case, so the list of pieces starts empty.
    TransferSpy spy;
    ASSERT_EQ(storage.WriteSectors(data.data(), 0, c.sectors, c.bytesPerSector), 0u);
    EXPECT_EQ(TransferSpy::Writes(), c.pieces) << c.sectors << " x " << c.bytesPerSector;
    EXPECT_EQ(test::ReadBytes(m_image, 0, data.size()), data);
  }
}

TEST_F(StorageTest, ReadsAreOneRequestAndShortTransfersContinue) {
  const std::vector<uint8_t> data = Pattern(1000 * 512, 5);
  test::WriteBytes(m_image, 4096, data);
  // First sector 8 is byte 4096, where the data was written.
  CFileSystemStorage storage(0, m_drive, 8, 2000);
  {
    TransferSpy spy;
    std::vector<uint8_t> got(data.size());
    ASSERT_EQ(storage.ReadSectors(got.data(), 0, 1000, 512), 0u);
    EXPECT_EQ(TransferSpy::Reads(), std::vector<size_t>{512000});
    EXPECT_EQ(got, data);
  }
  {
    TransferSpy spy;
    // Each read now moves at most 100000 bytes and the rest is asked for again: 512000, 412000,
    // 312000, 212000, 112000 and 12000, hence the six requests expected below.
    TransferSpy::ShortLimit() = 100000;
    std::vector<uint8_t> got(data.size());
    ASSERT_EQ(storage.ReadSectors(got.data(), 0, 1000, 512), 0u);
    EXPECT_EQ(got, data);
    EXPECT_EQ(TransferSpy::Reads().size(), 6u);
    const std::vector<uint8_t> again = Pattern(1000 * 512, 77);
    ASSERT_EQ(storage.WriteSectors(again.data(), 0, 1000, 512), 0u);
    EXPECT_EQ(test::ReadBytes(m_image, 4096, again.size()), again);
    // A shortened piece is finished before the next piece starts.
    for (size_t n : TransferSpy::Writes()) EXPECT_LE(n, 131072u);
  }
}

// A count of zero succeeds before a request is made, so a one-byte buffer is enough here.
TEST_F(StorageTest, ZeroSectorCountMovesNothing) {
  CDiskStorage storage(0, m_drive);
  TransferSpy spy;
  uint8_t byte = 0;
  EXPECT_EQ(storage.ReadSectors(&byte, 5, 0, 512), 0u);
  EXPECT_EQ(storage.WriteSectors(&byte, 5, 0, 512), 0u);
  EXPECT_TRUE(TransferSpy::Reads().empty());
  EXPECT_TRUE(TransferSpy::Writes().empty());
}

TEST_F(StorageTest, TransfersPastTheEndFail) {
  CDiskStorage storage(0, m_drive);
  std::vector<uint8_t> buf(1024);
  // 16384, one more than the last sector. Each direction is tried starting at the end and
  // straddling it, and a range that is only partly inside fails as well.
  const uint64_t total = (8 << 20) / 512;
  EXPECT_EQ(storage.ReadSectors(buf.data(), total, 1, 512), static_cast<uint32_t>(EIO));
  EXPECT_EQ(storage.ReadSectors(buf.data(), total - 1, 2, 512), static_cast<uint32_t>(EIO));
  // A write never makes the image grow.
  EXPECT_EQ(storage.WriteSectors(buf.data(), total, 1, 512), static_cast<uint32_t>(ENOSPC));
  EXPECT_EQ(storage.WriteSectors(buf.data(), total - 1, 2, 512), static_cast<uint32_t>(ENOSPC));
  // pwrite past the end would extend a regular file, so the size is checked as well as the error
  // codes.
  struct stat st {};
  ASSERT_EQ(stat(m_image.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 8 << 20);
  EXPECT_EQ(storage.ReadSectors(buf.data(), 0, 1, 0), static_cast<uint32_t>(EINVAL));
  EXPECT_EQ(storage.ReadSectors(buf.data(), 0, -1, 512), static_cast<uint32_t>(EINVAL));
  // About 2^63 sectors times 512 does not fit in 64 bits; the offset must be refused as an
  // overflow, not wrapped to some valid place.
  EXPECT_EQ(storage.ReadSectors(buf.data(), UINT64_MAX / 2, 1, 512),
            static_cast<uint32_t>(EOVERFLOW));
}

// A constructor that cannot open its drive does not throw; the error comes back from each
// transfer. Once the file exists, the same two objects work without being built again.
TEST_F(StorageTest, FailedOpenIsRetriedAtEveryTransfer) {
  const std::string later = m_dir.path() + "/later.img";
  const DriveSpec drive = test::UseDrives({later})[0];
  CDiskStorage disk(0, drive);
  CFileSystemStorage part(0, drive, 16, 31);
  EXPECT_FALSE(disk.IsOpen());
  uint8_t sector[512] = {};
  EXPECT_EQ(disk.ReadSectors(sector, 0, 1, 512), static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(part.ReadSectors(sector, 0, 1, 512), static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(disk.ReadSectors(sector, 0, 1, 512), static_cast<uint32_t>(ENOENT));
  m_dir.MakeImage("later.img", 1 << 20);
  EXPECT_EQ(disk.ReadSectors(sector, 0, 1, 512), 0u);
  EXPECT_TRUE(disk.IsOpen());
  EXPECT_EQ(part.WriteSectors(sector, 0, 1, 512), 0u);
}

// The source holds one drive, number 0, so number 7 has nothing behind it.
TEST_F(StorageTest, NumberOutsideTheSourceIsNoDevice) {
  CDiskStorage storage(7, DriveSpec());
  uint8_t sector[512];
  EXPECT_EQ(storage.ReadSectors(sector, 0, 1, 512), static_cast<uint32_t>(ENXIO));
}

TEST_F(StorageTest, ReadOnlyImageRefusesWritesAndZeroing) {
  // root ignores file modes, but not the immutable attribute, which must
  // come off again whatever happens or the scratch directory stays behind.
  struct Immutable {
    // Stays empty unless chattr +i succeeded, so the destructor undoes only what was done. As a
    // local of the test body it runs before the fixture's m_dir is destroyed.
    std::string path;
    ~Immutable() {
      if (!path.empty()) test::Shell("chattr -i '" + path + "'");
    }
  } immutable;
  if (geteuid() == 0) {
    if (test::Shell("chattr +i '" + m_image + "'") != 0)
      GTEST_SKIP() << "root, and the scratch file system cannot mark a file immutable";
    immutable.path = m_image;
  } else {
    ASSERT_EQ(chmod(m_image.c_str(), 0444), 0);
  }
  {
    // Opening must fall back to reading, as the read succeeds. Writes then report EROFS, not the
    // EACCES or EPERM that opening such a file for writing gives.
    CDiskStorage disk(0, m_drive);
    CFileSystemStorage part(0, m_drive, 2048, 4095);
    uint8_t sector[512] = {1};
    EXPECT_EQ(disk.ReadSectors(sector, 0, 1, 512), 0u);
    EXPECT_EQ(disk.WriteSectors(sector, 0, 1, 512), static_cast<uint32_t>(EROFS));
    EXPECT_EQ(part.WriteSectors(sector, 0, 1, 512), static_cast<uint32_t>(EROFS));
    EXPECT_EQ(disk.ZeroSectors(0, 8, 512), static_cast<uint32_t>(EROFS));
    EXPECT_EQ(part.ZeroSectors(0, 8, 512), static_cast<uint32_t>(EROFS));
  }
}

TEST_F(StorageTest, ZeroSectorsClearsTheRangeOnly) {
  const std::vector<uint8_t> data = Pattern(64 * 512, 11);
  test::WriteBytes(m_image, 2048 * 512, data);
  CFileSystemStorage part(0, m_drive, 2048, 4095);
  // Clears sectors 8 to 23 of the partition; the 8 before and the 40 after must keep their
  // pattern.
  ASSERT_EQ(part.ZeroSectors(8, 16, 512), 0u);
  std::vector<uint8_t> want = data;
  std::fill(want.begin() + 8 * 512, want.begin() + 24 * 512, 0);
  EXPECT_EQ(test::ReadBytes(m_image, 2048 * 512, want.size()), want);
  CDiskStorage disk(0, m_drive);
  // Begins on the last sector and runs one past it: zeroing must not grow the image either.
  EXPECT_EQ(disk.ZeroSectors((8 << 20) / 512 - 1, 2, 512), static_cast<uint32_t>(ENOSPC));
  struct stat st {};
  ASSERT_EQ(stat(m_image.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 8 << 20);
}

}  // namespace
}  // namespace zt
