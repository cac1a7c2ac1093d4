/*
 * Puts a partition inside a sparse image, runs the real formatter over it through a fake partition
 * and disk, and copies what the formatter reports into a FatRun. The constructor must have
 * succeeded, which ok() tells, before Format() is called. PlannedLayout does the layout arithmetic
 * alone, without a device, so a test can compare a run with it.
 */
#include "fat_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "format/fat/fat_geometry.h"
#include "tests/support/run_tool.h"
#include "tests/support/validators.h"

namespace zt::test {

FatImage::FatImage(const FatJob& job) : m_job(job) {
  m_path = m_dir.File("disk.img");
  // An early return here leaves m_device null, which is how ok() reports a failed set-up.
  if (m_dir.path().empty()) return;
  if (!MakeSparseFile(m_path, (job.startSector + job.sectors) * job.bytesPerSector)) return;
  m_device = std::make_unique<ImageDevice>(m_path, PartitionOffset());
}

FatRun FatImage::Format() {
  FakePartition partition(m_device.get(), m_job.startSector, m_job.sectors, m_job.bytesPerSector,
                          3);
  FakeDisk disk;
  disk.entry.diskNumber = 3;
  disk.entry.bps = m_job.bytesPerSector;
  disk.entry.heads = m_job.heads;
  disk.entry.total = m_job.startSector + m_job.sectors;
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = m_job.sectorsPerCluster;
  request.totalSectors = static_cast<uint32_t>(m_job.sectors);
  request.fatType = m_job.fatType;
  // Copies at most 11 characters and adds no terminator: "TESTVOL" fills label[0] to label[6] and
  // leaves the rest as the request initialised it.
  for (size_t i = 0; i < 11 && m_job.label[i] != '\0'; ++i) request.label[i] = m_job.label[i];
  CFatFormat formatter(&request, [&disk](int32_t n) -> IDiskManagerItemInterface* {
    return n == disk.entry.diskNumber ? &disk : nullptr;
  });
  FatRun run;
  run.rc = formatter.Format();
  run.reserved = formatter.GetReservedSectors();
  run.fatSectors = formatter.GetFatSectors();
  run.clusters = formatter.GetClusterCount();
  run.rootCluster = formatter.GetRootCluster();
  run.failure = formatter.Failure();
  return run;
}

bool FatImage::ReadPartition(uint64_t offset, void* buffer, size_t bytes) {
  int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = pread(fd, buffer, bytes, static_cast<off_t>(PartitionOffset() + offset));
  close(fd);
  // A range running past the image's end gives a short read, which counts as failure.
  return n == static_cast<ssize_t>(bytes);
}

std::string FatImage::PartitionFile() {
  if (m_job.startSector == 0) return m_path;
  std::string out = m_dir.File("partition.img");
  if (!ExtractRegion(m_path, PartitionOffset(), PartitionBytes(), out)) return "";
  return out;
}

FatRun PlannedLayout(const FatJob& job) {
  fat::FatLayoutPlan plan;
  FatRun run;
  if (!fat::PlanFatLayout(job.fatType, static_cast<uint32_t>(job.sectors), job.sectorsPerCluster,
                          job.bytesPerSector, &plan)) {
    // A refused plan keeps rc at its initial 1 and all sizes at 0.
    return run;
  }
  fat::FinishFatLayout(job.fatType, static_cast<uint32_t>(job.sectors), job.sectorsPerCluster,
                       job.bytesPerSector, &plan);
  run.rc = 0;
  run.reserved = plan.reservedSectors;
  run.fatSectors = plan.fatSectors;
  run.clusters = plan.clusterCount;
  return run;
}

}  // namespace zt::test
