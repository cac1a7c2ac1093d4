// A create whose disk refuses one write or one flush, for every write and
// every flush the create makes on the image: the command never says 0, no
// partition that was there is lost, and a failure of the table's own
// writes, of the formatter's writes or of any flush names the disk, the
// call (with its sectors) and the system's reason.
// The refusal comes from a preloaded library that fails exactly one call
// (tests/support/failing_writes_preload.c).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "tests/cli/cli_runner.h"

namespace zt {
namespace {

using testing::CliWorld;

const char* const kShim = ZT_BINARY_DIR "/tests/support/failing_writes.so";

struct Counts {
  unsigned long writes = 0;
  unsigned long flushes = 0;
};

class CreateFault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    if (access(kShim, R_OK) != 0) GTEST_SKIP() << "the failing-writes library is not built";
    if (test::RunTool({"sfdisk", "--version"}) != 0) GTEST_SKIP() << "sfdisk is not installed";
  }

  // Runs the create on a fresh copy of original, failing call number at
  // of kind ("write" or "flush"; at 0 fails none).
  testing::CliResult RunFailing(const std::string& original, const std::string& copy,
                                const std::vector<std::string>& create, const char* kind,
                                unsigned long at, Counts* counts) {
    EXPECT_EQ(test::RunTool({"cp", "--sparse=always", original, copy}), 0);
    char* real = realpath(copy.c_str(), nullptr);
    const std::string watched = real != nullptr ? real : copy;
    free(real);
    const std::string countFile = m_world.dir.File("counts");
    test::ScopedEnv preload("LD_PRELOAD", kShim);
    test::ScopedEnv asan("ASAN_OPTIONS", "verify_asan_link_order=0");
    test::ScopedEnv path("FAILING_WRITES_PATH", watched.c_str());
    test::ScopedEnv call("FAILING_WRITES_CALL", kind);
    test::ScopedEnv number("FAILING_WRITES_AT", std::to_string(at).c_str());
    test::ScopedEnv count("FAILING_WRITES_COUNT", countFile.c_str());
    testing::CliResult r = m_world.Run({copy}, create);
    std::ifstream in(countFile);
    in >> counts->writes >> counts->flushes;
    return r;
  }

  CliWorld m_world;
};

