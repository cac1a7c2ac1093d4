// Shared set-up of the FAT formatter tests: one image file in a temporary
// directory, a fake partition over a range of it, and a run of CFatFormat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fake_partition.h"
#include "format/fat/fat_format.h"
#include "tests/support/image_device.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"

namespace zt::test {

struct FatJob {
  uint32_t fatType = kFatType32;
  int32_t bytesPerSector = 512;
  uint32_t sectorsPerCluster = 8;
  uint64_t sectors = 0;      // partition length
  uint64_t startSector = 0;  // partition start in the image
  const char* label = "TESTVOL";
  int32_t heads = 255;
};

struct FatRun {
  int32_t rc = 1;
  uint32_t reserved = 0;
  uint32_t fatSectors = 0;
  uint32_t clusters = 0;
  uint32_t rootCluster = 0;
  FormatFailure failure;  // the call that ended a failed format
};

class FatImage {
 public:
  // Creates the image: start + sectors sectors, sparse.
  explicit FatImage(const FatJob& job);
  bool ok() const { return m_device && m_device->ok(); }
  ImageDevice& device() { return *m_device; }
  const std::string& path() const { return m_path; }
  const FatJob& job() const { return m_job; }
  uint64_t PartitionOffset() const { return m_job.startSector * m_job.bytesPerSector; }
  uint64_t PartitionBytes() const { return m_job.sectors * m_job.bytesPerSector; }

  FatRun Format();
  // Reads bytes of the partition at a byte offset within it.
  bool ReadPartition(uint64_t offset, void* buffer, size_t bytes);
  // The partition alone as a file for fsck.fat (the image itself when the
  // partition starts at 0).
  std::string PartitionFile();

 private:
  TempDir m_dir;
  FatJob m_job;
  std::string m_path;
  std::unique_ptr<ImageDevice> m_device;
};

// The layout CFatFormat will choose on a device that reads cleanly.
FatRun PlannedLayout(const FatJob& job);

}  // namespace zt::test
