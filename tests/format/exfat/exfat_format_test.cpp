// Whole exFAT formats onto sparse images, checked by programs we did not
// write: fsck.exfat -n and dump.exfat from exfatprogs, blkid, and a
// read-write exfat-fuse mount (root and /dev/fuse only). Also the write
// order, what a failed call reports and leaves, the bytes written against
// the nonzero minimum, and the space reader's figures on what we wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error_table.h"
#include "base/layout/exfat_layout.h"
#include "disk/volume_space.h"
#include "format/exfat/exfat_format.h"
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
constexpr uint64_t kTiB = 1ull << 40;

bool HaveExfatTools() { return test::HaveTool("fsck.exfat") && test::HaveTool("dump.exfat"); }

ExfatFormatOptions Options(int32_t spc, const std::string& label) {
  ExfatFormatOptions o;
  o.sectorsPerCluster = spc;
  o.label = label;
  return o;
}

struct Formatted {
  int32_t rc = -1;
  exfat::VolumeLayout layout;
  uint64_t bytesWritten = 0;
};

// Formats `bytes` of an image from sector `start` on (the image holds just
// the volume when start is 0).
Formatted FormatImage(const std::string& path, uint64_t bytes, int32_t bps, int32_t spc,
                      uint64_t start = 0, const std::string& label = "ZTEXFAT") {
  Formatted out;
  const uint64_t sectors = bytes / bps;
  if (!MakeSparseFile(path, (start + sectors) * bps)) return out;
  ImageDevice storage(path);
  FakeDisk disk(&storage, start + sectors, bps);
  CExfatFormat f;
  out.rc = f.Format(&disk, start, sectors, Options(spc, label));
  out.layout = f.Layout();
  out.bytesWritten = storage.bytesWritten;
  return out;
}

// fsck.exfat -n clean, blkid's type and label, dump.exfat's fields.
void ExpectExfatToolsAccept(const std::string& image, const std::string& label,
                            const exfat::VolumeLayout& l) {
  std::string out;
  EXPECT_EQ(RunToolMerged({test::FindTool("fsck.exfat"), "-n", image}, &out), 0) << out;
  EXPECT_NE(out.find("clean"), std::string::npos) << out;
  EXPECT_EQ(out.find("corrupt"), std::string::npos) << out;
  if (const std::string blkid = test::FindTool("blkid"); !blkid.empty()) {
    EXPECT_EQ(RunToolMerged({blkid, "-p", image}, &out), 0) << out;
    EXPECT_NE(out.find("TYPE=\"exfat\""), std::string::npos) << out;
    if (!label.empty()) {
      EXPECT_NE(out.find("LABEL=\"" + label + "\""), std::string::npos) << out;
    }
  }
  EXPECT_EQ(RunToolMerged({test::FindTool("dump.exfat"), image}, &out), 0) << out;
  auto field = [&](const std::string& name, uint64_t value) {
    const size_t at = out.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << out;
    const size_t colon = out.find(':', at);
    EXPECT_EQ(std::strtoull(out.c_str() + colon + 1, nullptr, 0), value) << name << "\n" << out;
  };
  field("Volume Length(sectors)", l.volumeSectors);
  field("FAT Offset(sector offset)", l.fatOffset);
  field("FAT Length(sectors)", l.fatLength);
  field("Cluster Heap Offset", l.clusterHeapOffset);
  field("Cluster Count", l.clusterCount);
  field("Root Cluster", l.rootCluster);
  field("Sector Size Bits", l.bytesPerSectorShift);
  field("Sector per Cluster bits", l.sectorsPerClusterShift);
  field("Bitmap start cluster", l.bitmapCluster);
  field("Bitmap size", l.bitmapBytes);
  // dump.exfat prints this one field in hexadecimal, without a prefix.
  {
    const size_t at = out.find("Upcase table start cluster");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(std::strtoull(out.c_str() + out.find(':', at) + 1, nullptr, 16), l.upCaseCluster)
        << out;
  }
  field("Upcase table size", 5836);
  field("Free Clusters", l.clusterCount - l.usedClusters);
  if (!label.empty()) {
    EXPECT_NE(out.find("Volume label: \t\t\t\t" + label), std::string::npos) << out;
  }
}

// The space reader on the volume at [offset, offset + length) of a file.
bool ReadSpace(const std::string& path, uint64_t offset, uint64_t length, VolumeSpace* space) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  fstat(fd, &st);
  const VolumeBytes volume(fd, false, offset, length, static_cast<uint64_t>(st.st_size));
  const bool ok = ReadExfatVolumeSpace(volume, space);
  close(fd);
  return ok;
}