// Whether table still holds partition p: a data partition exactly, an
// extended container by its start (a new table fits it to its logicals
// and writes it as the LBA kind).
bool IsExtended(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

bool Holds(const std::vector<test::ToolPartition>& table, const test::ToolPartition& p) {
  return std::any_of(table.begin(), table.end(), [&](const test::ToolPartition& q) {
    if (IsExtended(p.type)) return q.start == p.start && IsExtended(q.type);
    return q.start == p.start && q.type == p.type && q.size == p.size;
  });
}

// The index of the first gap of disk 1 that `list --json` shows after
// sector from, or -1.
int GapAfter(CliWorld& world, const std::string& image, uint64_t from) {
  auto list = world.Run({image}, {"list", "--json"});
  bool ok = false;
  for (const auto& item : testing::ParseListJson(list.out, &ok)) {
    if (item.free && item.start >= from) return item.index;
  }
  return -1;
}

TEST_F(CreateFault, EveryFailedWriteOrFlushIsReportedAndKeepsTheOldPartitions) {
  struct Case {
    const char* name;
    const char* table;  // sfdisk script
    uint64_t gapFrom;   // the create goes into the first gap from here
    std::vector<std::string> options;
    const char* formatterLine;  // the formatter's own line below the caption's
  };
  const Case cases[] = {
      {"primary FAT32 on a blank table",
       "label: dos\n",
       0,
       {"--size-mb", "40", "--type", "primary", "--fs", "FAT32"},
       "Failed to format FAT volume"},
      {"logical NTFS behind a logical",
       "label: dos\nstart=2048, size=8192, type=7\nstart=10240, size=120832, type=5\n"
       "start=12288, size=16384, type=7\n",
       12288,
       {"--size-mb", "10", "--type", "logical", "--fs", "NTFS"},
       "Failed to format NTFS volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string original = m_world.Image("original.img", 64, c.table);
    const std::vector<test::ToolPartition> before = test::SfdiskDump(original);
    const int gap = GapAfter(m_world, original, c.gapFrom);
    ASSERT_GE(gap, 0);
    std::vector<std::string> create = {"create", "1:" + std::to_string(gap)};
    create.insert(create.end(), c.options.begin(), c.options.end());
    create.insert(create.end(), {"--letter", "none"});
    const std::string copy = m_world.dir.File("copy.img");

    Counts counts;
    auto clean = RunFailing(original, copy, create, "write", 0, &counts);
    ASSERT_EQ(clean.rc, 0) << clean.err;
    const std::vector<test::ToolPartition> after = test::SfdiskDump(copy);
    ASSERT_GT(after.size(), before.size());
    ASSERT_GT(counts.writes, 0u);
    ASSERT_GT(counts.flushes, 0u);
    // The table's own writes come last: one EBR per logical, then the MBR.
    const unsigned long logicals = static_cast<unsigned long>(
        std::count_if(after.begin(), after.end(), [](const auto& p) { return p.number >= 5; }));
    const unsigned long tableWrites = logicals + 1;
    // The new data partition: the one entry the clean create added.
    test::ToolPartition newPartition{};
    for (const auto& p : after) {
      if (!IsExtended(p.type) && !Holds(before, p)) newPartition = p;
    }
    ASSERT_GT(newPartition.size, 0u);

    for (const char* kind : {"write", "flush"}) {
      const unsigned long total = std::string(kind) == "write" ? counts.writes : counts.flushes;
      for (unsigned long at = 1; at <= total; ++at) {
        SCOPED_TRACE(std::string(kind) + " " + std::to_string(at) + " of " + std::to_string(total));
        Counts seen;
        auto r = RunFailing(original, copy, create, kind, at, &seen);
        EXPECT_EQ(r.rc, 1) << r.err;
        EXPECT_EQ(r.err.rfind("Create Partition: ", 0), 0u) << r.err;
        const std::vector<test::ToolPartition> now = test::SfdiskDump(copy);
        for (const auto& p : before)
          EXPECT_TRUE(Holds(now, p)) << "lost the partition at " << p.start;
        // A table that fails is the old one or the new one, never less.
        EXPECT_TRUE(now.size() == before.size() || now.size() == after.size()) << r.err;
        const bool tableWrite = std::string(kind) == "write" && at > counts.writes - tableWrites;
        if (std::string(kind) == "flush" || tableWrite) {
          // The table's text, then the cause on its own line.
          EXPECT_NE(r.err.find('\n'), r.err.size() - 1) << r.err;
          EXPECT_NE(r.err.find(": Input/output error"), std::string::npos) << r.err;
          EXPECT_NE(r.err.find("disk 1 (" + copy + ")"), std::string::npos) << r.err;
          EXPECT_EQ(r.err.find("Invalide params\n"), r.err.find("Invalide params")) << r.err;
        }
        if (tableWrite && at == counts.writes - tableWrites + 1) {
          // Nothing of the table was written before the first table write.
          EXPECT_NE(r.err.find("the partition table on the disk was not changed"),
                    std::string::npos)
              << r.err;
          EXPECT_EQ(now.size(), before.size());
        }
        if (!tableWrite && std::string(kind) == "write") {
          // The format failed: no entry describes what it left. The
          // formatter's line, then the write that failed, inside the new
          // partition's place.
          EXPECT_EQ(now.size(), before.size()) << r.err;
          const std::regex cause(
              "^Create Partition: Failed to format volume\n" + std::string(c.formatterLine) +
              "\ndisk 1 \\((.*)\\): writing ([0-9]+) sectors? at sector ([0-9]+) failed: "
              "Input/output error; the partition table on the disk was not changed\n$");
          std::smatch m;
          ASSERT_TRUE(std::regex_match(r.err, m, cause)) << r.err;
          EXPECT_EQ(m[1].str(), copy);
          const uint64_t first = std::stoull(m[3].str()), count = std::stoull(m[2].str());
          EXPECT_GE(first, newPartition.start) << r.err;
          EXPECT_LE(first + count, newPartition.start + newPartition.size) << r.err;
        }
        if (std::string(kind) == "flush" && at < total) {
          // Every flush before the table's own comes before the table is
          // written: the formatter's (its line first) and the drive's.
          EXPECT_EQ(now.size(), before.size()) << r.err;
          EXPECT_NE(r.err.find("): flushing the drive failed: Input/output error; the partition "
                               "table on the disk was not changed\n"),
                    std::string::npos)
              << r.err;
          if (at + 1 < total) {
            EXPECT_NE(r.err.find("Failed to format volume\n" + std::string(c.formatterLine) +
                                 "\ndisk 1 ("),
                      std::string::npos)
                << r.err;
          }
        }
      }
    }
  }
}

}  // namespace
// An empty extended partition's space, its boot record included, is free in
// the model, and the new table replaces that container with one around the
// new logical; the new volume is formatted over the old boot record first.
// The create must still write its table, and a format that fails must leave
// the old table whole, as sfdisk reads it.
TEST_F(CreateFault, ALogicalOverAnEmptyExtendedPartitionLeavesASoundTableEitherWay) {
  const char* table =
      "label: dos\nstart=2048, size=40960, type=83\nstart=43008, size=40960, type=7\n"
      "start=83968, size=40960, type=b\nstart=125500, size=16384, type=f\n";
  const std::string original = m_world.Image("empty-extended.img", 128, table);
  const std::vector<test::ToolPartition> before = test::SfdiskDump(original);
  const int gap = GapAfter(m_world, original, 124928);
  ASSERT_GE(gap, 0);
  // The FAT of 512-byte clusters, which the format zeroes, covers the old
  // boot record.
  const std::vector<std::string> create = {"create",    "1:" + std::to_string(gap),
                                           "--size-mb", "40",
                                           "--type",    "logical",
                                           "--fs",      "FAT32",
                                           "--cluster", "512Bytes",
                                           "--letter",  "none"};
  const std::string copy = m_world.dir.File("copy.img");
  auto sfdiskSound = [](const std::string& image) {
    std::string out;
    const int rc = test::RunToolMerged({"sfdisk", "-V", image}, &out);
    return rc == 0 && out.find("No errors detected") != std::string::npos;
  };

  Counts counts;
  auto clean = RunFailing(original, copy, create, "write", 0, &counts);
  ASSERT_EQ(clean.rc, 0) << clean.err;
  EXPECT_TRUE(sfdiskSound(copy));
  const std::vector<test::ToolPartition> after = test::SfdiskDump(copy);
  ASSERT_EQ(after.size(), before.size() + 1u);
  EXPECT_EQ(after.back().number, 5);
  EXPECT_LE(after.back().start, 125500u);
  EXPECT_GT(after.back().start + after.back().size, 125500u);

  // Every write of the format fails in turn; the table's own writes come
  // after it (one boot record, then the MBR) and are left out here.
  for (unsigned long at = 1; at + 2 <= counts.writes; ++at) {
    SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(counts.writes));
    Counts seen;
    auto r = RunFailing(original, copy, create, "write", at, &seen);
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_TRUE(sfdiskSound(copy)) << r.err;
    const std::vector<test::ToolPartition> now = test::SfdiskDump(copy);
    EXPECT_EQ(now.size(), before.size()) << r.err;
  }
}

}  // namespace zt
