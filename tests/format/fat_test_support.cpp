#include "fat_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "format/fat/fat_geometry.h"
#include "tests/support/run_tool.h"
#include "tests/support/validators.h"

namespace zt::test {

FatImage::FatImage(const FatJob& job) : job_(job) {
  path_ = dir_.File("disk.img");
  if (dir_.path().empty()) return;
  if (!MakeSparseFile(path_, (job.startSector + job.sectors) * job.bytesPerSector)) return;
  device_ = std::make_unique<ImageDevice>(path_, PartitionOffset());
}

FatRun FatImage::Format() {
  FakePartition partition(device_.get(), job_.startSector, job_.sectors, job_.bytesPerSector, 3);
  FakeDisk disk;
  disk.entry.diskNumber = 3;
  disk.entry.bps = job_.bytesPerSector;
  disk.entry.heads = job_.heads;
  disk.entry.total = job_.startSector + job_.sectors;
  FatFormatRequest request;
  request.partition = &partition;
  request.sectorsPerCluster = job_.sectorsPerCluster;
  request.totalSectors = static_cast<uint32_t>(job_.sectors);
  request.fatType = job_.fatType;
  for (size_t i = 0; i < 11 && job_.label[i] != '\0'; ++i) request.label[i] = job_.label[i];
  CFatFormat formatter(&request, [&disk](int32_t n) -> IDiskManagerItemInterface* {
    return n == disk.entry.diskNumber ? &disk : nullptr;
  });
  FatRun run;
  run.rc = formatter.Format();
  run.reserved = formatter.GetReservedSectors();
  run.fatSectors = formatter.GetFatSectors();
  run.clusters = formatter.GetClusterCount();
  run.rootCluster = formatter.GetRootCluster();
  return run;
}

bool FatImage::ReadPartition(uint64_t offset, void* buffer, size_t bytes) {
  int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = pread(fd, buffer, bytes, static_cast<off_t>(PartitionOffset() + offset));
  close(fd);
  return n == static_cast<ssize_t>(bytes);
}

std::string FatImage::PartitionFile() {
  if (job_.startSector == 0) return path_;
  const std::string out = dir_.File("partition.img");
  if (!ExtractRegion(path_, PartitionOffset(), PartitionBytes(), out)) return "";
  return out;
}

FatRun PlannedLayout(const FatJob& job) {
  fat::FatLayoutPlan plan;
  FatRun run;
  if (!fat::PlanFatLayout(job.fatType, static_cast<uint32_t>(job.sectors), job.sectorsPerCluster,
                          job.bytesPerSector, &plan)) {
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