struct FormatCase {
  int32_t bytesPerSector;
  int32_t sectorsPerCluster;  // 0: the default
  uint64_t bytes;
};

class ExfatFormatValidated : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExfatFormatValidated, AcceptedByExfatprogs) {
  if (!HaveExfatTools()) GTEST_SKIP() << "exfatprogs not installed";
  const FormatCase c = GetParam();
  TempDir dir;
  const std::string image = dir.File("v.img");
  const Formatted f = FormatImage(image, c.bytes, c.bytesPerSector, c.sectorsPerCluster);
  ASSERT_EQ(f.rc, 0);
  if (c.sectorsPerCluster == 0) {
    EXPECT_EQ(f.layout.ClusterBytes(), exfat::DefaultClusterBytes(c.bytes, c.bytesPerSector));
  }
  ExpectExfatToolsAccept(image, "ZTEXFAT", f.layout);
  // Our own reader agrees with the volume: every cluster but the system's
  // is free.
  VolumeSpace space;
  ASSERT_TRUE(ReadSpace(image, 0, c.bytes, &space));
  EXPECT_EQ(space.totalBytes, uint64_t{f.layout.clusterCount} * f.layout.ClusterBytes());
  EXPECT_EQ(space.freeBytes,
            uint64_t{f.layout.clusterCount - f.layout.usedClusters} * f.layout.ClusterBytes());
}

// Both sector sizes at 1 GiB, 32 GiB, 256 GiB and 2 TiB with their default
// clusters, and cluster sizes from one sector to 32 MiB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ExfatFormatValidated,
    ::testing::Values(FormatCase{512, 0, 1 * kGiB}, FormatCase{512, 0, 32 * kGiB},
                      FormatCase{512, 0, 256 * kGiB}, FormatCase{512, 0, 2 * kTiB},
                      FormatCase{4096, 0, 1 * kGiB}, FormatCase{4096, 0, 32 * kGiB},
                      FormatCase{4096, 0, 256 * kGiB}, FormatCase{4096, 0, 2 * kTiB},
                      FormatCase{512, 0, 1 * kMiB}, FormatCase{512, 1, 64 * kMiB},
                      FormatCase{512, 8, 64 * kGiB}, FormatCase{512, 65536, 64 * kGiB},
                      FormatCase{4096, 1, 4 * kGiB}, FormatCase{4096, 8192, 256 * kGiB}));

// A partition at an offset of a larger image: the volume is self-contained
// (PartitionOffset names its start), and nothing outside it is touched.
TEST(ExfatFormat, PartitionAtAnOffset) {
  if (!HaveExfatTools()) GTEST_SKIP() << "exfatprogs not installed";
  TempDir dir;
  const std::string image = dir.File("d.img");
  const uint64_t start = 63, bytes = 3 * kGiB;
  ASSERT_TRUE(MakeSparseFile(image, start * 512 + bytes + kMiB));
  {
    // Data around the partition that must survive.
    std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
    const std::string mark(512, 'M');
    f.seekp(static_cast<std::streamoff>((start - 1) * 512));
    f.write(mark.data(), 512);
    f.seekp(static_cast<std::streamoff>(start * 512 + bytes));
    f.write(mark.data(), 512);
  }
  ImageDevice storage(image);
  FakeDisk disk(&storage, start + bytes / 512 + 2048, 512);
  CExfatFormat f;
  ASSERT_EQ(f.Format(&disk, start, bytes / 512, Options(0, "OFFSET")), 0);
  for (const auto& t : storage.transfers) {
    EXPECT_GE(t.first, start);
    EXPECT_LE(t.first + t.count, start + bytes / 512);
  }
  const std::string head = test::ImageHead(image, start * 512);
  EXPECT_EQ(head.substr((start - 1) * 512), std::string(512, 'M'));
  const std::string volume = dir.File("v.img");
  ASSERT_TRUE(test::ExtractVolume(image, start, bytes / 512, 512, volume));
  ExpectExfatToolsAccept(volume, "OFFSET", f.Layout());
  std::string out;
  ASSERT_EQ(RunToolMerged({test::FindTool("dump.exfat"), volume}, &out), 0);
  VolumeSpace space;
  EXPECT_TRUE(ReadSpace(image, start * 512, bytes, &space));
}

