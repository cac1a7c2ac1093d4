// create --align 1MiB: every new partition and every new EBR starts on a
// 1 MiB boundary and every size stays whole MiB, behind a partition the
// default placement left unaligned (start 63), on disks of 512- and
// 4096-byte sectors; sfdisk -V and -d agree with the listing, the old
// partition keeps its place, and fsck.fat / the ntfs-3g tools accept every
// new volume. A gap that is big enough only without the alignment is a
// usage error with it and writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/sparse_file.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliWorld;
using testing::ListedItem;

constexpr uint64_t kMiB = 1048576;

// The image as a drive of bps-byte sectors for sfdisk: the file itself for
// 512, else a read-only loop device of that sector size (attached here,
// with whatever partitions an earlier user gave it dropped, and detached
// again).
class SfdiskView {
 public:
  SfdiskView(const std::string& image, int bps) {
    if (bps == 512) {
      m_path = image;
      return;
    }
    std::string out;
    if (test::RunTool(
            {"losetup", "-r", "--sector-size", std::to_string(bps), "-f", "--show", image}, "",
            &out) != 0)
      return;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    m_loop = out;
    std::string ignored;
    test::RunTool({"partx", "-d", m_loop}, "", &ignored, &ignored);
    m_path = m_loop;
  }
  ~SfdiskView() {
    std::string ignored;
    if (!m_loop.empty()) test::RunTool({"losetup", "-d", m_loop}, "", &ignored, &ignored);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_loop;
};

class CreateAlignment : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    for (const char* tool : {"sfdisk", "fsck.fat"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (GetParam() != 512 && (geteuid() != 0 || !test::HaveTool("losetup")))
      GTEST_SKIP() << "a loop device of " << GetParam() << "-byte sectors needs root";
  }

  std::vector<ListedItem> List(const std::vector<std::string>& drives) {
    auto r = m_world.Run(drives, {"list", "--json"});
    EXPECT_EQ(r.rc, 0) << r.err;
    bool ok = false;
    auto items = testing::ParseListJson(r.out, &ok);
    EXPECT_TRUE(ok);
    return items;
  }
  static int FirstGap(const std::vector<ListedItem>& items) {
    for (const ListedItem& i : items) {
      if (i.free) return i.index;
    }
    return -1;
  }
  void Create(const std::vector<std::string>& drives, const std::vector<std::string>& options) {
    const int gap = FirstGap(List(drives));
    ASSERT_GE(gap, 0);
    std::vector<std::string> args = {"create", "1:" + std::to_string(gap), "--letter", "none"};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = m_world.Run(drives, args);
    ASSERT_EQ(r.rc, 0) << r.err;
  }

  CliWorld m_world;
};

TEST_P(CreateAlignment, PartitionsAndBootRecordsStartOnMiBBoundaries) {
  const int bps = GetParam();
  const uint64_t unit = kMiB / static_cast<uint64_t>(bps);
  const std::string img = m_world.Image("aligned.img", 1024);
  const std::vector<std::string> drives = {img + ",sector=" + std::to_string(bps)};
  // The default placement: on the track, 63 sectors in, so the gap behind
  // it starts off a boundary.
  Create(drives, {"--size-mb", "100", "--type", "primary", "--fs", "NTFS", "--label", "TRACK"});
  const ListedItem track = List(drives)[0];
  ASSERT_EQ(track.start, 63u);
  Create(drives, {"--size-mb", "100", "--front-mb", "1", "--type", "primary", "--fs", "NTFS",
                  "--label", "P", "--align", "1MiB"});
  Create(drives, {"--size-mb", "300", "--type", "logical", "--fs", "FAT32", "--label", "L1",
                  "--align", "1MiB"});
  Create(drives, {"--size-mb", "100", "--front-mb", "2", "--type", "logical", "--fs", "NTFS",
                  "--label", "L2", "--align", "1MiB"});

  // Where each lands, in MiB: the gap's first boundary is 101 MiB (100 MiB
  // and 63 sectors in), the primary 1 MiB behind it; each logical's EBR on
  // a boundary and the partition 1 MiB behind it, so a logical partition
  // of N MiB of space holds N - 1 MiB.
  const struct {
    const char* label;
    uint64_t startMiB, sizeMiB, hiddenMiB;
    const char* fs;
  } want[] = {
      {"P", 102, 100, 102, "NTFS"},
      {"L1", 203, 299, 1, "FAT32"},
      {"L2", 505, 99, 1, "NTFS"},
  };
  const std::vector<ListedItem> items = List(drives);
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(items[0].start, track.start);
  EXPECT_EQ(items[0].sectors, track.sectors);
  for (size_t k = 0; k < std::size(want); ++k) {
    const ListedItem& i = items[k + 1];
    SCOPED_TRACE(want[k].label);
    EXPECT_EQ(i.label, want[k].label);
    EXPECT_EQ(i.fileSystem, want[k].fs);
    EXPECT_EQ(i.start, want[k].startMiB * unit);
    EXPECT_EQ(i.sectors, want[k].sizeMiB * unit);
    EXPECT_EQ(i.hidden, want[k].hiddenMiB * unit);
    const std::string copy = m_world.dir.File("volume.img");
    ASSERT_TRUE(test::ExtractVolume(img, i.start, i.sectors, bps, copy));
    std::string report;
    if (i.fileSystem == "FAT32") {
      EXPECT_EQ(test::CheckFat(copy, &report), 0) << report;
    } else if (test::HaveNtfsTools()) {
      EXPECT_EQ(test::CheckNtfs(copy, &report), 0) << report;
    }
    unlink(copy.c_str());
  }

  // sfdisk reads the same table, finds no fault in it, and sees the
  // extended partition start on the first EBR's boundary.
  SfdiskView view(img, bps);
  ASSERT_FALSE(view.path().empty());
  std::string out, err;
  EXPECT_EQ(test::RunTool({"sfdisk", "-V", view.path()}, "", &out, &err), 0) << out << err;
  EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
  const auto dump = test::SfdiskDump(view.path());
  ASSERT_EQ(dump.size(), 5u);
  for (const auto& p : dump) {
    if (p.type == 0x0f) {
      EXPECT_EQ(p.start, 202 * unit);
      continue;
    }
    bool listed = false;
    for (const ListedItem& i : items)
      listed |= !i.free && i.start == p.start && i.sectors == p.size;
    EXPECT_TRUE(listed) << "sfdisk's partition at " << p.start << " is not listed";
  }
}

// A gap that holds the smallest NTFS volume from its first sector but not
// from its first MiB boundary: with --align the create is refused before
// anything is written, without it the same size is made.
TEST_P(CreateAlignment, GapTooSmallAfterAlignmentIsRefused) {
  const int bps = GetParam();
  // NTFS needs 16,065 sectors: 8 MiB of 512-byte sectors, 63 MiB of
  // 4096-byte ones. The disk leaves that much behind a 100 MiB partition
  // placed on the track, and less behind its next boundary.
  const uint64_t needMiB = bps == 512 ? 8 : 63;
  const uint64_t diskBytes = (101 + needMiB) * kMiB - kMiB / 2;
  const std::string driveSpec = ",sector=" + std::to_string(bps);
  for (const char* kind : {"primary", "logical"}) {
    SCOPED_TRACE(kind);
    const std::string img = m_world.dir.File(std::string("small-") + kind + ".img");
    ASSERT_TRUE(test::MakeSparseFile(img, diskBytes));
    const std::vector<std::string> drives = {img + driveSpec};
    Create(drives, {"--size-mb", "100", "--type", "primary", "--fs", "NTFS", "--label", "TRACK"});
    const std::string before = test::ImageHead(img, diskBytes);
    const int gap = FirstGap(List(drives));
    ASSERT_GE(gap, 0);
    const std::vector<std::string> args = {"create",    "1:" + std::to_string(gap),
                                           "--size-mb", std::to_string(needMiB),
                                           "--type",    kind,
                                           "--fs",      "NTFS",
                                           "--letter",  "none"};
    std::vector<std::string> aligned = args;
    aligned.insert(aligned.end(), {"--align", "1MiB"});
    const auto refused = m_world.Run(drives, aligned);
    EXPECT_EQ(refused.rc, 2) << refused.err;
    EXPECT_NE(refused.err.find("whole MB from its first MiB boundary"), std::string::npos)
        << refused.err;
    EXPECT_EQ(test::ImageHead(img, diskBytes), before);
    const auto made = m_world.Run(drives, args);
    EXPECT_EQ(made.rc, 0) << made.err;
  }
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, CreateAlignment, ::testing::Values(512, 4096),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Sectors" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace zt
