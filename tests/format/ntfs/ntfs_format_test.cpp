// Whole formats onto sparse images, checked by programs we did not write:
// ntfsfix -n, ntfsresize --check, ntfsinfo -m and ntfsls from ntfs-3g, blkid, and a read-write
// ntfs-3g mount (root and /dev/fuse only). Also the result codes, the write order's failure
// handling and the boot sector as the partition model tests it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error_table.h"
#include "format/ntfs/format_ntfs_working.h"
#include "format/ntfs/ntfs_volume_layout.h"
#include "tests/support/fake_disk.h"
#include "tests/support/image_device.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using test::FakeDisk;
using test::ImageDevice;
using test::MakeSparseFile;
using test::RunToolMerged;
using test::TempDir;

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;

NtfsFormatOptions Options(int32_t spc, const char* label) {
  NtfsFormatOptions o;
  o.sectorsPerCluster = spc;
  std::strncpy(o.label, label, 11);
  return o;
}

// Formats a partition of `bytes` starting at image sector `start`; the
// storage used is kept in *storageOut when asked for.
int32_t FormatImage(const std::string& path, uint64_t bytes, int32_t bps, int32_t spc,
                    uint64_t start = 0, const char* label = "ZTNTFS",
                    std::unique_ptr<ImageDevice>* storageOut = nullptr) {
  const uint64_t sectors = bytes / bps;
  if (!MakeSparseFile(path, (start + sectors) * bps)) return 1;
  auto storage = std::make_unique<ImageDevice>(path);
  FakeDisk disk(storage.get(), start + sectors, bps);
  CFormatNTFS_Working f;
  const int32_t rc =
      f.Format(&disk, start, sectors, static_cast<uint32_t>(start), Options(spc, label));
  if (storageOut) *storageOut = std::move(storage);
  return rc;
}

void ExpectNtfs3gAccepts(const std::string& image, const std::string& label) {
  std::string out;
  EXPECT_EQ(RunToolMerged({"ntfsfix", "-n", image}, &out), 0) << out;
  EXPECT_NE(out.find("was processed successfully"), std::string::npos) << out;
  EXPECT_EQ(out.find("FIXED"), std::string::npos) << out;
  // ntfsresize's check accounts every cluster against the bitmap.
  const std::string resize = test::FindTool("ntfsresize");
  if (!resize.empty()) {
    EXPECT_EQ(RunToolMerged({resize, "--check", "-f", image}, &out), 0) << out;
  }
  if (const std::string blkid = test::FindTool("blkid"); !blkid.empty()) {
    EXPECT_EQ(RunToolMerged({blkid, "-p", image}, &out), 0) << out;
    EXPECT_NE(out.find("TYPE=\"ntfs\""), std::string::npos) << out;
    EXPECT_NE(out.find("LABEL=\"" + label + "\""), std::string::npos) << out;
  }
  EXPECT_EQ(RunToolMerged({"ntfsinfo", "-m", image}, &out), 0) << out;
  EXPECT_NE(out.find("Volume Version: 3.1"), std::string::npos) << out;
  EXPECT_NE(out.find("Volume Name: " + label), std::string::npos) << out;
  EXPECT_EQ(RunToolMerged({"ntfsls", "-a", "-s", image}, &out), 0) << out;
  for (const char* name : {"$MFT", "$MFTMirr", "$LogFile", "$Volume", "$AttrDef", "$Bitmap",
                           "$Boot", "$BadClus", "$Secure", "$UpCase", "$Extend"})
    EXPECT_NE(out.find(std::string(name) + "\n"), std::string::npos) << name << "\n" << out;
  EXPECT_EQ(RunToolMerged({"ntfsls", "-a", "-s", "-p", "/$Extend", image}, &out), 0) << out;
  for (const char* name : {"$ObjId", "$Quota", "$Reparse"})
    EXPECT_NE(out.find(name), std::string::npos) << name << "\n" << out;
}

struct FormatCase {
  int32_t bytesPerSector;
  int32_t sectorsPerCluster;
  uint64_t bytes;
};

