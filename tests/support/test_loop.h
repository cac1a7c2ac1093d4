// A loop device over an image file the test made, for tests that run as
// root: the kernel knows no partitions of it but those the test gives it,
// and it is detached, its partitions dropped first, when it goes. (On this
// kernel a detached loop device keeps the partitions it was given, so a
// new one starts by dropping them.) Only a device this object attached is
// ever detached.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "disk/platform/kernel_partition_sync.h"

namespace zt::test {

// Skips the test unless loop devices can be set up here: root,
// /dev/loop-control and every tool named. The caller checks IsSkipped().
void SkipUnlessLoopDevices(const std::vector<const char*>& tools);

class TestLoop {
 public:
  // offsetBytes/sizeBytes other than 0: the device shows only that part of
  // the image.
  explicit TestLoop(const std::string& image, uint64_t offsetBytes = 0, uint64_t sizeBytes = 0);
  // The device, then the kernel told of `parts` (in bytes).
  TestLoop(const std::string& image, const std::vector<KernelPartitionSpec>& parts);
  ~TestLoop();
  TestLoop(const TestLoop&) = delete;
  TestLoop& operator=(const TestLoop&) = delete;

  // Attached, and given its partitions when the constructor named any.
  bool ok() const { return m_ok; }
  const std::string& node() const { return m_node; }
  // "loop7" of /dev/loop7.
  std::string name() const { return m_node.substr(m_node.rfind('/') + 1); }
  int fd() const { return m_fd; }
  dev_t dev() const { return m_dev; }
  std::string Partition(int n) const { return m_node + "p" + std::to_string(n); }

  // The kernel's partitions of the device as (number, start, size) in
  // 512-byte sectors.
  std::set<std::tuple<int, uint64_t, uint64_t>> KernelPartitions() const;

 private:
  std::string m_node;
  int m_fd = -1;
  dev_t m_dev = 0;
  bool m_ok = false;
};

}  // namespace zt::test
