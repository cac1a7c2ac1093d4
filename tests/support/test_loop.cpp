/*
 * Attaches an image with losetup, opens the node it prints and sets the kernel's partitions
 * through that descriptor. Each step needs the one before, so a failure returns early with m_ok
 * false, and the destructor undoes just the steps that m_fd and m_node show were done.
 */
#include "tests/support/test_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disk/platform/sysfs_block.h"
#include "tests/support/run_tool.h"

namespace zt::test {

void SkipUnlessLoopDevices(const std::vector<const char*>& tools) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for loop devices";
  if (access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no /dev/loop-control";
  for (const char* tool : tools) {
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
}

TestLoop::TestLoop(const std::string& image, uint64_t offsetBytes, uint64_t sizeBytes) {
  std::vector<std::string> args = {"losetup", "-f", "--show"};
  if (offsetBytes != 0) args.insert(args.end(), {"--offset", std::to_string(offsetBytes)});
  if (sizeBytes != 0) args.insert(args.end(), {"--sizelimit", std::to_string(sizeBytes)});
  args.push_back(image);
  std::string out;
  // m_node is still empty here, so the destructor detaches nothing.
  if (RunTool(args, "", &out) != 0) return;
  m_node = out.substr(0, out.find('\n'));
  m_fd = open(m_node.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (m_fd < 0 || fstat(m_fd, &st) != 0) return;
  m_dev = st.st_rdev;
  m_ok = SyncKernelPartitions(m_fd, {}, nullptr) == 0;
}

TestLoop::TestLoop(const std::string& image, const std::vector<KernelPartitionSpec>& parts)
    : TestLoop(image) {
  // A failed attach short-circuits, so no partitions are sent to an unusable descriptor.
  m_ok = m_ok && SyncKernelPartitions(m_fd, parts, nullptr) == 0;
}

TestLoop::~TestLoop() {
  if (m_fd >= 0) {
    // The partitions go first, while the descriptor is still open.
    SyncKernelPartitions(m_fd, {}, nullptr);
    close(m_fd);
  }
  if (!m_node.empty()) RunTool({"losetup", "-d", m_node});
}

std::set<std::tuple<int, uint64_t, uint64_t>> TestLoop::KernelPartitions() const {
  std::set<std::tuple<int, uint64_t, uint64_t>> parts;
  // Bytes become 512-byte sectors: a start of 1048576 is reported as 2048.
  for (const KernelPartition& k : ListKernelPartitions(m_dev))
    parts.insert({k.number, k.startBytes / 512, k.lengthBytes / 512});
  return parts;
}

}  // namespace zt::test