// "s512_spc8_1GiB": bytes per sector, sectors per cluster, volume size.
std::string FormatCaseName(const FormatCase& c) {
  std::string name = "s";
  name += std::to_string(c.bytesPerSector);
  name += "_spc";
  name += std::to_string(c.sectorsPerCluster);
  name += '_';
  if (c.bytes % kGiB == 0) {
    name += std::to_string(c.bytes / kGiB);
    name += "GiB";
  } else if (c.bytes % kMiB == 0) {
    name += std::to_string(c.bytes / kMiB);
    name += "MiB";
  } else {
    name += std::to_string(c.bytes / 1024);
    name += "KiB";
  }
  return name;
}
void PrintTo(const FormatCase& c, std::ostream* os) { *os << FormatCaseName(c); }
std::string FormatCaseParamName(const ::testing::TestParamInfo<FormatCase>& info) {
  return FormatCaseName(info.param);
}

class NtfsFormatValidated : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NtfsFormatValidated, AcceptedByNtfs3g) {
  if (!test::HaveNtfsTools()) GTEST_SKIP() << "ntfs-3g tools not installed";
  const FormatCase c = GetParam();
  TempDir dir;
  const std::string image = dir.File("v.img");
  ASSERT_EQ(FormatImage(image, c.bytes, c.bytesPerSector, c.sectorsPerCluster), 0);
  ExpectNtfs3gAccepts(image, "ZTNTFS");
}

// Cluster sizes from 512 B to 64 KiB on both sector sizes, sizes from the
// smallest that fits to 2 TiB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NtfsFormatValidated,
    ::testing::Values(FormatCase{512, 1, 1 * kMiB}, FormatCase{512, 1, 64 * kMiB},
                      FormatCase{512, 2, 100 * kMiB}, FormatCase{512, 4, 200 * kMiB},
                      FormatCase{512, 8, 1 * kGiB}, FormatCase{512, 16, 300 * kMiB},
                      FormatCase{512, 32, 300 * kMiB}, FormatCase{512, 64, 3 * kGiB},
                      FormatCase{512, 128, 1408 * 1024}, FormatCase{512, 128, 5 * kGiB},
                      FormatCase{4096, 1, 8 * kMiB}, FormatCase{4096, 2, 1 * kGiB},
                      FormatCase{4096, 4, 256 * kMiB}, FormatCase{4096, 16, 2 * kGiB},
                      FormatCase{512, 8, 2048 * kGiB}, FormatCase{4096, 1, 256 * kGiB}),
    FormatCaseParamName);

// The smallest partition each cluster size fits: formatted and accepted,
// and one sector less is refused before anything is written.
TEST(NtfsFormat, SmallestVolumeThatFits) {
  if (!test::HaveNtfsTools()) GTEST_SKIP() << "ntfs-3g tools not installed";
  struct Case {
    int32_t bps, spc;
  } cases[] = {{512, 1}, {512, 8}, {512, 128}, {4096, 1}, {4096, 16}};
  for (const Case& c : cases) {
    uint64_t smallest = 0;
    for (uint64_t sectors = 16; sectors < 40000 && smallest == 0; ++sectors) {
      ntfs::NtfsVolumeLayout l;
      if (l.Compute({c.bps, c.spc, sectors}) == 0) smallest = sectors;
    }
    ASSERT_NE(smallest, 0u) << c.bps << " " << c.spc;
    TempDir dir;
    const std::string image = dir.File("s.img");
    std::unique_ptr<ImageDevice> storage;
    EXPECT_EQ(FormatImage(image, (smallest - 1) * c.bps, c.bps, c.spc, 0, "S", &storage),
              kErrNotEnoughFreeSpace);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->writeCalls + storage->zeroCalls, 0u);
    ASSERT_EQ(FormatImage(image, smallest * c.bps, c.bps, c.spc, 0, "SMALLEST"), 0)
        << c.bps << " " << c.spc << " " << smallest;
    ExpectNtfs3gAccepts(image, "SMALLEST");
  }
}

