// A cluster holds at least one sector: on a disk with 4096-byte sectors a
// smaller cluster size is a usage error of format and create that names
// both sizes, before anything is written, for FAT32 and NTFS alike; the
// sector's own size still formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/cli/cli_runner.h"
#include "tests/support/sparse_file.h"

namespace zt {
namespace {

using testing::CliWorld;

// Each test gets its own image, on which SetUp has already made a 300 MB NTFS partition through
// the CLI: item 1:0 is what the tests format, and 1:1 is the gap behind it.
class ClusterSector : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(testing::CliPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "diskformatter-cli not built";
    m_image = m_world.Image("sectors4k.img", 512);
    // The sector size travels in the drive argument, so each later run has to pass m_drives rather
    // than the bare image path.
    m_drives = {m_image + ",sector=4096"};
    const auto made = m_world.Run(m_drives, {"create", "1:0", "--size-mb", "300", "--type",
                                             "primary", "--fs", "NTFS", "--letter", "none"});
    ASSERT_EQ(made.rc, 0) << made.err;
  }
  CliWorld m_world;
  std::string m_image;
  std::vector<std::string> m_drives;
};

TEST_F(ClusterSector, ClusterBelowTheSectorIsAUsageError) {
  const struct {
    const char* command;
    const char* fs;
    const char* cluster;
    int bytes;
  } cases[] = {
      {"format", "NTFS", "512Bytes", 512}, {"format", "FAT32", "512Bytes", 512},
      {"format", "NTFS", "2K", 2048},      {"create", "NTFS", "512Bytes", 512},
      {"create", "FAT32", "1K", 1024},
  };
  // Taken once for all the cases: a refused command leaves the layout as it was, so 1:1 is still a
  // gap for the next one.
  const std::string before = test::ImageHead(m_image, 8 << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.fs + " " + c.cluster);
    // 150 MB fits in the roughly 212 MB left of 512, so the cluster size is the only reason to
    // refuse.
    std::vector<std::string> args =
        std::string(c.command) == "format"
            ? std::vector<std::string>{"format", "1:0", "--fs", c.fs, "--cluster", c.cluster}
            : std::vector<std::string>{"create",   "1:1",     "--size-mb", "150",
                                       "--type",   "primary", "--fs",      c.fs,
                                       "--letter", "none",    "--cluster", c.cluster};
    const auto r = m_world.Run(m_drives, args);
    EXPECT_EQ(r.rc, 2) << r.err;
    // The option is echoed as typed but the size is in bytes: 2K gives "--cluster 2K: a 2048-byte
    // cluster".
    EXPECT_NE(r.err.find("--cluster " + std::string(c.cluster) + ": a " + std::to_string(c.bytes) +
                         "-byte cluster is smaller than the disk's 4096-byte sectors"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Invalide params"), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::ImageHead(m_image, 8 << 20), before);
}

TEST_F(ClusterSector, ClusterOfOneSectorFormats) {
  for (const char* fs : {"NTFS", "FAT32"}) {
    SCOPED_TRACE(fs);
    // At 4096 bytes, 300 MB makes about 76,800 clusters, above FAT32's minimum of 65,525.
    const auto r = m_world.Run(m_drives, {"format", "1:0", "--fs", fs, "--cluster", "4K"});
    EXPECT_EQ(r.rc, 0) << r.err;
  }
}

}  // namespace
}  // namespace zt