// Over an old volume of another kind, the new one is all that tools see.
TEST(ExfatFormat, ReplacesAnOldVolume) {
  if (!HaveExfatTools() || !test::HaveTool("mkfs.fat")) GTEST_SKIP() << "tools missing";
  for (const char* old : {"mkfs.fat", "mkfs.exfat", "mkntfs"}) {
    if (!test::HaveTool(old)) continue;
    SCOPED_TRACE(old);
    TempDir dir;
    const std::string image = dir.File("o.img");
    ASSERT_TRUE(MakeSparseFile(image, 2 * kGiB));
    std::string out;
    std::vector<std::string> argv = {test::FindTool(old)};
    if (std::string(old) == "mkntfs") argv.insert(argv.end(), {"-q", "-f", "-F"});
    argv.push_back(image);
    ASSERT_EQ(RunToolMerged(argv, &out), 0) << out;
    ImageDevice storage(image);
    FakeDisk disk(&storage, 2 * kGiB / 512, 512);
    CExfatFormat f;
    ASSERT_EQ(f.Format(&disk, 0, 2 * kGiB / 512, Options(0, "NEW")), 0);
    ExpectExfatToolsAccept(image, "NEW", f.Layout());
    if (const std::string blkid = test::FindTool("blkid"); !blkid.empty()) {
      EXPECT_EQ(RunToolMerged({blkid, "-p", image}, &out), 0) << out;
      EXPECT_EQ(out.find("ambivalent"), std::string::npos) << out;
    }
  }
}

// The writes in their order (after one read of the old boot region): the
// old boot sectors zeroed (the first 24
// sectors, then the last sector) and flushed; one zeroing from sector 24 to
// the end of the root directory; the FAT head, bitmap head, up-case table,
// root directory and the middle sectors of both boot regions written and
// flushed; the backup region's checksum and boot sector, then the main
// region's, flushed. Nothing is read, nothing outside is touched, and the
// bytes written stay within twice the nonzero sectors the volume holds.
TEST(ExfatFormat, WriteOrderAndBytesWritten) {
  for (int32_t bps : {512, 4096}) {
    SCOPED_TRACE(bps);
    TempDir dir;
    const std::string image = dir.File("w.img");
    const uint64_t start = 2048 * 512 / bps, sectors = 64 * kGiB / bps;
    ASSERT_TRUE(MakeSparseFile(image, (start + sectors) * bps));
    ImageDevice storage(image);
    FakeDisk disk(&storage, start + sectors, bps);
    CExfatFormat f;
    ASSERT_EQ(f.Format(&disk, start, sectors, Options(0, "ORDER")), 0);
    const exfat::VolumeLayout& l = f.Layout();
    // One read: the old boot region, for OEM parameters to keep.
    EXPECT_EQ(storage.readCalls, 1u);
    const auto& x = storage.transfers;
    ASSERT_EQ(x.size(), 13u);
    auto is = [&](size_t i, bool zero, uint64_t first, uint64_t count) {
      return x[i].zero == zero && x[i].first == first && x[i].count == count;
    };
    EXPECT_TRUE(is(0, true, start, 24));
    EXPECT_TRUE(is(1, true, start + sectors - 1, 1));
    EXPECT_TRUE(x[2].zero && x[2].first == start + 24 &&
                x[2].first + x[2].count == start + l.SystemEndSector());
    EXPECT_TRUE(!x[3].zero && x[3].first == start + l.fatOffset);
    EXPECT_TRUE(!x[4].zero && x[4].first == start + l.ClusterSector(l.bitmapCluster));
    EXPECT_TRUE(!x[5].zero && x[5].first == start + l.ClusterSector(l.upCaseCluster));
    EXPECT_TRUE(!x[6].zero && x[6].first == start + l.ClusterSector(l.rootCluster));
    // Extended boot sectors, OEM parameters and reserved of both regions.
    EXPECT_TRUE(is(7, false, start + 13, 10));
    EXPECT_TRUE(is(8, false, start + 1, 10));
    // Last: each region's checksum sector, then its boot sector, the backup
    // region first.
    EXPECT_TRUE(is(9, false, start + 23, 1));
    EXPECT_TRUE(is(10, false, start + 12, 1));
    EXPECT_TRUE(is(11, false, start + 11, 1));
    EXPECT_TRUE(is(12, false, start, 1));
    ASSERT_EQ(storage.flushes.size(), 3u);
    EXPECT_EQ(storage.flushes[0], 2u);
    EXPECT_EQ(storage.flushes[1], 9u);
    EXPECT_EQ(storage.flushes[2], 13u);

    // The nonzero sectors of the image, counted by reading it.
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<char> sector(bps);
    uint64_t nonzero = 0;
    for (off_t at = lseek(fd, 0, SEEK_DATA); at >= 0; at = lseek(fd, at, SEEK_DATA)) {
      const off_t end = lseek(fd, at, SEEK_HOLE);
      for (off_t s = at; s < end; s += bps) {
        ASSERT_EQ(pread(fd, sector.data(), bps, s), bps);
        if (std::any_of(sector.begin(), sector.end(), [](char ch) { return ch != 0; })) ++nonzero;
      }
      at = end;
    }
    close(fd);
    ASSERT_GT(nonzero, 0u);
    EXPECT_LE(storage.bytesWritten, 2 * nonzero * static_cast<uint64_t>(bps))
        << nonzero << " nonzero sectors";
  }
}