// The partition sits at an offset on the disk: every write is absolute. The
// tools read the partition extracted into its own sparse file.
TEST(NtfsFormat, PartitionAtAnOffsetIsSelfContained) {
  if (!test::HaveNtfsTools()) GTEST_SKIP() << "ntfs-3g tools not installed";
  TempDir dir;
  const std::string image = dir.File("disk.img");
  const uint64_t start = 2048, sectors = 400 * kMiB / 512;
  ASSERT_EQ(FormatImage(image, sectors * 512, 512, 8, start, "OFFSET"), 0);
  const std::string part = dir.File("part.img");
  std::string out;
  ASSERT_EQ(RunToolMerged({"dd", "if=" + image, "of=" + part, "bs=1M",
                           "iflag=skip_bytes,count_bytes", "skip=" + std::to_string(start * 512),
                           "count=" + std::to_string(sectors * 512), "conv=sparse", "status=none"},
                          &out),
            0)
      << out;
  ExpectNtfs3gAccepts(part, "OFFSET");
  // Nothing before the partition was touched.
  std::ifstream f(image, std::ios::binary);
  std::vector<char> head(start * 512);
  f.read(head.data(), static_cast<std::streamsize>(head.size()));
  for (char ch : head) ASSERT_EQ(ch, 0);
  // The boot sector carries the hidden sectors and its backup sits in the
  // partition's last sector.
  std::vector<uint8_t> boot(512), backup(512);
  f.seekg(static_cast<std::streamoff>(start * 512));
  f.read(reinterpret_cast<char*>(boot.data()), 512);
  f.seekg(static_cast<std::streamoff>((start + sectors - 1) * 512));
  f.read(reinterpret_cast<char*>(backup.data()), 512);
  EXPECT_EQ(LoadLE32(&boot[0x1C]), start);
  EXPECT_EQ(boot, backup);
}

