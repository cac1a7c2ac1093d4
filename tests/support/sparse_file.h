// Sparse image files for tests: a file of the wanted length that holds no
// data blocks, so a test can use a large "disk" at almost no cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zt::test {

// Creates (or truncates) path to bytes zeros; false when it cannot.
bool MakeSparseFile(const std::string& path, uint64_t bytes);

// The bytes the file occupies on its file system (UINT64_MAX when it
// cannot be seen).
uint64_t AllocatedBytes(const std::string& path);

// The first bytes of an image file, zero-filled past its end, so a test can
// compare what a command left in the table sectors.
std::string ImageHead(const std::string& path, size_t bytes);

}  // namespace zt::test
