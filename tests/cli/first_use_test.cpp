// What a first-time user meets on the command line: relative image paths,
// drives that are left out, the size limits of a create, the formatter's own
// reason for a refused format, and FAT labels, each judged by programs we
// did not write (sfdisk, fsck.fat, blkid, ntfs-3g tools).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

using testing::CliWorld;

// The value blkid reports for tag on a volume file, or empty.
std::string BlkidTag(const std::string& volume, const std::string& tag) {
  std::string out;
  test::RunTool({"blkid", "-p", "-o", "value", "-s", tag, volume}, "", &out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class FirstUse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    for (const char* tool : {"sfdisk", "fsck.fat", "blkid", "python3"}) {
      if (!test::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // The volume of partition item `index` of disk 1 (-1: the first item
  // that is not free space) copied out to a file.
  std::string Volume(const std::string& img, int index) {
    auto list = m_world.Run({img}, {"list", "--json"});
    bool ok = false;
    auto items = testing::ParseListJson(list.out, &ok);
    EXPECT_TRUE(ok) << list.out;
    for (const auto& it : items) {
      if (it.disk == 1 && (index < 0 ? !it.free : it.index == index)) {
        std::string out = m_world.dir.File("volume" + std::to_string(index) + ".bin");
        EXPECT_TRUE(test::ExtractVolume(img, it.start, it.sectors, 512, out));
        return out;
      }
    }
    ADD_FAILURE() << "no item " << index << " in " << list.out;
    return "";
  }

  CliWorld m_world;
};

// Every command takes a path relative to the working directory, whichever
// directory that is, and a later run from elsewhere sees the same disk.
TEST_F(FirstUse, RelativeImagePathsWorkForEveryCommand) {
  m_world.Image("rel.img", 128, "label: dos\nstart=2048, size=100000, type=7\n");
  ASSERT_EQ(mkdir(m_world.dir.File("elsewhere").c_str(), 0755), 0);
  const std::string cli = test::Quote(testing::CliPath());
  auto run = [&](const std::string& dir, const std::string& disk, const std::string& args) {
    std::string out;
    const int rc = test::Shell(
        "cd " + test::Quote(dir) + " && " + cli + " --disk " + test::Quote(disk) + " " + args,
        &out);
    return std::make_pair(rc, out);
  };
  auto r = run(m_world.dir.path(), "rel.img", "format 1:0 --fs FAT32 --label REL");
  EXPECT_EQ(r.first, 0) << r.second;
  r = run(m_world.dir.path(), "./rel.img",
          "create 1:1 --size-mb 20 --type primary --fs NTFS "
          "--letter none --label SECOND");
  EXPECT_EQ(r.first, 0) << r.second;
  const std::string img = m_world.dir.File("rel.img");
  EXPECT_EQ(BlkidTag(Volume(img, 1), "LABEL"), "SECOND");
  r = run(m_world.dir.File("elsewhere"), "../rel.img", "format 1:1 --fs NTFS --label THIRD");
  EXPECT_EQ(r.first, 0) << r.second;
  r = run(m_world.dir.File("elsewhere"), "../rel.img", "list");
  EXPECT_EQ(r.first, 0) << r.second;
  EXPECT_NE(r.second.find(img), std::string::npos) << r.second;

  std::string report;
  const std::string fat = Volume(img, 0);
  EXPECT_EQ(test::CheckFat(fat, &report), 0) << report;
  EXPECT_EQ(BlkidTag(fat, "LABEL"), "REL");
  EXPECT_EQ(BlkidTag(Volume(img, 1), "LABEL"), "THIRD");
}

// Each named drive that is not listed gets one line on stderr and an entry
// of "skipped" in the JSON listing; the listing itself still succeeds.
TEST_F(FirstUse, LeftOutDrivesAreNamedWithTheirReason) {
  const std::string empty = m_world.dir.File("empty.img");
  { std::ofstream(empty, std::ios::binary); }
  const std::string one = m_world.dir.File("one.img");
  { std::ofstream(one, std::ios::binary) << 'x'; }
  const std::string nosig = m_world.Image("nosig.img", 8);
  {
    // A disk signature, but no 0x55AA at the end of sector 0.
    std::fstream f(nosig, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(440);
    f.write("ZT", 2);
  }
  const std::string gpt = m_world.Image("gpt.img", 8, "label: gpt\n");
  const std::string good = m_world.Image("good.img", 64, "label: dos\n");
  const std::vector<std::string> drives = {empty, one, nosig, gpt, good};

  auto text = m_world.Run(drives, {"list"});
  EXPECT_EQ(text.rc, 0);
  EXPECT_EQ(text.err, "left out: " + empty + ": smaller than one sector\n" +    //
                          "left out: " + one + ": smaller than one sector\n" +  //
                          "left out: " + nosig + ": no MBR (no 0x55AA boot signature)\n" +
                          "left out: " + gpt + ": GPT disk\n");
  EXPECT_NE(text.out.find("Disk 5 (MBR)"), std::string::npos) << text.out;

  auto json = m_world.Run(drives, {"list", "--json"});
  EXPECT_EQ(json.rc, 0);
  EXPECT_EQ(json.err, text.err);
  std::string out;
  ASSERT_EQ(test::RunTool({"python3", "-c",
                           "import json,sys\n"
                           "d=json.load(sys.stdin)\n"
                           "print([x['number'] for x in d['disks']])\n"
                           "for s in d['skipped']: print(s['number'], s['path'], s['reason'])\n"},
                          json.out, &out),
            0)
      << json.out;
  EXPECT_EQ(out, "[5]\n1 " + empty + " smaller than one sector\n2 " + one +
                     " smaller than one sector\n3 " + nosig +
                     " no MBR (no 0x55AA boot signature)\n4 " + gpt + " GPT disk\n");
}

// The limits a refused create states are the ones that work: the stated
// minimum and maximum are created and pass fsck.fat / blkid, one MiB
// outside them is refused before anything is written.
TEST_F(FirstUse, StatedSizeLimitsAreTheOnesThatWork) {
  struct Case {
    const char* fs;
    const char* cluster;
    const char* type;
    uint64_t diskMiB;
  };
  const Case cases[] = {
      {"FAT32", "Default", "primary", 512},  {"FAT32", "Default", "logical", 512},
      {"FAT32", "512Bytes", "primary", 512}, {"FAT32", "4K", "primary", 512},
      {"FAT32", "32K", "primary", 2600},     {"NTFS", "Default", "primary", 64},
      {"NTFS", "64K", "primary", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fs) + " " + c.cluster + " " + c.type);
    const std::string img = m_world.Image("limits.img", c.diskMiB, "label: dos\n");
    const std::vector<std::string> base = {"create", "1:0",       "--type",  c.type,     "--fs",
                                           c.fs,     "--cluster", c.cluster, "--letter", "none"};
    auto with = [&](uint32_t mb) {
      std::vector<std::string> args = base;
      args.push_back("--size-mb");
      args.push_back(std::to_string(mb));
      return args;
    };
    auto refused = m_world.Run({img}, with(0));
    ASSERT_EQ(refused.rc, 2) << refused.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(refused.err, m, std::regex("between (\\d+) and (\\d+)")))
        << refused.err;
    const uint32_t minMB = static_cast<uint32_t>(std::stoul(m[1]));
    const uint32_t maxMB = static_cast<uint32_t>(std::stoul(m[2]));
    ASSERT_LE(minMB, maxMB);
    EXPECT_EQ(maxMB, c.diskMiB - 1);  // the gap after the first MiB
    const std::string before = test::ImageHead(img, 1 << 20);
    EXPECT_EQ(m_world.Run({img}, with(minMB - 1)).rc, 2);
    EXPECT_EQ(m_world.Run({img}, with(maxMB + 1)).rc, 2);
    EXPECT_EQ(test::ImageHead(img, 1 << 20), before);

    for (uint32_t mb : {minMB, maxMB}) {
      m_world.Image("limits.img", c.diskMiB, "label: dos\n");
      auto r = m_world.Run({img}, with(mb));
      ASSERT_EQ(r.rc, 0) << mb << " MB: " << r.err;
      const std::string volume = Volume(img, -1);
      std::string report;
      if (std::string(c.fs) == "FAT32") {
        EXPECT_EQ(test::CheckFat(volume, &report), 0) << mb << " MB: " << report;
        EXPECT_EQ(BlkidTag(volume, "TYPE"), "vfat") << mb << " MB";
      } else {
        EXPECT_EQ(BlkidTag(volume, "TYPE"), "ntfs") << mb << " MB";
        if (test::HaveNtfsTools()) {
          EXPECT_EQ(test::CheckNtfs(volume, &report), 0) << mb << " MB: " << report;
        }
      }
      if (c.diskMiB > 1024) break;  // the large case checks its minimum only
    }
  }
}

// A gap of 299.97 MB offers 299 whole MB, not the rounded 300.
TEST_F(FirstUse, MaximumIsTheWholeMegabytesOfTheGap) {
  const std::string img = m_world.dir.File("odd.img");
  // 100 MiB in use from sector 2048, then 614,338 free sectors (299.97 MB).
  ASSERT_TRUE(test::MakeSparseFile(img, (206848ull + 614338ull) * 512));
  ASSERT_TRUE(test::SfdiskWrite(img, "label: dos\nstart=2048, size=204800, type=7\n"));
  auto text = m_world.Run({img}, {"list"});
  EXPECT_NE(text.out.find("299.97 MB"), std::string::npos) << text.out;
  const std::vector<std::string> create = {"create", "1:1",      "--type", "primary",  "--fs",
                                           "FAT32",  "--letter", "none",   "--size-mb"};
  auto args = create;
  args.push_back("300");
  auto r = m_world.Run({img}, args);
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find("between 34 and 299"), std::string::npos) << r.err;
  args.back() = "299";
  r = m_world.Run({img}, args);
  ASSERT_EQ(r.rc, 0) << r.err;
  std::string report;
  EXPECT_EQ(test::CheckFat(Volume(img, 1), &report), 0) << report;
}

// "Failed to format volume" is followed by the formatter's own reason.
TEST_F(FirstUse, RefusedFormatSaysWhy) {
  const std::string img =
      m_world.Image("small.img", 64, "label: dos\nstart=2048, size=40960, type=7\n");
  auto r = m_world.Run({img}, {"format", "1:0", "--fs", "FAT32"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err,
            "Format Partition: Failed to format volume\nThis drive is too small for FAT32\n");
}

// FAT labels: what a FAT volume label cannot hold is refused naming the
// character, with nothing written; letters are stored upper case, which
// fsck.fat accepts; NTFS labels stay as given.
TEST_F(FirstUse, FatLabelsAreCheckedAndStoredAsFatStoresThem) {
  const std::string img =
      m_world.Image("labels.img", 128, "label: dos\nstart=2048, size=153600, type=7\n");
  const std::pair<std::string, std::string> refused[] = {
      {"A+B", "'+'"},
      {"A,B", "','"},
      {"A;B", "';'"},
      {"A=B", "'='"},
      {"A[B", "'['"},
      {"A]B", "']'"},
      {"A.B", "'.'"},
      {"A\tB", "control character 0x09"},
      {"A\x7f", "control character 0x7F"},
      {"   ", "cannot be only spaces"},
      {"caf\xc3\xa9", "'\xc3\xa9' (U+00E9)"},
      {"ABCDEFGHIJ\xc3", "byte 0xC3 (not a whole UTF-8 character)"},
  };
  const std::string before = test::ImageHead(img, 2 << 20);
  for (const auto& [label, named] : refused) {
    for (const char* cmd : {"format", "create"}) {
      std::vector<std::string> args =
          std::string(cmd) == "format"
              ? std::vector<std::string>{"format", "1:0", "--fs", "FAT32", "--label", label}
              : std::vector<std::string>{"create",   "1:1",     "--size-mb", "40",
                                         "--type",   "primary", "--fs",      "FAT32",
                                         "--letter", "none",    "--label",   label};
      auto r = m_world.Run({img}, args);
      EXPECT_EQ(r.rc, 2) << cmd << " " << label << ": " << r.err;
      EXPECT_NE(r.err.find(named), std::string::npos) << cmd << " " << label << ": " << r.err;
    }
  }
  EXPECT_EQ(test::ImageHead(img, 2 << 20), before);

  auto r = m_world.Run({img}, {"format", "1:0", "--fs", "FAT32", "--label", "my disk-1!"});
  ASSERT_EQ(r.rc, 0) << r.err;
  std::string report;
  std::string volume = Volume(img, 0);
  EXPECT_EQ(test::CheckFat(volume, &report), 0) << report;
  EXPECT_EQ(report.find("label"), std::string::npos) << report;
  EXPECT_EQ(BlkidTag(volume, "LABEL"), "MY DISK-1!");

  // NTFS takes what FAT cannot, byte for byte.
  r = m_world.Run({img}, {"format", "1:0", "--fs", "NTFS", "--label", "a+b;[x]"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(BlkidTag(Volume(img, 0), "LABEL"), "a+b;[x]");
}

// The listing reads each table once per disk, whatever the output form:
// the JSON listing makes exactly the reads of the text listing (counted
// with strace, on a disk with an extended chain of 56 logicals).
TEST_F(FirstUse, JsonListingReadsEachTableOnce) {
  if (!test::HaveTool("strace")) GTEST_SKIP() << "strace is not installed";
  std::string script = "label: dos\nstart=2048, size=20480, type=c\nstart=22528, type=5\n";
  for (int i = 0; i < 56; ++i) script += "size=4096, type=83\n";
  const std::string img = m_world.Image("chain.img", 512, script);
  ASSERT_EQ(test::SfdiskDump(img).size(), 58u);
  auto reads = [&](const std::vector<std::string>& args) {
    const std::string trace = m_world.dir.File("trace.txt");
    // LeakSanitizer cannot run under ptrace; a sanitizer build still
    // checks everything else.
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    std::vector<std::string> argv = {
        "env", asanOptions, "strace",           "-f",     "-e", "trace=pread64",
        "-o",  trace,       testing::CliPath(), "--disk", img};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    EXPECT_EQ(test::RunTool(argv, "", &out), 0);
    std::ifstream in(trace);
    int count = 0;
    for (std::string line; std::getline(in, line);)
      count += line.find("pread64(") != std::string::npos;
    return count;
  };
  const int text = reads({"list"});
  EXPECT_GT(text, 56);  // at least the 56 extended boot records
  EXPECT_EQ(reads({"list", "--json"}), text);
}

}  // namespace
}  // namespace zt
