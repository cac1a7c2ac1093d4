/*
 * Finds a remembered row in one pass over the list, returning at once on an exact match and
 * otherwise falling back to the first candidates noted.
 */
#include "ui/main_frame/row_place.h"

namespace zt {

std::optional<int> FindRowPlace(const std::vector<RowPlace>& rows, const RowPlace& wanted) {
  std::optional<int> disk, covering;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RowPlace& row = rows[i];
    if (row.drivePath == nullptr || wanted.drivePath == nullptr) continue;
    // Different pointers may still hold equal paths, so the text decides.
    if (row.drivePath != wanted.drivePath && *row.drivePath != *wanted.drivePath) continue;
    const int index = static_cast<int>(i);
    if (row.isDisk) {
      if (wanted.isDisk) return index;
      if (!disk) disk = index;
      continue;
    }
    if (wanted.isDisk) continue;
    if (row.startSector == wanted.startSector) return index;
    // Wanted sector 2048 fits a row spanning 34 to 4095, but a later row starting at 2048 still
    // wins.
    if (!covering && row.startSector <= wanted.startSector && wanted.startSector <= row.endSector) {
      covering = index;
    }
  }
  return covering ? covering : disk;
}

}  // namespace zt