// What the old contents of the partition were must not matter.
TEST(NtfsFormat, OverwritesOldContents) {
  if (!test::HaveNtfsTools()) GTEST_SKIP() << "ntfs-3g tools not installed";
  TempDir dir;
  const std::string image = dir.File("old.img");
  {
    std::ofstream f(image, std::ios::binary);
    std::mt19937 rng(7);
    std::vector<char> block(kMiB);
    for (int i = 0; i < 48; ++i) {
      for (char& ch : block) ch = static_cast<char>(rng());
      f.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  ImageDevice storage(image);
  FakeDisk disk(&storage, 48 * kMiB / 512, 512);
  CFormatNTFS_Working f;
  ASSERT_EQ(f.Format(&disk, 0, 48 * kMiB / 512, 0, Options(1, "REUSED")), 0);
  ExpectNtfs3gAccepts(image, "REUSED");
}

// The bytes of the image at byte offset, count of them.
std::vector<uint8_t> ReadImage(const std::string& image, uint64_t offset, uint64_t count) {
  std::vector<uint8_t> out(count);
  std::ifstream f(image, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(offset));
  f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
  if (!f) out.clear();
  return out;
}

// The $Bitmap of a large volume is almost all zeros: only the sectors that
// hold set bits (the metadata near the start and the middle, the padding
// bits past the last cluster) are written as data, the rest goes through
// the zeroing path. On a fresh sparse 2 TiB image it stays a hole, so the
// image occupies little more than $LogFile; the bitmap reads back exactly.
TEST(NtfsFormat, VolumeBitmapOfAFreshLargeImageStaysAHole) {
  TempDir dir;
  const std::string image = dir.File("big.img");
  const uint64_t start = 2048, sectors = 4294965248ull;
  ASSERT_TRUE(MakeSparseFile(image, 2ull << 40));
  ImageDevice storage(image);
  FakeDisk disk(&storage, start + sectors, 512);
  CFormatNTFS_Working f;
  ASSERT_EQ(f.Format(&disk, start, sectors, static_cast<uint32_t>(start), Options(8, "BIG")), 0);
  const ntfs::NtfsVolumeLayout& l = f.Layout();
  const uint64_t first = start + l.volumeBitmapLcn * 8, count = l.volumeBitmapClusters * 8;
  ASSERT_EQ(l.volumeBitmap.ByteSize(), count * 512);
  uint64_t dataSectors = 0, zeroSectors = 0;
  for (const ImageDevice::Transfer& x : storage.transfers) {
    if (x.first < first || x.first >= first + count) continue;
    EXPECT_LE(x.first + x.count, first + count);
    (x.zero ? zeroSectors : dataSectors) += x.count;
  }
  EXPECT_EQ(dataSectors + zeroSectors, count);
  // A few sectors of set bits among 64 MiB.
  EXPECT_LT(dataSectors * 512, 256 * 1024) << dataSectors;
  EXPECT_LT(test::AllocatedBytes(image), l.logSize + 2 * kMiB);
  const std::vector<uint8_t> back = ReadImage(image, first * 512, count * 512);
  ASSERT_EQ(back.size(), count * 512);
  EXPECT_EQ(std::memcmp(back.data(), l.volumeBitmap.Data(), back.size()), 0);
}

// Over old contents, the zeroed stretches of $Bitmap read back as zeros:
// the bitmap is exactly the layout's and ntfs-3g's tools accept the volume.
TEST(NtfsFormat, VolumeBitmapOverOldContentsReadsBackExactly) {
  TempDir dir;
  const std::string image = dir.File("reused.img");
  const uint64_t sectors = 64 * kGiB / 512;
  ntfs::NtfsVolumeLayout planned;
  ASSERT_EQ(planned.Compute({512, 8, sectors}), 0);
  const uint64_t offset = planned.volumeBitmapLcn * 8 * 512;
  const uint64_t bytes = planned.volumeBitmap.ByteSize();
  ASSERT_GT(bytes, 1 * kMiB);
  ASSERT_TRUE(MakeSparseFile(image, sectors * 512));
  {
    std::fstream f(image, std::ios::binary | std::ios::in | std::ios::out);
    std::mt19937 rng(11);
    std::vector<char> old(bytes);
    for (char& ch : old) ch = static_cast<char>(rng() | 1);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(old.data(), static_cast<std::streamsize>(old.size()));
    ASSERT_TRUE(f.good());
  }
  ImageDevice storage(image);
  FakeDisk disk(&storage, sectors, 512);
  CFormatNTFS_Working f;
  ASSERT_EQ(f.Format(&disk, 0, sectors, 0, Options(8, "REUSED")), 0);
  ASSERT_EQ(f.Layout().volumeBitmapLcn, planned.volumeBitmapLcn);
  EXPECT_GT(storage.zeroCalls, 0u);
  const std::vector<uint8_t> back = ReadImage(image, offset, bytes);
  ASSERT_EQ(back.size(), bytes);
  EXPECT_EQ(std::memcmp(back.data(), f.Layout().volumeBitmap.Data(), bytes), 0);
  if (test::HaveNtfsTools()) ExpectNtfs3gAccepts(image, "REUSED");
}

// The conditions the partition model's NTFS boot-sector test applies.
bool BootSectorValid(const uint8_t* s) {
  if (std::memcmp(s + 3, "NTFS    ", 8) != 0) return false;
  const uint16_t bps = LoadLE16(s + 11);
  if (bps == 0 || bps % 512 != 0) return false;
  const uint64_t total = LoadLE64(s + 40);
  const int8_t spc = static_cast<int8_t>(s[13]);
  if (total == 0 || spc < 1) return false;
  const uint64_t mft = LoadLE64(s + 48), mirr = LoadLE64(s + 56);
  if (mft == 0 || mirr == 0 || mft * spc > total || mirr * spc > total) return false;
  if (LoadLE16(s + 510) != 0xAA55) return false;
  const int8_t v = static_cast<int8_t>(s[64]);
  const uint64_t recordSectors = v < 0 ? (uint64_t{1} << -v) / bps : uint64_t(v) * spc;
  return recordSectors == (bps == 512 ? 2u : 1u);
}

TEST(NtfsFormat, BootSectorSatisfiesThePartitionModel) {
  struct Case {
    int32_t bps, spc;
  } cases[] = {{512, 1}, {512, 8}, {512, 64}, {4096, 1}, {4096, 4}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string image = dir.File("b.img");
    ASSERT_EQ(FormatImage(image, 256 * kMiB, c.bps, c.spc), 0);
    std::ifstream f(image, std::ios::binary);
    std::vector<uint8_t> s(512);
    f.read(reinterpret_cast<char*>(s.data()), 512);
    EXPECT_TRUE(BootSectorValid(s.data())) << c.bps << " " << c.spc;
    EXPECT_EQ(s[0], 0xEB);
    EXPECT_EQ(s[1], 0x52);
    EXPECT_EQ(s[0x15], 0xF8);
    EXPECT_EQ(LoadLE32(&s[0x24]), 0x00800080u);
  }
}

TEST(NtfsFormat, ResultCodes) {
  TempDir dir;
  const std::string image = dir.File("r.img");
  ASSERT_TRUE(MakeSparseFile(image, 64 * kMiB));
  ImageDevice storage(image);
  FakeDisk disk(&storage, 64 * kMiB / 512, 512);
  CFormatNTFS_Working f;
  EXPECT_EQ(f.Format(nullptr, 0, 1000, 0, Options(8, "")), kErrInvalidParams);
  EXPECT_EQ(CFormatNTFS_Working().Format(&disk, 0, 131072, 0, Options(0, "")), kErrInvalidParams);
  EXPECT_EQ(CFormatNTFS_Working().Format(&disk, 0, 131072, 0, Options(3, "")), kErrInvalidParams);
  // Past the end of the disk.
  EXPECT_EQ(CFormatNTFS_Working().Format(&disk, 1, 131072, 0, Options(8, "")), kErrInvalidParams);
  // Too small: fails before any write.
  EXPECT_EQ(CFormatNTFS_Working().Format(&disk, 0, 64, 0, Options(8, "")), kErrNotEnoughFreeSpace);
  EXPECT_EQ(storage.writeCalls + storage.zeroCalls, 0u);
}

// A failed write ends the format with kErrFormatNtfs instead of reporting success.
TEST(NtfsFormat, FailedWriteIsReported) {
  struct Case {
    const char* where;
    uint64_t failFrom;  // in sectors of the 1 GiB volume
  } cases[] = {{"boot sector", 0},
               {"$MFT", 3 * 8},
               {"$LogFile", 131072 * 8 + 1000},
               {"$UpCase", 132392 * 8},
               {"backup boot sector", 2097151}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string image = dir.File("w.img");
    ASSERT_TRUE(MakeSparseFile(image, kGiB));
    ImageDevice storage(image);
    storage.failWritesFrom = c.failFrom;
    FakeDisk disk(&storage, kGiB / 512, 512);
    CFormatNTFS_Working f;
    EXPECT_EQ(f.Format(&disk, 0, kGiB / 512, 0, Options(8, "")), kErrFormatNtfs) << c.where;
  }
}

// A failed call is named: what it was, the sectors it covered (the bad one
// among them), the system's error, and what the partition holds by then.
TEST(NtfsFormat, FailedCallIsNamedWithWhatItLeft) {
  using Call = FormatFailure::Call;
  using Left = FormatFailure::Left;
  const uint64_t start = 2048, sectors = kGiB / 512;
  // Where the metadata lies, from a clean format of the same volume.
  auto at = [&](uint64_t lcn) { return start + lcn * 8; };
  uint64_t mft = 0, log = 0, upCase = 0;
  {
    TempDir dir;
    const std::string image = dir.File("c.img");
    ASSERT_TRUE(MakeSparseFile(image, (start + sectors) * 512));
    ImageDevice storage(image);
    FakeDisk disk(&storage, start + sectors, 512);
    CFormatNTFS_Working f;
    ASSERT_EQ(f.Format(&disk, start, sectors, 2048, Options(8, "")), 0);
    EXPECT_FALSE(f.Failure().Happened());
    const ntfs::NtfsVolumeLayout& l = f.Layout();
    mft = at(l.mftLcn) + 1;
    log = at(l.logLcn) + l.logSize / 512 / 2 + 7;
    upCase = at(l.upcaseLcn) + 3;
  }
  const struct Case {
    const char* where;
    uint64_t badSector;  // UINT64_MAX: none
    size_t failedFlush;  // SIZE_MAX: none
    Call call;
    Left left;
  } cases[] = {
      {"old boot sector", start, SIZE_MAX, Call::kZero, Left::kOldVolumeTouched},
      {"old backup boot sector", start + sectors - 1, SIZE_MAX, Call::kZero,
       Left::kOldVolumeCleared},
      {"$MFT", mft, SIZE_MAX, Call::kWrite, Left::kOldVolumeCleared},
      {"$LogFile", log, SIZE_MAX, Call::kWrite, Left::kOldVolumeCleared},
      {"$UpCase", upCase, SIZE_MAX, Call::kWrite, Left::kOldVolumeCleared},
      {"flush after the clearing", UINT64_MAX, 0, Call::kFlush, Left::kOldVolumeCleared},
      {"flush before the boot sectors", UINT64_MAX, 1, Call::kFlush, Left::kOldVolumeCleared},
      {"last flush", UINT64_MAX, 2, Call::kFlush, Left::kNewVolumeUnsure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    const std::string image = dir.File("n.img");
    ASSERT_TRUE(MakeSparseFile(image, (start + sectors) * 512));
    ImageDevice storage(image);
    if (c.badSector != UINT64_MAX) storage.badWrites = {c.badSector};
    if (c.failedFlush != SIZE_MAX) storage.failFlushes = {c.failedFlush};
    FakeDisk disk(&storage, start + sectors, 512);
    CFormatNTFS_Working f;
    EXPECT_EQ(f.Format(&disk, start, sectors, 2048, Options(8, "")), kErrFormatNtfs);
    const FormatFailure& failure = f.Failure();
    EXPECT_EQ(failure.call, c.call);
    EXPECT_EQ(failure.error, static_cast<uint32_t>(EIO));
    EXPECT_EQ(failure.left, c.left);
    if (c.badSector != UINT64_MAX) {
      EXPECT_LE(failure.sector, c.badSector);
      EXPECT_GT(failure.sector + failure.sectors, c.badSector);
      // The failed call is the last one tried.
      ASSERT_FALSE(storage.transfers.empty());
      EXPECT_EQ(storage.transfers.back().first, failure.sector);
      EXPECT_EQ(storage.transfers.back().count, failure.sectors);
    }
  }
  // A format refused before its first write names no call.
  TempDir dir;
  const std::string image = dir.File("s.img");
  ASSERT_TRUE(MakeSparseFile(image, 64 * kMiB));
  ImageDevice storage(image);
  FakeDisk disk(&storage, 64 * kMiB / 512, 512);
  CFormatNTFS_Working f;
  EXPECT_EQ(f.Format(&disk, 0, 64, 0, Options(8, "")), kErrNotEnoughFreeSpace);
  EXPECT_FALSE(f.Failure().Happened());
}

// The volume is written in a fixed order: the old boot sectors zeroed and
// flushed, every long zero run of the metadata zeroed, the rest written and
// flushed, then the backup boot sector and the boot sector, flushed. Each
// metadata sector is written once, nothing is read back, and no sector
// outside the metadata files is touched.
TEST(NtfsFormat, WriteOrderAndExtent) {
  TempDir dir;
  const std::string image = dir.File("o.img");
  const uint64_t start = 63, sectors = kGiB / 512;
  ASSERT_TRUE(MakeSparseFile(image, (start + sectors) * 512));
  ImageDevice storage(image);
  FakeDisk disk(&storage, start + sectors, 512);
  CFormatNTFS_Working f;
  ASSERT_EQ(f.Format(&disk, start, sectors, 63, Options(8, "ORDER")), 0);
  const ntfs::NtfsVolumeLayout& l = f.Layout();
  auto at = [&](uint64_t lcn) { return start + lcn * 8; };
  struct Region {
    const char* name;
    uint64_t first, sectors;
  } regions[] = {
      {"$Boot", start, l.bootSize / 512},
      {"MFT bitmap", at(l.mftBitmapLcn), l.mftBitmapClusters * 8},
      {"$MFT", at(l.mftLcn), l.mftSize / 512},
      {"$MFTMirr", at(l.mftMirrorLcn), l.mftMirrorSize / 512},
      {"$LogFile", at(l.logLcn), l.logSize / 512},
      {"root index", at(l.rootIndexLcn), 8},
      {"$Bitmap", at(l.volumeBitmapLcn), l.volumeBitmapClusters * 8},
      {"$AttrDef", at(l.attrDefLcn), 5},
      {"$UpCase", at(l.upcaseLcn), 256},
      {"$SDS", at(l.securityLcn), 513},
      {"root descriptor", at(l.rootSecurityLcn), 1},
      {"backup boot sector", start + sectors - 1, 1},
  };
  EXPECT_EQ(storage.readCalls, 0u);
  const auto& x = storage.transfers;
  const size_t n = x.size();
  ASSERT_GE(n, 4u);
  // Clearing: $Boot's sectors and the partition's last sector.
  EXPECT_TRUE(x[0].zero && x[0].first == start && x[0].count == l.bootSize / 512);
  EXPECT_TRUE(x[1].zero && x[1].first == start + sectors - 1 && x[1].count == 1);
  // Last: the backup, then the boot sector.
  EXPECT_TRUE(!x[n - 2].zero && x[n - 2].first == start + sectors - 1 && x[n - 2].count == 1);
  EXPECT_TRUE(!x[n - 1].zero && x[n - 1].first == start && x[n - 1].count == 1);
  EXPECT_EQ(storage.flushes, (std::vector<size_t>{2, n - 2, n}));
  // Between them every zeroing comes before the first write, and each
  // sector of the metadata is written or zeroed exactly once.
  std::map<uint64_t, int> touched;
  bool written = false;
  for (size_t i = 2; i < n; ++i) {
    if (!x[i].zero) written = true;
    EXPECT_FALSE(written && x[i].zero) << "zeroing after a write at " << x[i].first;
    for (uint64_t s = x[i].first; s < x[i].first + x[i].count; ++s) ++touched[s];
  }
  uint64_t inRegions = 0;
  for (const Region& r : regions) {
    for (uint64_t s = r.first; s < r.first + r.sectors; ++s) {
      EXPECT_EQ(touched[s], 1) << r.name << " sector " << s;
      if (touched[s] != 1) break;
    }
    inRegions += r.sectors;
  }
  EXPECT_EQ(touched.size(), inRegions) << "sectors touched outside the metadata files";
  // The log goes out in 1 MiB requests (2,048 sectors), one after the
  // other, as 0xFF bytes from its first byte to its last.
  const uint64_t logFirst = at(l.logLcn), logEnd = logFirst + l.logSize / 512;
  uint64_t logRequests = 0, next = logFirst;
  for (const ImageDevice::Transfer& x : storage.transfers) {
    if (x.first < logFirst || x.first >= logEnd) continue;
    ++logRequests;
    EXPECT_FALSE(x.zero);
    EXPECT_EQ(x.first, next);
    EXPECT_EQ(x.count, std::min<uint64_t>(2048, logEnd - x.first)) << x.first;
    next = x.first + x.count;
  }
  EXPECT_EQ(next, logEnd);
  EXPECT_EQ(logRequests, (l.logSize / 512 + 2047) / 2048);
  std::ifstream img(image, std::ios::binary);
  std::vector<char> log(l.logSize);
  img.seekg(static_cast<std::streamoff>(logFirst * 512));
  img.read(log.data(), static_cast<std::streamsize>(log.size()));
  ASSERT_EQ(img.gcount(), static_cast<std::streamsize>(log.size()));
  EXPECT_TRUE(std::all_of(log.begin(), log.end(),
                          [](char ch) { return static_cast<uint8_t>(ch) == 0xFF; }));
}

// Whatever the parameters, the result is one of the formatter's codes and
// nothing is written outside the partition.
TEST(NtfsFormat, ArbitraryParametersStayInsideThePartition) {
  TempDir dir;
  const std::string image = dir.File("f.img");
  std::mt19937_64 rng(2026);
  const int32_t sectorSizes[] = {512, 4096, 1024, 520, 256};
  const int32_t clusters[] = {-8, 0, 1, 2, 3, 8, 64, 100, 128, 256};
  int formatted = 0;
  for (int i = 0; i < 60; ++i) {
    const int32_t bps = sectorSizes[rng() % std::size(sectorSizes)];
    const int32_t spc = clusters[rng() % std::size(clusters)];
    const uint64_t diskSectors = 4096 + rng() % (96 * kMiB / 4096);
    const uint64_t start = rng() % 4096;
    const uint64_t count = rng() % (diskSectors - start + 16);  // sometimes past the end
    ASSERT_TRUE(MakeSparseFile(image, diskSectors * static_cast<uint64_t>(bps)));
    ImageDevice storage(image);
    FakeDisk disk(&storage, diskSectors, bps);
    CFormatNTFS_Working f;
    const int32_t rc = f.Format(&disk, start, count, 0, Options(spc, "FUZZ"));
    SCOPED_TRACE(std::to_string(bps) + " " + std::to_string(spc) + " " + std::to_string(start) +
                 " " + std::to_string(count) + " -> " + std::to_string(rc));
    EXPECT_TRUE(rc == 0 || rc == kErrInvalidParams || rc == kErrFormatNtfs ||
                rc == kErrNotEnoughMemory || rc == kErrNotEnoughFreeSpace);
    formatted += rc == 0;
    if (rc != 0) {
      EXPECT_TRUE(storage.transfers.empty());
    }
    for (const ImageDevice::Transfer& t : storage.transfers) {
      EXPECT_GE(t.first, start);
      EXPECT_LE(t.first + t.count, start + count);
    }
  }
  EXPECT_GE(formatted, 10);
}

TEST(NtfsFormat, ProgressRisesToTheTotal) {
  TempDir dir;
  const std::string image = dir.File("p.img");
  ASSERT_TRUE(MakeSparseFile(image, kGiB));
  ImageDevice storage(image);
  FakeDisk disk(&storage, kGiB / 512, 512);
  CFormatNTFS_Working f;
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  f.SetProgressCallback([&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); });
  ASSERT_EQ(f.Format(&disk, 0, kGiB / 512, 0, Options(8, "")), 0);
  ASSERT_GT(calls.size(), 5u);
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);
  EXPECT_EQ(calls.back().first, calls.back().second);
}

// Unmounts on every way out of a test, so that no mount outlives it.
class MountGuard {
 public:
  explicit MountGuard(std::string dir) : m_dir(std::move(dir)) {}
  ~MountGuard() {
    if (mounted) {
      std::string out;
      RunToolMerged({"umount", m_dir}, &out);
    }
  }
  bool Mount(const std::string& image, std::string* out) {
    mounted = RunToolMerged({"ntfs-3g", image, m_dir}, out) == 0;
    return mounted;
  }
  bool Unmount(std::string* out) {
    if (RunToolMerged({"umount", m_dir}, out) != 0) return false;
    mounted = false;
    return true;
  }
  bool mounted = false;

 private:
  std::string m_dir;
};

// Read-write use through the ntfs-3g driver: a tree and a 10 MiB file read
// back identical after unmount and remount, and ntfsfix stays content.
class NtfsFormatMounted : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NtfsFormatMounted, TakesFilesThroughNtfs3g) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
  if (access("/usr/bin/ntfs-3g", X_OK) != 0) GTEST_SKIP() << "ntfs-3g not installed";
  const FormatCase c = GetParam();
  TempDir dir;
  const std::string image = dir.File("m.img");
  ASSERT_EQ(FormatImage(image, c.bytes, c.bytesPerSector, c.sectorsPerCluster), 0);
  const std::string mnt = dir.File("mnt");
  ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
  MountGuard guard(mnt);
  std::string out;
  ASSERT_TRUE(guard.Mount(image, &out)) << out;
  std::vector<char> data(10 * kMiB);
  std::mt19937 rng(42);
  for (char& ch : data) ch = static_cast<char>(rng());
  bool wrote = RunToolMerged({"mkdir", "-p", mnt + "/a/b/c", mnt + "/a/d"}, &out) == 0;
  {
    std::ofstream f(mnt + "/a/b/c/big.bin", std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    wrote = wrote && f.good();
    std::ofstream small(mnt + "/a/d/note.txt");
    small << "hello";
  }
  EXPECT_TRUE(guard.Unmount(&out)) << out;
  ASSERT_TRUE(wrote);
  ASSERT_TRUE(guard.Mount(image, &out)) << out;
  std::vector<char> back(data.size());
  {
    std::ifstream f(mnt + "/a/b/c/big.bin", std::ios::binary);
    f.read(back.data(), static_cast<std::streamsize>(back.size()));
    EXPECT_EQ(f.gcount(), static_cast<std::streamsize>(data.size()));
    std::ifstream small(mnt + "/a/d/note.txt");
    std::string text;
    small >> text;
    EXPECT_EQ(text, "hello");
  }
  EXPECT_TRUE(guard.Unmount(&out)) << out;
  EXPECT_TRUE(data == back);
  EXPECT_EQ(RunToolMerged({"ntfsfix", "-n", image}, &out), 0) << out;
  EXPECT_EQ(RunToolMerged({"ntfsls", "-p", "/a/b/c", image}, &out), 0) << out;
  EXPECT_NE(out.find("big.bin"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Clusters, NtfsFormatMounted,
                         ::testing::Values(FormatCase{512, 1, 64 * kMiB},
                                           FormatCase{512, 8, 1 * kGiB},
                                           FormatCase{512, 128, 512 * kMiB},
                                           FormatCase{4096, 1, 128 * kMiB},
                                           FormatCase{4096, 16, 1 * kGiB}),
                         FormatCaseParamName);

}  // namespace
}  // namespace zt
