// A format cut short at any one of its writes or flushes, by a kill (as a
// power cut or the OOM killer would) or by an I/O error, reports success
// only when nothing was lost, and never leaves a volume that the listing
// shows with free space unless the validators we did not write (fsck.fat,
// ntfsfix and ntfsinfo) find that volume whole. The run is interrupted by a preloaded library
// (fault_shim/write_fault_shim.c) that counts the calls changing or
// flushing the test's image and stops the chosen one. A format that fails
// on an I/O error says which call failed, at which sector, with the
// system's reason, and what it left, and what it says is what the listing
// then shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/support/run_tool.h"
#include "tests/support/scoped_env.h"
#include "tests/support/validators.h"

namespace zt {
namespace {

using testing::CliResult;
using testing::CliWorld;

constexpr uint64_t kImageMiB = 64;
constexpr uint64_t kStart = 2048;
constexpr uint64_t kSectors = (kImageMiB << 11) - kStart;

struct Listed {
  bool ok = false;
  std::string fileSystem;
  std::string label;
  uint64_t unused = 0;
};

// Item 0 of disk 1 of `list --json`.
Listed ListFirstItem(CliWorld& world, const std::string& image) {
  static const char* kScript =
      "import json,sys\n"
      "i=json.load(sys.stdin)['disks'][0]['items'][0]\n"
      "print(i['file_system'].strip() or '-', i['unused'], i['label'] or '-', sep='\\t')\n";
  Listed l;
  const CliResult r = world.Run({image}, {"list", "--json"});
  if (r.rc != 0) return l;
  std::string out, err;
  if (test::RunTool({"python3", "-c", kScript}, r.out, &out, &err) != 0) return l;
  std::istringstream fields(out);
  std::string unused;
  std::getline(fields, l.fileSystem, '\t');
  std::getline(fields, unused, '\t');
  std::getline(fields, l.label);
  l.unused = std::stoull(unused);
  l.ok = true;
  return l;
}

bool CopySparse(const std::string& from, const std::string& to) {
  return test::RunTool({"cp", "--sparse=always", from, to}) == 0;
}

// The format, with the shim stopping call number at (0: none) in mode.
CliResult FormatWithFault(CliWorld& world, const std::string& image, const std::string& fs, long at,
                          const std::string& mode, const std::string& log) {
  test::ScopedEnv preload("LD_PRELOAD", ZT_FAULT_SHIM);
  // A sanitizer build's runtime would refuse to start behind the shim.
  test::ScopedEnv asan("ASAN_OPTIONS", "verify_asan_link_order=0");
  test::ScopedEnv target("ZT_FAULT_TARGET", image.c_str());
  test::ScopedEnv faultAt("ZT_FAULT_AT", std::to_string(at).c_str());
  test::ScopedEnv faultMode("ZT_FAULT_MODE", mode.c_str());
  test::ScopedEnv faultLog("ZT_FAULT_LOG", log.empty() ? nullptr : log.c_str());
  return world.Run({image}, {"format", "1:0", "--fs", fs, "--label", "NEW"});
}

// fsck.fat or ntfsfix and ntfsinfo on the volume of the image; 0 when whole.
int ValidateVolume(CliWorld& world, const std::string& image, const std::string& fs,
                   std::string* report) {
  const std::string volume = world.dir.File("volume.img");
  if (!test::ExtractVolume(image, kStart, kSectors, 512, volume)) return -1;
  const int rc = fs == "NTFS" ? test::CheckNtfs(volume, report) : test::CheckFat(volume, report);
  unlink(volume.c_str());
  return rc;
}

// The message of a format that failed on the call of kind ("write" or
// "flush") the shim refused: the caption's line, the disk, the call and
// the reason, and what was left, which must agree with the listing.
void ExpectCauseOfFailedCall(const std::string& err, const std::string& kind,
                             const std::string& image, const std::string& oldFs,
                             const Listed& listed) {
  EXPECT_EQ(err.rfind("Format Partition: Failed to format volume\n", 0), 0u) << err;
  const std::regex cause(
      "\ndisk 1 \\((.*)\\): (writing|zeroing) ([0-9]+) sectors? at sector ([0-9]+) failed: "
      "Input/output error; (.*)\n$|"
      "\ndisk 1 \\((.*)\\): (flushing the drive) failed: Input/output error; (.*)\n$");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m, cause)) << err;
  const bool flush = m[7].matched;
  EXPECT_EQ(flush ? m[6].str() : m[1].str(), image);
  EXPECT_EQ(flush, kind == "flush") << err;
  if (!flush) {
    // The call lies inside the partition, in sectors of the whole disk.
    const uint64_t first = std::stoull(m[4].str()), count = std::stoull(m[3].str());
    EXPECT_GE(first, kStart) << err;
    EXPECT_LE(first + count, kStart + kSectors) << err;
  }
  const std::string left = flush ? m[8].str() : m[5].str();
  if (left == "nothing was written") {
    EXPECT_EQ(listed.label, "OLD");
    EXPECT_EQ(listed.fileSystem, oldFs);
  } else if (left == "the old volume was cleared; the partition holds no file system now") {
    EXPECT_EQ(listed.fileSystem, "Unformatted");
    EXPECT_EQ(listed.unused, 0u);
  } else {
    EXPECT_TRUE(left == "the new volume was written, but it may not have reached the disk" ||
                left ==
                    "the old volume may be partly cleared; the partition may hold no file "
                    "system now")
        << left;
  }
}

