// Helpers for the partition model's tests: fdisk's view of a
// 4096-byte-sector table and raw table sectors. The in-memory disk, the fake
// disk, the temporary directory, image device, tool runner and sfdisk checks
// come from tests/support, included here for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/partition_layout_record.h"
#include "tests/support/fake_disk.h"
#include "tests/support/image_device.h"
#include "tests/support/memory_disk.h"
#include "tests/support/run_tool.h"
#include "tests/support/sparse_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validators.h"

namespace zt::test {

// `fdisk -b 4096 -l` of an image with 4096-byte sectors.
bool FdiskList4096(const std::string& image, std::vector<ToolPartition>* out);
// FNV-1a over a whole file's bytes (0 when it cannot be read).
uint64_t FileChecksum(const std::string& path);

// Copies a whole file into another at a byte offset (conv=notrunc). Runs
// of zeros are skipped, so the target must be zero there (a fresh sparse
// image).
bool CopyInto(const std::string& from, const std::string& to, uint64_t byteOffset);

// A 512-byte sector with 55 AA and the given entries (type 0 = empty).
struct RawEntry {
  uint8_t boot = 0;
  uint8_t type = 0;
  uint32_t start = 0;
  uint32_t count = 0;
};
std::vector<uint8_t> TableSector(const std::vector<RawEntry>& entries,
                                 int32_t bytesPerSector = 512);

}  // namespace zt::test