// An image device that knows its holes, as the program's own storages do.
class HoleAwareImage : public ImageDevice {
 public:
  explicit HoleAwareImage(const std::string& path)
      : ImageDevice(path), m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~HoleAwareImage() override {
    if (m_fd >= 0) close(m_fd);
  }
  uint64_t HoleSectorsAt(uint64_t first, uint64_t count, int32_t bps) override {
    const off_t at = static_cast<off_t>(first * bps);
    const off_t data = lseek(m_fd, at, SEEK_DATA);
    const uint64_t holeBytes = data < 0 ? count * bps : static_cast<uint64_t>(data - at);
    return std::min<uint64_t>(holeBytes / bps, count);
  }

 private:
  int m_fd;
};

// On a fresh image every range to zero is a hole already: nothing is
// zeroed, the flush after the clearing has nothing to order, and the
// volume is the same. Over old contents the zeroing happens.
TEST(ExfatFormat, RangesKnownToBeZeroAreLeftAlone) {
  if (!HaveExfatTools()) GTEST_SKIP() << "exfatprogs not installed";
  TempDir dir;
  const std::string image = dir.File("h.img");
  const uint64_t sectors = 32 * kGiB / 512;
  ASSERT_TRUE(MakeSparseFile(image, sectors * 512));
  for (const bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "fresh image" : "over the first format");
    HoleAwareImage storage(image);
    FakeDisk disk(&storage, sectors, 512);
    CExfatFormat f;
    ASSERT_EQ(f.Format(&disk, 0, sectors, Options(0, "HOLES")), 0);
    size_t zeroings = 0;
    for (const auto& t : storage.transfers) zeroings += t.zero ? 1 : 0;
    if (fresh) {
      EXPECT_EQ(zeroings, 0u);
      EXPECT_EQ(storage.flushes.size(), 2u);
    } else {
      EXPECT_GE(zeroings, 2u);
      EXPECT_EQ(storage.flushes.size(), 3u);
    }
    ExpectExfatToolsAccept(image, "HOLES", f.Layout());
  }
}

// A new format over an exFAT volume keeps the OEM parameters the old one
// carried, in both regions, and the volume stays clean.
TEST(ExfatFormat, KeepsTheOemParametersOfTheVolumeFormattedOver) {
  if (!HaveExfatTools()) GTEST_SKIP() << "exfatprogs not installed";
  TempDir dir;
  const std::string image = dir.File("oem.img");
  const uint64_t bytes = 4 * kGiB;
  ASSERT_EQ(FormatImage(image, bytes, 512, 0).rc, 0);
  // Parameters as a maker would put them: one flash parameters record.
  std::vector<uint8_t> region(12 * 512);
  {
    const int fd = open(image.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pread(fd, region.data(), region.size(), 0), static_cast<ssize_t>(region.size()));
    for (size_t i = 0; i < 48; ++i) region[9 * 512 + i] = static_cast<uint8_t>(0x30 + i);
    const uint32_t sum = exfat::BootChecksum(region.data(), 512);
    for (size_t i = 0; i < 512; i += 4) StoreLE32(region.data() + 11 * 512 + i, sum);
    ASSERT_EQ(pwrite(fd, region.data(), region.size(), 0), static_cast<ssize_t>(region.size()));
    close(fd);
  }
  ImageDevice storage(image);
  FakeDisk disk(&storage, bytes / 512, 512);
  CExfatFormat f;
  ASSERT_EQ(f.Format(&disk, 0, bytes / 512, Options(0, "AGAIN")), 0);
  const std::string head = test::ImageHead(image, 24 * 512);
  const std::string oem(reinterpret_cast<const char*>(region.data()) + 9 * 512, 512);
  EXPECT_EQ(head.substr(9 * 512, 512), oem);
  EXPECT_EQ(head.substr(21 * 512, 512), oem);
  ExpectExfatToolsAccept(image, "AGAIN", f.Layout());
}

