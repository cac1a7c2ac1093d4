// Where the user is in the disk list, kept across a reload: the selected
// row named by values that survive the disk model being rebuilt (the
// drive's path and the row's start sector), and the list's scroll
// position. The rows of a fresh fill are matched against it: the row of the
// same drive that starts at the same sector, else the one that now covers
// that sector (a gap that became a partition a few sectors on), else the
// drive's own row.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zt {

// What one row of the disk list stands for, kept by value at fill time so
// that it can be read after the model behind the rows is gone.
struct RowPlace {
  // Shared by the rows of one drive: one copy of the path a drive, not a row.
  std::shared_ptr<const std::string> drivePath;
  bool isDisk = true;  // the drive's own row
  uint64_t startSector = 0;
  uint64_t endSector = 0;  // inclusive; rows of drives only span sector 0
};

// The index in `rows` of the row for `wanted`, or nullopt when neither the
// row nor its drive is there any more.
std::optional<int> FindRowPlace(const std::vector<RowPlace>& rows, const RowPlace& wanted);

}  // namespace zt
