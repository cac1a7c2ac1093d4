// A table read without the drive's lock that shows a problem is read again
// under the lock taken shared: a table that was only being written reads
// sound then; while another program keeps the drive locked the disk is
// busy, not damaged; and a drive this process locked itself was read under
// that lock already, so the reading stands.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "disk/drive_layout_reader.h"
#include "disk/platform/drive_lock.h"
#include "disk/table_findings.h"
#include "tests/support/memory_disk.h"
#include "tests/support/table_entry.h"
#include "tests/support/temp_dir.h"

namespace zt {
namespace {

using test::PutEntry;

constexpr int32_t kBps = 512;
constexpr uint64_t kTotal = 200000;
constexpr uint64_t kEbr = 40000;

std::vector<uint8_t> Signed(std::vector<uint8_t> s) {
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

// A disk whose one logical partition's EBR reads without its boot
// signature on the first pass over the table, as while another program
// writes it, and sound on every later pass.
class HalfWrittenDisk : public IDeviceOperateInterface {
 public:
  HalfWrittenDisk() : m_sound(kTotal, kBps), m_torn(kTotal, kBps) {
    std::vector<uint8_t> mbr(kBps, 0);
    PutEntry(mbr, 0, 0x07, 2048, 20480);
    PutEntry(mbr, 1, 0x0F, kEbr, 60000);
    std::vector<uint8_t> ebr(kBps, 0);
    PutEntry(ebr, 0, 0x07, 63, 30000);
    for (test::MemoryDisk* d : {&m_sound, &m_torn}) d->Poke(0, Signed(mbr));
    m_sound.Poke(kEbr, Signed(ebr));
    m_torn.Poke(kEbr, ebr);
  }

  uint32_t WriteSectors(const void*, uint64_t, int32_t, int32_t) override { return EROFS; }
  uint32_t ReadSectors(void* buffer, uint64_t first, int32_t count, int32_t bps) override {
    if (first == 0) ++passes;
    return (passes == 1 ? m_torn : m_sound).ReadSectors(buffer, first, count, bps);
  }

  int passes = 0;  // reads of sector 0

 private:
  test::MemoryDisk m_sound;
  test::MemoryDisk m_torn;
};

TEST(TableReread, AProblemIsReadAgainUnderTheSharedLock) {
  test::TempDir dir;
  const std::string path = dir.MakeImage("drive.img", kTotal * kBps);
  enum Holder { kNobody, kAnotherProgram, kThisProcess };
  const struct {
    const char* name;
    Holder holder;
    int passes;
    bool trusted;
    bool busy;
    const char* firstProblem;  // a part of it; null for none
  } cases[] = {
      {"nobody holds the drive", kNobody, 2, true, false, nullptr},
      {"another program writes", kAnotherProgram, 1, false, true, kTableBeingWrittenText},
      {"this process holds the lock", kThisProcess, 1, false, false, "boot signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Another open file of the drive stands for another program: flock
    // locks belong to open files.
    int other = -1;
    DriveLock own;
    if (c.holder == kAnotherProgram) {
      other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(other, 0);
      ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    } else if (c.holder == kThisProcess) {
      own = LockDrive(path);
      ASSERT_TRUE(own.IsHeld());
    }
    HalfWrittenDisk disk;
    std::vector<PartitionLayoutRecord> records;
    TableFindings findings;
    ReadDriveLayout(7, path, disk, kBps, kTotal, records, &findings);
    EXPECT_EQ(disk.passes, c.passes);
    EXPECT_EQ(findings.IsTrusted(), c.trusted);
    EXPECT_EQ(findings.busy, c.busy);
    if (c.firstProblem != nullptr) {
      ASSERT_FALSE(findings.problems.empty());
      EXPECT_NE(findings.problems.front().find(c.firstProblem), std::string::npos)
          << findings.problems.front();
    } else {
      EXPECT_TRUE(findings.problems.empty());
      EXPECT_EQ(records.size(), 2u);
    }
    if (other >= 0) close(other);
  }
}

// The lock this process holds is known by the file, whatever path names
// it, and only while it is held.
TEST(TableReread, HeldLocksAreKnownByTheirFile) {
  test::TempDir dir;
  const std::string path = dir.MakeImage("drive.img", 1 << 20);
  const std::string alias = dir.File("alias.img");
  ASSERT_EQ(symlink(path.c_str(), alias.c_str()), 0);
  EXPECT_FALSE(HoldsDriveLock(path));
  {
    DriveLock lock = LockDrive(alias);
    ASSERT_TRUE(lock.IsHeld());
    EXPECT_TRUE(HoldsDriveLock(path));
    // A shared lock is held off while it is held.
    int error = 0;
    DriveLock shared = LockDriveShared(path, std::chrono::milliseconds(0), &error);
    EXPECT_FALSE(shared.IsHeld());
    EXPECT_EQ(error, EWOULDBLOCK);
  }
  EXPECT_FALSE(HoldsDriveLock(path));
  DriveLock a = LockDriveShared(path);
  DriveLock b = LockDriveShared(path);
  EXPECT_TRUE(a.IsHeld());
  EXPECT_TRUE(b.IsHeld());
  EXPECT_FALSE(HoldsDriveLock(path));
}

}  // namespace
}  // namespace zt