// A failed call ends the format with its name, its sectors, its error and
// what it leaves; a format refused before its first write names none.
TEST(ExfatFormat, FailedCallIsNamedWithWhatItLeft) {
  using Call = FormatFailure::Call;
  using Left = FormatFailure::Left;
  const uint64_t start = 2048, sectors = 4 * kGiB / 512;
  exfat::VolumeLayout l;
  ASSERT_EQ(exfat::ComputeVolumeLayout({512, 0, start, sectors}, &l), exfat::LayoutResult::kOk);
  struct Case {
    const char* where;
    uint64_t badSector;  // UINT64_MAX: none
    size_t failedFlush;  // SIZE_MAX: none
    Call call;
    Left left;
  } cases[] = {
      {"old boot sector", start, SIZE_MAX, Call::kZero, Left::kOldVolumeTouched},
      {"old NTFS backup", start + sectors - 1, SIZE_MAX, Call::kZero, Left::kOldVolumeCleared},
      {"FAT", start + l.fatOffset + 1, SIZE_MAX, Call::kZero, Left::kOldVolumeCleared},
      {"up-case table", start + l.ClusterSector(l.upCaseCluster), SIZE_MAX, Call::kZero,
       Left::kOldVolumeCleared},
      {"flush after the clearing", UINT64_MAX, 0, Call::kFlush, Left::kOldVolumeCleared},
      {"flush before the boot regions", UINT64_MAX, 1, Call::kFlush, Left::kOldVolumeCleared},
      {"last flush", UINT64_MAX, 2, Call::kFlush, Left::kNewVolumeUnsure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    const std::string image = dir.File("f.img");
    ASSERT_TRUE(MakeSparseFile(image, (start + sectors) * 512));
    ImageDevice storage(image);
    if (c.badSector != UINT64_MAX) storage.badWrites = {c.badSector};
    if (c.failedFlush != SIZE_MAX) storage.failFlushes = {c.failedFlush};
    FakeDisk disk(&storage, start + sectors, 512);
    CExfatFormat f;
    EXPECT_EQ(f.Format(&disk, start, sectors, Options(0, "")), kErrFormatVolume);
    const FormatFailure& failure = f.Failure();
    EXPECT_EQ(failure.call, c.call);
    EXPECT_EQ(failure.error, static_cast<uint32_t>(EIO));
    EXPECT_EQ(failure.left, c.left);
    if (c.badSector != UINT64_MAX) {
      EXPECT_LE(failure.sector, c.badSector);
      EXPECT_GT(failure.sector + failure.sectors, c.badSector);
      ASSERT_FALSE(storage.transfers.empty());
      EXPECT_EQ(storage.transfers.back().first, failure.sector);
    }
  }
  // Refused before the first write: nothing is touched, no call is named.
  struct Refusal {
    const char* why;
    uint64_t sectors;
    int32_t spc;
    const char* label;
    int32_t rc;
  } refusals[] = {
      {"too small", 2000, 0, "", kErrFormatVolume},
      {"cluster size", sectors, 3, "", kErrInvalidParams},
      {"cluster above 32 MiB", sectors, 131072, "", kErrInvalidParams},
      {"label too long", sectors, 0, "ABCDEFGHIJKL", kErrInvalidParams},
      {"forbidden character", sectors, 0, "A:B", kErrInvalidParams},
      {"past the disk's end", sectors + 1, 0, "", kErrInvalidParams},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    TempDir dir;
    const std::string image = dir.File("r.img");
    ASSERT_TRUE(MakeSparseFile(image, (start + sectors) * 512));
    ImageDevice storage(image);
    FakeDisk disk(&storage, start + sectors, 512);
    CExfatFormat f;
    EXPECT_EQ(f.Format(&disk, start, r.sectors, Options(r.spc, r.label)), r.rc);
    EXPECT_FALSE(f.Failure().Happened());
    EXPECT_TRUE(storage.transfers.empty());
  }
}

TEST(ExfatFormat, ProgressRisesToTheTotalAndPhasesComeInOrder) {
  TempDir dir;
  const std::string image = dir.File("p.img");
  ASSERT_TRUE(MakeSparseFile(image, 8 * kGiB));
  ImageDevice storage(image);
  FakeDisk disk(&storage, 8 * kGiB / 512, 512);
  CExfatFormat f;
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  std::vector<FormatPhase> phases;
  f.SetProgressCallback([&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); });
  f.SetPhaseCallback([&](FormatPhase p) { phases.push_back(p); });
  ASSERT_EQ(f.Format(&disk, 0, 8 * kGiB / 512, Options(0, "P")), 0);
  ASSERT_GT(calls.size(), 5u);
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_GE(calls[i].first, calls[i - 1].first);
  EXPECT_EQ(calls.back().first, calls.back().second);
  const std::vector<FormatPhase> expected = {
      FormatPhase::kClearingOldVolume, FormatPhase::kZeroing,         FormatPhase::kWritingMetadata,
      FormatPhase::kFlushing,          FormatPhase::kWritingMetadata, FormatPhase::kFlushing};
  EXPECT_EQ(phases, expected);
}