class FormatInterrupt
    : public ::testing::TestWithParam<std::tuple<const char*, const char*, const char*>> {};

TEST_P(FormatInterrupt, NoSuccessAndNoHalfWrittenVolumeWithFreeSpace) {
  const auto [fs, oldFs, mode] = GetParam();
  if (access(testing::CliPath().c_str(), X_OK) != 0) GTEST_SKIP() << "diskformatter-cli not built";
  if (!test::HaveNtfsTools() || !test::HaveTool("fsck.fat")) GTEST_SKIP() << "no validators";
  CliWorld world;
  // The old volume, of the other file system, so that what a cut-short
  // format leaves of it is seen too.
  const std::string base = world.Image("base.img", kImageMiB, "label: dos\nstart=2048, type=7\n");
  CliResult r = world.Run({base}, {"format", "1:0", "--fs", oldFs, "--label", "OLD"});
  ASSERT_EQ(r.rc, 0) << r.err;

  const std::string image = world.dir.File("t.img");
  const std::string log = world.dir.File("calls.log");
  ASSERT_TRUE(CopySparse(base, image));
  r = FormatWithFault(world, image, fs, 0, mode, log);
  ASSERT_EQ(r.rc, 0) << r.err;
  // kinds[i] is call i + 1: "write" or "flush".
  std::vector<std::string> kinds;
  {
    std::ifstream in(log);
    std::string kind;
    while (std::getline(in, kind)) kinds.push_back(kind);
  }
  const long calls = static_cast<long>(kinds.size());
  ASSERT_GT(calls, 4);
  ASSERT_GE(std::count(kinds.begin(), kinds.end(), "flush"), 3);

  for (long at = 1; at <= calls; ++at) {
    SCOPED_TRACE(std::string(mode) + " at call " + std::to_string(at) + " of " +
                 std::to_string(calls));
    ASSERT_TRUE(CopySparse(base, image));
    r = FormatWithFault(world, image, fs, at, mode, "");
    const Listed l = ListFirstItem(world, image);
    ASSERT_TRUE(l.ok);
    if (r.rc == 0) {
      // Success despite the fault only where nothing was lost: a failed
      // write done another way (zeroing by writing zeros) or a failed flush
      // with nothing written since the last one that succeeded; the new
      // volume is then whole.
      ASSERT_NE(mode, std::string("kill"));
      if (kinds[at - 1] == "flush") {
        long before = at - 2;
        while (before >= 0 && kinds[before] != "flush" && kinds[before] != "write") --before;
        EXPECT_TRUE(before >= 0 && kinds[before] == "flush")
            << "success after a failed flush of written data";
      }
      EXPECT_EQ(l.label, "NEW");
      std::string report;
      EXPECT_EQ(ValidateVolume(world, image, fs, &report), 0) << report;
      continue;
    }
    if (mode == std::string("fail")) ExpectCauseOfFailedCall(r.err, kinds[at - 1], image, oldFs, l);
    if (l.unused == 0) continue;
    // Free space is shown only for a volume that is whole: the old one,
    // untouched, or the new one, every byte of it written.
    EXPECT_TRUE(l.label == "OLD" || l.label == "NEW") << l.label;
    EXPECT_EQ(l.fileSystem, l.label == "OLD" ? oldFs : fs);
    std::string report;
    EXPECT_EQ(ValidateVolume(world, image, l.fileSystem, &report), 0)
        << l.fileSystem << " " << l.label << " listed with " << l.unused << " bytes unused:\n"
        << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatInterrupt,
                         ::testing::Values(std::make_tuple("FAT32", "NTFS", "kill"),
                                           std::make_tuple("FAT32", "NTFS", "fail"),
                                           std::make_tuple("NTFS", "FAT32", "kill"),
                                           std::make_tuple("NTFS", "FAT32", "fail")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)) + "_" +
                                  std::get<2>(info.param);
                         });

}  // namespace
}  // namespace zt
