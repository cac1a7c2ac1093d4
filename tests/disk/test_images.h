// Byte access to the disk tests' image files, a checksum of a whole image,
// and the disk source set to exactly the drives a test names. The temporary
// directory with its sparse images and the tool runner the tests use come
// from tests/support, included here for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/drive_spec.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace zt::test {

std::vector<uint8_t> ReadBytes(const std::string& path, uint64_t offset, size_t count);
void WriteBytes(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes);
// sha256sum of the whole file.
std::string Checksum(const std::string& path);

// Hands the disk list a source of exactly these drive arguments and refreshes
// nothing. Returns
// the drives, for the calls that take one.
std::vector<DriveSpec> UseDrives(const std::vector<std::string>& driveSpecs);

}  // namespace zt::test