// A loop device over an image with the image's sector size (exfat-fuse run
// as root mounts block devices only); partitions the kernel may keep from an
// earlier user of the device are dropped first. Detached on every way out.
class LoopAttachment {
 public:
  LoopAttachment(const std::string& image, int32_t bytesPerSector) {
    std::string out;
    if (test::RunTool(
            {"losetup", "-f", "--show", "--sector-size", std::to_string(bytesPerSector), image}, "",
            &out) == 0) {
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      m_node = out;
      if (test::HaveTool("partx")) test::RunTool({test::FindTool("partx"), "-d", m_node});
    }
  }
  ~LoopAttachment() {
    if (!m_node.empty()) test::RunTool({"losetup", "-d", m_node});
  }
  const std::string& node() const { return m_node; }

 private:
  std::string m_node;
};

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
  bool Mount(const std::string& device, std::string* out) {
    mounted = RunToolMerged({test::FindTool("mount.exfat-fuse"), device, m_dir}, out) == 0;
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

// Read-write use through exfat-fuse on a loop device of the image's sector
// size: a tree and a 10 MiB file read back identical after unmount and
// remount; fsck.exfat stays content and the
// space reader sees the file's clusters in use.
class ExfatFormatMounted : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExfatFormatMounted, TakesFilesThroughExfatFuse) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
  if (!test::HaveTool("mount.exfat-fuse")) GTEST_SKIP() << "exfat-fuse not installed";
  if (!HaveExfatTools()) GTEST_SKIP() << "exfatprogs not installed";
  const FormatCase c = GetParam();
  TempDir dir;
  const std::string image = dir.File("m.img");
  const Formatted formatted = FormatImage(image, c.bytes, c.bytesPerSector, c.sectorsPerCluster);
  ASSERT_EQ(formatted.rc, 0);
  if (access("/dev/loop-control", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  LoopAttachment loop(image, c.bytesPerSector);
  if (loop.node().empty()) GTEST_SKIP() << "no free loop device";
  const std::string mnt = dir.File("mnt");
  ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
  MountGuard guard(mnt);
  std::string out;
  ASSERT_TRUE(guard.Mount(loop.node(), &out)) << out;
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
  ASSERT_TRUE(guard.Mount(loop.node(), &out)) << out;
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
  EXPECT_EQ(RunToolMerged({test::FindTool("fsck.exfat"), "-n", image}, &out), 0) << out;
  VolumeSpace space;
  ASSERT_TRUE(ReadSpace(image, 0, c.bytes, &space));
  const uint64_t freshFree =
      uint64_t{formatted.layout.clusterCount - formatted.layout.usedClusters} *
      formatted.layout.ClusterBytes();
  EXPECT_LE(space.freeBytes + 10 * kMiB, freshFree);
}

INSTANTIATE_TEST_SUITE_P(
    Clusters, ExfatFormatMounted,
    ::testing::Values(FormatCase{512, 0, 1 * kGiB}, FormatCase{512, 1, 64 * kMiB},
                      FormatCase{512, 0, 32 * kGiB}, FormatCase{4096, 0, 1 * kGiB},
                      FormatCase{4096, 0, 256 * kGiB}, FormatCase{512, 0, 2 * kTiB}));

}  // namespace
}  // namespace zt
